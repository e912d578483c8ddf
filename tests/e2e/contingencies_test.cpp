// The N-1 study of the real binary: tevo --contingencies on case118 against
// the field's reference tool's outages (tests/data/full/contingencies), every
// file, message and exit code; the same bytes for one thread and eight, and
// for one run and its merged slices; the merge's refusals; a list file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/csv_reader.h"
#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

// In per unit, for the lowest voltage of each outage against the reference.
constexpr double VoltageTol = 1e-6;
// The tests below address the 13 columns by position: 4 is islanding, 5 converged, 7 and 8 the
// lowest voltage and its bus, 9 the highest loading, 11 and 12 the counts of violations. A change
// of the order here has to be carried into those indexes.
constexpr const char* Header =
    "kind,row,from,to,islanding,converged,iterations,min_vm,min_vm_bus,max_loading,"
    "max_loading_row,voltage_violations,rating_violations";

std::string FullCase(const std::string& name) {
  return ReadFile(std::string(TEVO_TEST_DATA) + "/full/" + name + ".m");
}

// A folder holding case118.m.
struct Case118 : ScratchDir {
  Case118() { Write("case118.m", FullCase("case118")); }
};

// The report from its study's summary on.
std::string Summary(const std::string& report) {
  // Gives an empty string when the report has no summary, which the slice test uses as its proof
  // that none was written.
  const std::size_t at = report.find("N-1 contingencies");
  return at == std::string::npos ? std::string() : report.substr(at);
}

