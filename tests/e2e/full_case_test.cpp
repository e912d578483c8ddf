// The real tevo on standard case files: which argument is a full case, the
// files a run writes and their names, the progress on standard output, the
// messages and the exit codes.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fixtures.h"
#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

std::string FullCase(const std::string& name) {
  return ReadFile(std::string(TEVO_TEST_DATA) + "/full/" + name);
}

// Three buses, the third loaded beyond what its generator bus's limits give.
const char* const TinyCase =
    "function mpc = tiny\n"
    "mpc.version = '2';\n"
    "mpc.baseMVA = 100;\n"
    "mpc.bus = [\n"
    "\t1\t3\t0\t0\t0\t0\t1\t1\t0\t100\t1\t1.1\t0.9;\n"
    "\t2\t2\t0\t0\t0\t0\t1\t1\t0\t100\t1\t1.1\t0.9;\n"
    "\t3\t1\t100\t80\t0\t0\t1\t1\t0\t100\t1\t1.1\t0.9;\n"
    "];\n"
    "mpc.gen = [\n"
    "\t1\t0\t0\t5\t-5\t1\t100\t1\t200\t0;\n"
    "\t2\t50\t0\t5\t-5\t1\t100\t1\t200\t0;\n"
    "];\n"
    "mpc.branch = [\n"
    "\t1\t3\t0.01\t0.1\t0.02\t0\t0\t0\t0\t0\t1;\n"
    "\t2\t3\t0.01\t0.1\t0.02\t0\t0\t0\t0\t0\t1;\n"
    "];\n";

TEST(FullCaseRun, ACaseFileIsKnownByItsContentWhateverItsName) {
  for (const char* name : {"case9.m", "case9.txt", "case9"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    dir.Write(name, FullCase("case9.m"));
    const RunResult run = RunTevo({"--json", name}, dir.Path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // The last mismatch is rounding alone: its digits are not pinned.
    EXPECT_TRUE(std::regex_match(
        run.out, std::regex(std::string("Reading ") + name +
                            "\n9 buses, 9 branches, 3 generators; base 100 MVA\n"
                            "Newton step 1: largest mismatch 1\\.875E-01 p\\.u\\.\n"
                            "Newton step 2: largest mismatch 2\\.147E-03 p\\.u\\.\n"
                            "Newton step 3: largest mismatch 3\\.421E-07 p\\.u\\.\n"
                            "Newton step 4: largest mismatch [0-9]\\.[0-9]{3}E-1[3-6] p\\.u\\.\n"
                            "Solved in 4 Newton steps \\(largest mismatch [0-9]\\.[0-9]{3}E-1[3-6] "
                            "p\\.u\\.\\)\n"
                            "Output saved in file CASE9\\.SOL\n"
                            "Output saved in file CASE9\\.JSON\n")))
        << run.out;
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"CASE9.JSON", "CASE9.SOL", name}));
  }
}

