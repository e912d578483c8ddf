// tevo with the named temporary file that stands in for the unnamed one
// where a file system has none: the end-to-end tests of that fallback run
// this program.
#include "driver/program_main.h"
#include "platform/case_files.h"

int main(int argc, char** argv) {
  tevo::OutputFile::UseNamedTemporaryOnly();
  return tevo::ProgramMain(argc, argv);
}