TEST(Contingencies, Case118AgreesWithTheReferenceInEveryFile) {
  Case118 dir;
  const RunResult run = RunTevo({"--contingencies", "--json", "--jobs", "2", "case118.m"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  // Solved, islanding and not converged add up to the outages, 177 + 9 + 0 = 186. The 10 with
  // violations are a separate count, not a fourth part of that sum.
  EXPECT_NE(run.out.find("Contingencies: 186 outages on 2 threads\n"
                         "Contingencies: 177 solved, 9 islanding, 0 not converged; 10 with violations\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Output saved in file CASE118.SOL\nOutput saved in file CASE118.JSON\n"
                         "Output saved in file CASE118-CONTINGENCIES.CSV\n"
                         "Output saved in file CASE118-CONTINGENCIES.JSON\n"),
            std::string::npos)
      << run.out;
  // Names are in byte order: "-" sorts before ".", and upper case before lower case.
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"CASE118-CONTINGENCIES.CSV", "CASE118-CONTINGENCIES.JSON",
                                                   "CASE118.JSON", "CASE118.SOL", "case118.m"}));

  const nlohmann::json ref =
      nlohmann::json::parse(ReadFile(std::string(TEVO_TEST_DATA) + "/full/contingencies/case118.json"));
  const std::vector<CsvRecord> csv = ReadCsv(dir.Read("CASE118-CONTINGENCIES.CSV"));
  const nlohmann::json json = nlohmann::json::parse(dir.Read("CASE118-CONTINGENCIES.JSON"));
  // One header row and 186 outages. The assertion must come before the loop, which reads csv[i +
  // 1].
  ASSERT_EQ(csv.size(), 187u);
  // Compared on the raw text, because the line end is part of what is checked: the two extra
  // characters are "\r\n".
  EXPECT_EQ(dir.Read("CASE118-CONTINGENCIES.CSV").substr(0, std::string(Header).size() + 2),
            std::string(Header) + "\r\n");
  ASSERT_EQ(json["contingencies"].size(), 186u);
  for (std::size_t i = 0; i < 186; ++i) {
    // The i-th entries of the reference and of the JSON file, and row i + 1 of the CSV file,
    // describe the same outage. The row numbers and end buses compared next prove that the three
    // are in step.
    const nlohmann::json& c = ref["contingencies"][i];
    const CsvRecord& r = csv[i + 1];
    const nlohmann::json& j = json["contingencies"][i];
    ASSERT_EQ(r.size(), 13u);
    EXPECT_EQ(r[0], "branch");
    EXPECT_EQ(r[1], std::to_string(c["row"].get<int>()));
    EXPECT_EQ(r[2], std::to_string(c["from"].get<int>()));
    EXPECT_EQ(r[3], std::to_string(c["to"].get<int>()));
    EXPECT_EQ(j["row"], c["row"]);
    const bool islanding = r[4] == "true";
    EXPECT_EQ(j["islanding"].get<bool>(), islanding);
    // Checked in one direction per row: more than one island in the reference must be islanding
    // here. The total of 9 after the loop limits the other direction.
    if (c["islands"].get<int>() > 1) {
      EXPECT_TRUE(islanding) << "branch " << r[1];
    }
    if (islanding) {
      // Not solved: every later field empty, the buses cut off listed.
      for (std::size_t f = 5; f < 13; ++f) EXPECT_EQ(r[f], "") << "branch " << r[1];
      EXPECT_FALSE(j["cut_off_buses"].empty());
      continue;
    }
    EXPECT_EQ(r[5], "true") << "branch " << r[1];
    // Exact equality is meant: both files must give the voltage with digits that read back as the
    // same double.
    EXPECT_EQ(j["min_vm"].get<double>(), std::stod(r[7]));
    // The CSV file holds only the number of violations, the JSON file the list of them.
    EXPECT_EQ(j["voltage_violations"].size(), std::stoul(r[11]));
    EXPECT_EQ(r[9], "");  // case118 rates no branch
    EXPECT_EQ(r[12], "0");
    // Without a converged reference there are no voltages to compare. That this program converged
    // has been checked above, whatever the reference did.
    if (!c["converged"].get<bool>()) continue;
    // Finds the reference's lowest voltage and its place. The start of 2 p.u. lies well above a
    // normal voltage near 1, and the strict comparison keeps the first bus of several equal ones.
    double lowest = 2;
    std::size_t at = 0;
    for (std::size_t k = 0; k < c["vm"].size(); ++k) {
      if (c["vm"][k].get<double>() < lowest) lowest = c["vm"][k].get<double>(), at = k;
    }
    EXPECT_NEAR(std::stod(r[7]), lowest, VoltageTol) << "branch " << r[1];
    // The voltages and bus_numbers run in parallel, so the place found in one gives the bus number
    // in the other.
    EXPECT_EQ(r[8], std::to_string(ref["bus_numbers"][at].get<long long>())) << "branch " << r[1];
  }
  EXPECT_EQ(json["summary"]["islanding"], 9);
  EXPECT_EQ(json["summary"]["solved"], 177);

  const std::string summary = Summary(dir.Read("CASE118.SOL"));
  EXPECT_NE(summary.find("  Outages                           186\n"
                         "  Solved                            177\n"
                         "  Islanding (not solved)              9\n"
                         "  Not converged                       0\n"
                         "  With voltages outside VMIN..VMAX   10\n"
                         "  With branches over RATE_A           0\n"),
            std::string::npos)
      << summary;
  // The lowest voltage of all: branch 16 out leaves bus 13 at 0.902 p.u.
  EXPECT_NE(summary.find("  Outage      From   To     |V|   At\n"
                         "               bus  bus  (p.u.)  bus\n"
                         "  ----------  ----  ---  ------  ---\n"
                         "  branch 16     11   13  0.9021   13\n"),
            std::string::npos)
      << summary;
}