TEST(FullCaseRun, ATableOfTheSameNameComesFirst) {
  ScratchDir dir;
  dir.Write("sample", FullCase("case9.m"));
  dir.Write("SAMPLE.PRN", SampleText());
  const RunResult run = RunTevo({"-q", "sample"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(dir.Read("SAMPLE.SOL").find("AC LOAD OUTPUT"), std::string::npos);
}

TEST(FullCaseRun, AFileThatIsNoCaseIsReadAsACaseName) {
  ScratchDir dir;
  dir.Write("notes.txt", "nothing to solve here\n");
  const RunResult run = RunTevo({"-q", "notes.txt"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "\a\nFile NOTES.TXT.PRN Not Found...IO Error #  2\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"notes.txt"});
}

struct Refusal {
  const char* name;
  std::string text;
  const char* message;
};

TEST(FullCaseRun, ACaseThatCannotBeSolvedIsAWordedErrorWithItsLine) {
  const std::string tiny = TinyCase;
  const Refusal refusals[] = {
      {"not a number", std::regex_replace(tiny, std::regex("\t100\t80\t"), "\t1OO\t80\t"),
       "tiny.m:7: mpc.bus holds \"1OO\", which is not a number."},
      {"a branch without impedance",
       std::regex_replace(tiny, std::regex("\t2\t3\t0.01\t0.1\t"), "\t2\t3\t0\t0\t"),
       "tiny.m:15: branch 2 (bus 2 to 3) has zero impedance."},
      {"an island without a swing bus",
       std::regex_replace(tiny, std::regex("\t1\t3\t0.01\t0.1\t0.02\t0\t0\t0\t0\t0\t1;"),
                          "\t1\t3\t0.01\t0.1\t0.02\t0\t0\t0\t0\t0\t0;"),
       "tiny.m:6: bus 2 and 1 other bus form an island without a swing bus (none of its "
       "generator buses is a swing bus); the load flow cannot solve it."},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    ScratchDir dir;
    dir.Write("tiny.m", r.text);
    const RunResult run = RunTevo({"tiny.m"}, dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, std::string("\a\n") + r.message + "\n");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"tiny.m"});
  }
}

TEST(FullCaseRun, LimitsThatCannotBeMetWriteTheReportAndExitWith3) {
  ScratchDir dir;
  dir.Write("tiny.m", TinyCase);
  const RunResult plain = RunTevo({"-q", "tiny.m"}, dir.Path());
  EXPECT_EQ(plain.exitCode, 0);
  const RunResult limited = RunTevo({"-q", "--q-limits", "tiny.m"}, dir.Path());
  EXPECT_EQ(limited.exitCode, 3);
  EXPECT_EQ(limited.out, "");
  EXPECT_EQ(limited.err,
            "Warning: every generator still holding its voltage is past its reactive limit on the "
            "same side; the limits cannot all be met. The report TINY.SOL shows the last "
            "solution.\n");
  EXPECT_TRUE(dir.Exists("TINY.SOL"));
}

TEST(FullCaseRun, TimingsListTheStagesInOrderAndTheCounts) {
  ScratchDir dir;
  dir.Write("case9.m", FullCase("case9.m"));
  const RunResult run = RunTevo({"-q", "--timings", "--csv", "case9.m"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(std::regex_match(
      run.err, std::regex("timing: read [0-9]+\\.[0-9]{2} ms\n"
                          "timing: solve [0-9]+\\.[0-9]{2} ms\n"
                          "timing: report [0-9]+\\.[0-9]{2} ms\n"
                          "timing: files [0-9]+\\.[0-9]{2} ms\n"
                          "timing: total [0-9]+\\.[0-9]{2} ms\n"
                          "timing: newton steps 4, factorisations 4, limit rounds 0\n")))
      << run.err;
}

TEST(FullCaseRun, FullOptionsOnATableAreIgnoredWithAWarning) {
  ScratchDir dir;
  dir.Write("SAMPLE.PRN", SampleText());
  const RunResult run = RunTevo({"-q", "--q-limits", "sample"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err,
            "Warning: --q-limits and --flat-start apply to standard case files only; SAMPLE.PRN "
            "is solved as the .PRN format says.\n");
}

// Every value of one JSON document against the other's: texts, integers and
// flags the same, reals within tol.
void ExpectSameValues(const nlohmann::json& a, const nlohmann::json& b, double tol,
                      const std::string& path) {
  if (a.is_number_float() || b.is_number_float()) {
    ASSERT_TRUE(a.is_number() && b.is_number()) << path;
    EXPECT_NEAR(a.get<double>(), b.get<double>(), tol) << path;
  } else if (a.is_object()) {
    ASSERT_TRUE(b.is_object()) << path;
    EXPECT_EQ(a.size(), b.size()) << path;
    for (const auto& [key, value] : a.items()) {
      ASSERT_TRUE(b.contains(key)) << path << "." << key;
      ExpectSameValues(value, b[key], tol, path + "." + key);
    }
  } else if (a.is_array()) {
    ASSERT_TRUE(b.is_array()) << path;
    ASSERT_EQ(a.size(), b.size()) << path;
    for (std::size_t i = 0; i < a.size(); ++i) {
      ExpectSameValues(a[i], b[i], tol, path + "[" + std::to_string(i) + "]");
    }
  } else {
    EXPECT_EQ(a, b) << path;
  }
}

// The IEEE 14-bus network as a Common Data Format file and as the case file
// converted from it: the same buses, branches and generators, solved to the
// same values.
TEST(FullCaseRun, ACommonDataFileAndItsCaseFileGiveTheSameResults) {
  ScratchDir dir;
  dir.Write("case14.m", FullCase("case14.m"));
  dir.Write("ieee14cdf.txt", ReadFile(std::string(TEVO_TEST_DATA) + "/import/ieee14cdf.txt"));
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--q-limits"}}) {
    std::vector<std::string> m = options, cdf = options;
    m.insert(m.end(), {"-q", "--json", "case14.m"});
    cdf.insert(cdf.end(), {"-q", "--json", "ieee14cdf.txt"});
    ASSERT_EQ(RunTevo(m, dir.Path()).exitCode, 0);
    ASSERT_EQ(RunTevo(cdf, dir.Path()).exitCode, 0);
    const nlohmann::json fromM = nlohmann::json::parse(dir.Read("CASE14.JSON"));
    const nlohmann::json fromCdf = nlohmann::json::parse(dir.Read("IEEE14CDF.JSON"));
    for (const char* table : {"buses", "links", "generators"}) {
      ExpectSameValues(fromM[table], fromCdf[table], 1e-9, table);
    }
    EXPECT_EQ(fromM["solution"]["swing_buses"], fromCdf["solution"]["swing_buses"]);
    EXPECT_EQ(fromM["case"]["bus_count"], fromCdf["case"]["bus_count"]);
  }
}

}  // namespace
}  // namespace tevo::testing
