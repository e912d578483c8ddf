// Golden runs: `tevo CASE` on every case file under tests/data, on the edits
// of the sample (inputs of the group "input"), on the example and on 200
// generated networks must give, byte for byte, the report, standard output,
// standard error and exit code kept in tests/data/golden, and leave no other
// file beside its input. Each case is one test, so CTest
// runs them side by side. With --update the program writes what the runs give
// into tests/data/golden instead (see tests/golden/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "robustness/network_generator.h"
#include "support/fixtures.h"
#include "support/run_tevo.h"
#include "support/sample_edits.h"
#include "support/text_lines.h"

namespace tevo::testing {
namespace {

namespace fs = std::filesystem;

bool updating = false;

fs::path GoldenRoot() { return fs::path(TEVO_TEST_DATA) / "golden"; }

constexpr std::uint64_t GeneratedCount = 200;
const char* const GeneratedGroup = "generated";
// The names of the kept streams; a case's output files sit beside them.
const char* const ExitFile = "exit";
const char* const OutFile = "stdout";
const char* const ErrFile = "stderr";

struct GoldenCase {
  std::string group;  // the folder below tests/data, "examples" or "generated"
  std::string name;   // the input file's name without .PRN: the run's argument
  fs::path input;     // the input file; empty for an edit of the sample or a generated network
  const SampleEdit* edit = nullptr;
  std::uint64_t seed = 0;
  // A full case: the case file's name (the run's argument) and the options.
  std::string caseFile;
  std::vector<std::string> options;

  fs::path GoldenDir() const { return GoldenRoot() / group / name; }
  std::string InputBytes() const {
    if (edit) return EditedSample(SampleText(), *edit);
    return input.empty() ? GenerateCase(seed).text : ReadFile(input);
  }
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.group << "/" << c.name; }

std::vector<GoldenCase> AllCases() {
  std::vector<GoldenCase> cases;
  const fs::path data = TEVO_TEST_DATA;
  std::vector<fs::path> groups;
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.is_directory() && entry.path() != GoldenRoot()) groups.push_back(entry.path());
  }
  std::sort(groups.begin(), groups.end());
  for (const auto& group : groups) {
    for (const auto& file : CaseFiles(group)) {
      cases.push_back({group.filename().string(), file.stem().string(), file, nullptr, 0, {}, {}});
    }
  }
  for (const SampleEdit& edit : SampleEdits()) {
    cases.push_back({"input", std::string(edit.name), {}, &edit, 0, {}, {}});
  }
  for (const auto& file : CaseFiles(TEVO_EXAMPLES)) {
    cases.push_back({"examples", file.stem().string(), file, nullptr, 0, {}, {}});
  }
  // Full cases: standard case files solved whole, their reports and the
  // files of other tools.
  const fs::path full = data / "full";
  const std::pair<const char*, std::vector<std::string>> fullRuns[] = {
      {"case9.m", {"--json", "--csv", "--svg"}},
      {"case14.m", {"--q-limits", "--json"}},
      {"case33bw.m", {"--flat-start"}},
      {"case_RTS_GMLC.m", {"--q-limits"}},
  };
  for (const auto& [file, options] : fullRuns) {
    cases.push_back({"full", fs::path(file).stem().string(), full / file, nullptr, 0, file, options});
  }
  for (std::uint64_t seed = 1; seed <= GeneratedCount; ++seed) {
    std::string name = "R";  // appended, not "R" + ...: GCC 12 warns falsely at -O3
    name += std::to_string(seed);
    cases.push_back({GeneratedGroup, name, {}, nullptr, seed, {}, {}});
  }
  return cases;
}

// What one run gives: the exit code, the two streams and the files it left
// beside its input, as (name, bytes) sorted by name.
struct Outcome {
  std::vector<std::pair<std::string, std::string>> files;
};

Outcome RunCase(const GoldenCase& c) {
  ScratchDir dir;
  const std::string inputName = c.caseFile.empty() ? c.name + ".PRN" : c.caseFile;
  dir.Write(inputName, c.InputBytes());
  RunOptions options;
  options.program = TEVO_FIXED_CLOCK_BINARY;
  std::vector<std::string> args = c.options;
  args.push_back(c.caseFile.empty() ? c.name : c.caseFile);
  const RunResult run = RunTevo(args, dir.Path(), options);
  Outcome outcome;
  outcome.files = {{ExitFile, std::to_string(run.exitCode) + "\n"}, {OutFile, run.out}, {ErrFile, run.err}};
  for (const auto& name : dir.List()) {
    if (name != inputName) outcome.files.emplace_back(name, dir.Read(name));
  }
  std::sort(outcome.files.begin(), outcome.files.end());
  return outcome;
}

