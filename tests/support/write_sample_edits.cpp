// Writes each edit of the sample as DIR/NAME.PRN, for the tools that take
// their inputs from a folder (the fuzzers' seeds, bench/record.sh):
//   write_sample_edits SAMPLE.PRN DIR
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "support/sample_edits.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_sample_edits SAMPLE.PRN DIR\n");
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    const std::string sample{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    const std::filesystem::path dir = argv[2];
    std::filesystem::create_directories(dir);
    for (const tevo::testing::SampleEdit& edit : tevo::testing::SampleEdits()) {
      std::ofstream out(dir / (std::string(edit.name) + ".PRN"), std::ios::binary | std::ios::trunc);
      out << tevo::testing::EditedSample(sample, edit);
      if (!out.flush()) throw std::runtime_error("cannot write " + std::string(edit.name));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "write_sample_edits: %s\n", e.what());
    return 1;
  }
  return 0;
}