// Outages may finish in another order on eight threads, but the files must keep the order and the
// digits of a run on one.
TEST(Contingencies, OneThreadAndEightWriteTheSameBytes) {
  Case118 one, eight;
  // The first element spells out the pair type; the braces of the second rely on it.
  for (auto [dir, jobs] : {std::pair<Case118*, const char*>{&one, "1"}, {&eight, "8"}}) {
    const RunResult run =
        RunTevo({"-q", "--json", "--contingencies=branches,generators", "--jobs", jobs, "case118.m"},
                dir->Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(eight.Read("CASE118-CONTINGENCIES.CSV"), one.Read("CASE118-CONTINGENCIES.CSV"));
  EXPECT_EQ(eight.Read("CASE118-CONTINGENCIES.JSON"), one.Read("CASE118-CONTINGENCIES.JSON"));
  // A header, 186 branch outages and 54 generator outages, 241 rows. The count shows that both
  // kinds were studied, which equal files alone would not.
  EXPECT_EQ(ReadCsv(one.Read("CASE118-CONTINGENCIES.CSV")).size(), 1u + 186 + 54);
}

// Runs the slices K/N of a study in dir; their files' names.
std::vector<std::string> RunShards(const ScratchDir& dir, int count, const std::vector<std::string>& more = {}) {
  std::vector<std::string> files;
  // Slices are numbered from 1 on the command line but stored from 0, so files[0] is slice 1.
  for (int k = 1; k <= count; ++k) {
    std::vector<std::string> args{"-q", "--shard", std::to_string(k) + "/" + std::to_string(count)};
    // Further options must go in before the case name, as nothing after it is read as an option.
    args.insert(args.end(), more.begin(), more.end());
    args.push_back("case118.m");
    const RunResult run = RunTevo(args, dir.Path());
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // This repeats the program's own naming: slice 2 of 3 gives CASE118-CONTINGENCIES-2-OF-3.JSON.
    files.push_back("CASE118-CONTINGENCIES-" + std::to_string(k) + "-OF-" + std::to_string(count) + ".JSON");
    EXPECT_TRUE(dir.Exists(files.back()));
  }
  return files;
}

TEST(Contingencies, MergedSlicesWriteTheFilesOfOneRun) {
  Case118 whole, sliced;
  ASSERT_EQ(RunTevo({"-q", "--json", "--contingencies", "case118.m"}, whole.Path()).exitCode, 0);
  std::vector<std::string> files = RunShards(sliced, 3);
  // A slice writes its rows only: no study file, no summary in its report.
  EXPECT_FALSE(sliced.Exists("CASE118-CONTINGENCIES.CSV"));
  // The slice's report is there, but stops short of the study's summary.
  EXPECT_EQ(Summary(sliced.Read("CASE118.SOL")), "");
  // The slices in any order.
  std::vector<std::string> args{"--json", "--merge-contingencies", "case118.m", files[2], files[0], files[1]};
  // Run without -q, so that the line naming the saved file can be checked.
  const RunResult merged = RunTevo(args, sliced.Path());
  EXPECT_EQ(merged.exitCode, 0) << merged.err;
  EXPECT_EQ(merged.err, "");
  EXPECT_NE(merged.out.find("Output saved in file CASE118-CONTINGENCIES.CSV\n"), std::string::npos);
  EXPECT_EQ(sliced.Read("CASE118-CONTINGENCIES.CSV"), whole.Read("CASE118-CONTINGENCIES.CSV"));
  EXPECT_EQ(sliced.Read("CASE118-CONTINGENCIES.JSON"), whole.Read("CASE118-CONTINGENCIES.JSON"));
  // Only the part from the summary on is compared: the report's heading carries the time of its
  // run, which differs between the two.
  EXPECT_EQ(Summary(sliced.Read("CASE118.SOL")), Summary(whole.Read("CASE118.SOL")));
  // Two reports without a summary would also compare equal, so this shows that there was one.
  EXPECT_NE(Summary(whole.Read("CASE118.SOL")), "");
}

// One merge that must fail. An empty message marks the row whose text is checked only in part.
struct Refusal {
  const char* what;
  std::vector<std::string> shards;  // of the 3 slices (0-based), then extra files
  std::string message;
};

// Slices of a 3-way split, of a 2-way split and of a study with other options are made first, then
// mixed so that each merge has one thing wrong.
TEST(Contingencies, TheMergeRefusesOverlappingMissingAndForeignSlices) {
  Case118 dir;
  const std::vector<std::string> three = RunShards(dir, 3);
  const std::vector<std::string> two = RunShards(dir, 2);
  // The slices made with --q-limits have the same names as the plain ones, so they need another
  // folder. One is then copied over under a name of its own.
  ScratchDir other;
  other.Write("case118.m", FullCase("case118"));
  const std::vector<std::string> limited = RunShards(other, 3, {"--q-limits"});
  dir.Write("Q-1-OF-3.JSON", other.Read(limited[0]));
  // The same slice under a second name: an overlap is judged by what a file holds, not by its
  // name.
  dir.Write("COPY.JSON", dir.Read(three[0]));
  dir.Write("BAD.JSON", "{\"format\": \"1\"}");
  // Where two files clash, the message names the later one first: COPY.JSON before slice 1, and
  // slice 2 of 2 before slice 1 of 3.
  const Refusal refusals[] = {
      {"missing", {three[0], three[2]}, "Missing slices: 2 of 3; no file given holds them."},
      {"overlapping", {three[0], three[1], "COPY.JSON", three[2]},
       "Overlapping slices: COPY.JSON and " + three[0] + " are both slice 1 of 3."},
      {"another split", {three[0], two[1]},
       two[1] + " and " + three[0] + " are slices of different studies (slice 2 of 2 of 186 outages, "
       "slice 1 of 3 of 186 outages)."},
      {"other options", {"Q-1-OF-3.JSON", three[1], three[2]},
       "Q-1-OF-3.JSON: a slice of the study of another case, or of other options (--q-limits, no "
       "--flat-start), than case118.m as merged here."},
      {"not a slice", {"BAD.JSON"}, ""},
      {"none", {}, "--merge-contingencies needs the slices' files after the case: tevo "
                   "--merge-contingencies CASE SHARD-FILES..."},
  };
  for (const Refusal& r : refusals) {
    std::vector<std::string> args{"-q", "--merge-contingencies", "case118.m"};
    args.insert(args.end(), r.shards.begin(), r.shards.end());
    const RunResult run = RunTevo(args, dir.Path());
    EXPECT_EQ(run.exitCode, 1) << r.what;
    EXPECT_EQ(run.out, "") << r.what;
    if (r.message.empty()) {
      // Only the start is fixed; the reason that follows in the parentheses is left open.
      EXPECT_NE(run.err.find("BAD.JSON: not a slice file of tevo --shard ("), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, "\a\n" + r.message + "\n") << r.what;
    }
    // The rows share one folder, so a study file written by an earlier refusal would show up here
    // as well.
    EXPECT_FALSE(dir.Exists("CASE118-CONTINGENCIES.CSV")) << r.what;
  }
}

TEST(Contingencies, AListFileNamesTheOutagesInItsOrder) {
  Case118 dir;
  // The order is deliberately not that of the branch table, and generators stand between branches.
  // The line with "#" gives no outage: four are left, which with the header makes 5 rows.
  dir.Write("OUT.TXT", "# the two bridges first\nbranch 7\nbranch 133\ngenerator 2\nbranch 1\n");
  const RunResult run = RunTevo({"-q", "--contingency-list", "OUT.TXT", "case118.m"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<CsvRecord> csv = ReadCsv(dir.Read("CASE118-CONTINGENCIES.CSV"));
  ASSERT_EQ(csv.size(), 5u);
  // Taking out a bridge splits the network, so the outage is not solved and the eight fields after
  // islanding stay empty.
  EXPECT_EQ(csv[1], (CsvRecord{"branch", "7", "8", "9", "true", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(csv[2], (CsvRecord{"branch", "133", "85", "86", "true", "", "", "", "", "", "", "", ""}));
  // A generator has one bus, so its "to" field is empty. Only the first six fields are compared,
  // as the solution's figures follow them.
  EXPECT_EQ((CsvRecord{csv[3].begin(), csv[3].begin() + 6}),
            (CsvRecord{"generator", "2", "4", "", "false", "true"}));
  EXPECT_EQ((CsvRecord{csv[4].begin(), csv[4].begin() + 6}), (CsvRecord{"branch", "1", "1", "2", "false", "true"}));

  // 187 is one past the table's last row, and it stands on the second line, which the message
  // gives as BAD.TXT:2.
  dir.Write("BAD.TXT", "branch 7\nbranch 187\n");
  const RunResult bad = RunTevo({"-q", "--contingency-list", "BAD.TXT", "case118.m"}, dir.Path());
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err, "\a\nBAD.TXT:2: branch 187 is not a row of the case's branch table (rows 1 to 186).\n");
  const RunResult missing = RunTevo({"-q", "--contingency-list", "NONE.TXT", "case118.m"}, dir.Path());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "\a\nFile NONE.TXT Not Found...IO Error #  2\n");
}

// The study is dropped but the case is still solved, so the exit code is 0. The warning appears in
// spite of -q.
TEST(Contingencies, APrnCaseIsSolvedAloneWithAWarning) {
  ScratchDir dir;
  dir.Write("SAMPLE.PRN", ReadFile(std::string(TEVO_EXAMPLES) + "/SAMPLE.PRN"));
  const RunResult run = RunTevo({"-q", "--contingencies", "sample"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err,
            "Warning: the contingency study applies to standard case files only; SAMPLE.PRN is solved "
            "alone, as the .PRN format says.\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"SAMPLE.PRN", "SAMPLE.SOL"}));
}

}  // namespace
}  // namespace tevo::testing