Outcome ReadGolden(const GoldenCase& c) {
  Outcome outcome;
  if (!fs::is_directory(c.GoldenDir())) return outcome;
  for (const auto& entry : fs::directory_iterator(c.GoldenDir())) {
    outcome.files.emplace_back(entry.path().filename().string(), ReadFile(entry.path()));
  }
  std::sort(outcome.files.begin(), outcome.files.end());
  return outcome;
}

void WriteGolden(const GoldenCase& c, const Outcome& outcome) {
  fs::remove_all(c.GoldenDir());
  fs::create_directories(c.GoldenDir());
  for (const auto& [name, bytes] : outcome.files) {
    std::ofstream out(c.GoldenDir() / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
}

// A line as a reader can see it: controls and bytes beyond ASCII escaped.
std::string Visible(const std::string& line) {
  std::string shown;
  for (const unsigned char ch : line) {
    if (ch == '\r') {
      shown += "\\r";
    } else if (ch == '\\') {
      shown += "\\\\";
    } else if (ch < 0x20 || ch >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", ch);
      shown += hex;
    } else {
      shown += static_cast<char>(ch);
    }
  }
  return shown;
}

// The first lines that differ, with their numbers and both texts.
std::string LineDifferences(const std::string& expected, const std::string& actual) {
  constexpr int Shown = 5;
  const auto want = SplitLines(expected, "\n");
  const auto got = SplitLines(actual, "\n");
  std::string text;
  int differing = 0;
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string* w = i < want.size() ? &want[i] : nullptr;
    const std::string* g = i < got.size() ? &got[i] : nullptr;
    if (w && g && *w == *g) continue;
    if (++differing > Shown) continue;
    text += "  line " + std::to_string(i + 1) + "\n";
    text += "    expected: " + (w ? "\"" + Visible(*w) + "\"" : std::string("(no such line)")) + "\n";
    text += "    actual:   " + (g ? "\"" + Visible(*g) + "\"" : std::string("(no such line)")) + "\n";
  }
  if (differing > Shown) {
    text += "  ... " + std::to_string(differing - Shown) + " more differing lines\n";
  }
  if (differing == 0) text += "  only the line end after the last line differs\n";
  return text;
}

class GoldenRun : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRun, GivesTheKeptBytes) {
  const GoldenCase& c = GetParam();
  const Outcome actual = RunCase(c);
  if (updating) {
    WriteGolden(c, actual);
    return;
  }
  const Outcome expected = ReadGolden(c);
  ASSERT_FALSE(expected.files.empty())
      << "no golden files for " << c.group << "/" << c.name << ": run tests/golden/update.sh";

  std::set<std::string> names;
  for (const auto& f : expected.files) names.insert(f.first);
  for (const auto& f : actual.files) names.insert(f.first);
  auto find = [](const Outcome& o, const std::string& name) -> const std::string* {
    for (const auto& f : o.files) {
      if (f.first == name) return &f.second;
    }
    return nullptr;
  };
  for (const auto& name : names) {
    const std::string* want = find(expected, name);
    const std::string* got = find(actual, name);
    if (!want) {
      ADD_FAILURE() << c.group << "/" << c.name << ": the run left " << name << ", not kept";
    } else if (!got) {
      ADD_FAILURE() << c.group << "/" << c.name << ": the run gave no " << name;
    } else if (*want != *got) {
      ADD_FAILURE() << c.group << "/" << c.name << ": " << name << " differs\n"
                    << LineDifferences(*want, *got);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, GoldenRun, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           std::string name = info.param.group + "_" + info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// Every folder of tests/data/golden belongs to a case of the table, so a
// renamed or removed fixture cannot leave golden files that nothing checks.
TEST(GoldenRuns, KeepFilesOnlyForCasesOfTheTable) {
  std::set<fs::path> kept;
  for (const auto& c : AllCases()) kept.insert(c.GoldenDir());
  for (const auto& group : fs::directory_iterator(GoldenRoot())) {
    if (!group.is_directory()) continue;
    for (const auto& dir : fs::directory_iterator(group.path())) {
      if (kept.count(dir.path())) continue;
      if (updating) {
        fs::remove_all(dir.path());
      } else {
        ADD_FAILURE() << dir.path() << " belongs to no case: run tests/golden/update.sh";
      }
    }
  }
}

}  // namespace
}  // namespace tevo::testing

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--update") == 0) tevo::testing::updating = true;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
