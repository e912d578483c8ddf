// The real tevo-import as a command: both formats of one network, the
// statements of case files, the drop report, --strict, --force, --report,
// the atomic write and the usage errors.
// Every run checks its exit status, both output streams and the folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "import_support.h"

namespace tevo::testing {
namespace {

namespace fs = std::filesystem;

// Gives the fixture's text rather than its path, so that a test can edit it and write it into its
// own folder under the name it needs.
std::string Fixture(const std::string& name) { return ReadFile(ImportData() / name); }

// Each source has a different name, so the two tables, named after their sources, stand side by
// side in one folder.
TEST(ImportFormats, BothFormatsOfThe14BusNetworkGiveTheSameTable) {
  ScratchDir dir;
  dir.Write("case14.m", Fixture("case14.m"));
  dir.Write("ieee14cdf.txt", Fixture("ieee14cdf.txt"));
  ASSERT_EQ(RunImporter({"case14.m"}, dir.Path()).exitCode, 0);
  ASSERT_EQ(RunImporter({"ieee14cdf.txt"}, dir.Path()).exitCode, 0);
  const std::vector<std::string> a = SplitCrLf(dir.Read("CASE14.PRN"));
  const std::vector<std::string> b = SplitCrLf(dir.Read("IEEE14CDF.PRN"));
  // Three heading lines, the swing row, 14 bus rows and 20 link rows make 38. Bus n is thus at
  // index n + 3 and link n at index n + 17, which the later tests on this network use.
  ASSERT_EQ(a.size(), 38u);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a[2], "case14");
  EXPECT_EQ(b[2], "ieee14cdf");
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The third line holds the source's name without its extension, checked above for each table.
    if (i == 2) continue;
    // Every item alike, to the byte; only the remarks may differ.
    EXPECT_EQ(RowItems(a[i]), RowItems(b[i])) << "line " << i + 1;
  }
}

// The extensions give no hint here: the card file is called .dat and the case file .txt, an
// extension the card fixtures have in other tests.
TEST(ImportFormats, TheFormatIsRecognisedFromTheContent) {
  ScratchDir dir;
  dir.Write("net.dat", Fixture("tiny_cdf.txt"));
  dir.Write("other.txt", Fixture("tiny.m"));
  const RunResult cdf = RunImporter({"net.dat"}, dir.Path());
  const RunResult m = RunImporter({"other.txt"}, dir.Path());
  EXPECT_EQ(cdf.exitCode, 0) << cdf.err;
  EXPECT_EQ(m.exitCode, 0) << m.err;
  // Index 5 is the second bus. The cards carry a name for it, while the case file has none and
  // gets Bus_ and the number.
  EXPECT_EQ(SplitCrLf(dir.Read("NET.PRN"))[5], "L Load   -0.5  -0.2");
  EXPECT_EQ(SplitCrLf(dir.Read("OTHER.PRN"))[5], "L Bus_2  -0.5  -0.2");
}

// The significant digits of a table's numbers (the items after the first of
// every row from the swing row on), the most of any.
std::size_t MostDigits(const std::string& table) {
  std::size_t most = 0;
  const std::vector<std::string> lines = SplitCrLf(table);
  // Skips the NBUS and NLINK lines and the name, whose digits, as in "case14", are no values of
  // the network.
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::vector<std::string> items = RowItems(lines[i]);
    for (std::size_t k = 1; k < items.size(); ++k) {
      // The digits of an exponent are not significant ones. Without an E, find gives npos and the
      // whole item is kept.
      const std::string mantissa = items[k].substr(0, items[k].find('E'));
      std::string digits;
      for (const char c : mantissa) {
        // Zeros before the first other digit only place the decimal point: "-0.0450" collects 4, 5
        // and 0 here, and the loop below takes the last zero off, which leaves two digits.
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits.push_back(c);
      }
      while (!digits.empty() && digits.back() == '0') digits.pop_back();
      most = std::max(most, digits.size());
    }
  }
  return most;
}

// MW / 100 and a base that is a power of ten move the decimal point of the
// source's numbers: 16.9 MW is -0.169, not the doubles' -0.16899999999999998,
// and no number of the 14-bus network (five digits at most in its sources)
// gets more. Another base is converted in doubles: the shortest text that
// reads back.
TEST(ImportNumbers, ScaledByAPowerOfTenTheSourcesDigitsAreKept) {
  ScratchDir dir;
  dir.Write("case14.m", Fixture("case14.m"));
  dir.Write("ieee14cdf.txt", Fixture("ieee14cdf.txt"));
  // Bus 2's load goes from 50 MW and 20 Mvar to 16.9 and 0.3. Divided by 100 in doubles, the first
  // is a number whose shortest text can run to 17 digits.
  std::string tiny = Edited(Fixture("tiny.m"), "\t2\t1\t50\t20\t", "\t2\t1\t16.9\t0.3\t");
  dir.Write("base1000.m", Edited(tiny, "mpc.baseMVA = 100;", "mpc.baseMVA = 1000;"));
  dir.Write("base30.m", Edited(tiny, "mpc.baseMVA = 100;", "mpc.baseMVA = 30;"));
  for (const char* source : {"case14.m", "ieee14cdf.txt", "base1000.m", "base30.m"}) {
    ASSERT_EQ(RunImporter({source}, dir.Path()).exitCode, 0) << source;
  }
  // The 31st character is the blank after -0.169, so the comparison also shows that no more digits
  // follow.
  EXPECT_EQ(SplitCrLf(dir.Read("CASE14.PRN"))[4].substr(0, 31), "L Bus_1_____HV   2.324  -0.169 ");
  EXPECT_LE(MostDigits(dir.Read("CASE14.PRN")), 5u);
  EXPECT_LE(MostDigits(dir.Read("IEEE14CDF.PRN")), 5u);
  // The table stays on 100 MVA whatever the source's base. Injections are MW / 100 and do not move
  // with it, but from 1000 MVA the impedances shrink tenfold (R 0.01 to 0.001) and the charging
  // grows tenfold (0.01 to 0.1).
  EXPECT_EQ(dir.Read("BASE1000.PRN"),
            "NBUS 3 N\r\nNLINK 2\r\nbase1000\r\n1 1.02 0\r\n"
            "L Bus_1       0       0\r\nL Bus_2  -0.169  -0.003\r\nG Bus_3     0.2    1.01\r\n"
            "Link_1  1  2  0.001  0.01  0.1\r\nLink_2  2  3  0.002  0.02  0.2\r\n");
  // Index 7 is the first link: three heading lines, the swing row and three buses come before it.
  // Its items are the name, the two buses, R, X and the charging.
  const std::vector<std::string> link = RowItems(SplitCrLf(dir.Read("BASE30.PRN"))[7]);
  ASSERT_EQ(link.size(), 6u);
  // 100 / 30 has no finite decimal, so no exact text is expected. Doubles near 0.033 lie about
  // 7e-18 apart, and the tolerance lets through an error of one such step, no more.
  EXPECT_NEAR(std::stod(link[3]), 0.01 / 0.3, 1e-17);
  // The source gives the line's whole charging, 0.02, and the table holds half of it: 0.01 on 100
  // MVA, 0.003 from a base of 30.
  EXPECT_NEAR(std::stod(link[5]), 0.02 * 0.3 / 2, 1e-18);
}

// The format goes by columns, so every edit puts in a text exactly as long as the one it replaces.
// A shorter or longer one would shift the fields after it on the card.
TEST(ImportFormats, TheCommonDataCardsOnAnotherBase) {
  // A 50 MVA base, a swing angle in the final-angle columns, a type 1 load
  // bus, and a generator bus whose desired volts are blank: it keeps its
  // final voltage.
  std::string source = Edited(Fixture("tiny_cdf.txt"), " 100.0 2026", "  50.0 2026");
  source = Edited(source, "3   1.02    0.0", "3   1.02   -7.5");
  source = Edited(source, "Load          0  0  0", "Load          0  0  1");
  // The final voltage becomes 1.015 and the desired one blank. The two must differ from the old
  // 1.01, or the table could not show which of them was used.
  source = Edited(source, "2    1.0    0.0       20        10      40     0.0     0.0   1.01",
                  "2  1.015    0.0       20        10      40     0.0     0.0       ");
  ScratchDir dir;
  dir.Write("base50.txt", source);
  const RunResult run = RunImporter({"base50.txt"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "base50.txt: wrote BASE50.PRN (3 buses, 2 links).\n");
  // From 50 to 100 MVA, R and X double (0.01 to 0.02, 0.1 to 0.2) and the charging halves (0.01 to
  // 0.005). The generator's 0.2 is 40 MW less its bus's 20 MW load, over 100.
  EXPECT_EQ(dir.Read("BASE50.PRN"),
            "NBUS 3 N\r\nNLINK 2\r\nbase50\r\n1 1.02 -7.5\r\n"
            "L Swing     0      0\r\nL Load   -0.5   -0.2\r\nG Gen     0.2  1.015\r\n"
            "Link_1  1  2  0.02  0.2  0.005\r\nLink_2  2  3  0.04  0.4   0.01\r\n");
}

TEST(ImportStatements, AFileThatConvertsItsUnitsGivesTheTableOfItsConvertedCopy) {
  // case33bw as distributed, ohms and kW converted by statements after its
  // tables, and its numbers-only copy, converted apart from this program:
  // the same table to the byte, and the same messages.
  ScratchDir full;
  // A folder for each, since both sources must have the same name: it appears in the messages and
  // on the table's third line, which are compared whole.
  ScratchDir copy;
  full.Write("case33bw.m", ReadFile(fs::path(TEVO_TEST_DATA) / "full" / "case33bw.m"));
  copy.Write("case33bw.m", Fixture("case33bw.m"));
  const RunResult a = RunImporter({"case33bw.m"}, full.Path());
  const RunResult b = RunImporter({"case33bw.m"}, copy.Path());
  EXPECT_EQ(a.exitCode, 0) << a.err;
  EXPECT_EQ(a.out, "case33bw.m: wrote CASE33BW.PRN (33 buses, 32 links).\n");
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.err, b.err);
  EXPECT_EQ(full.Read("CASE33BW.PRN"), copy.Read("CASE33BW.PRN"));
  // Capitals sort before small letters in these lists, so a table comes ahead of its source.
  EXPECT_EQ(full.List(), (std::vector<std::string>{"CASE33BW.PRN", "case33bw.m"}));
}

TEST(ImportStatements, WhatAnIfSkipsIsNotApplied) {
  // "if 0 ... end" skipped whole; an "if" on a name that is not zero taken.
  ScratchDir dir;
  // The one-line form, with the statement between "if 0;" and "end". The next file has the form
  // spread over several lines.
  dir.Write("skip.m", Fixture("tiny.m") + "if 0; mpc.baseMVA = 10; end\n");
  dir.Write("take.m", Fixture("tiny.m") + "flag = 1;\nif flag\n  mpc.bus(:, 3) = 0;\nend\n");
  for (const char* source : {"skip.m", "take.m"}) {
    const RunResult run = RunImporter({source}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  // Had the base of 10 been applied, Link_1 would read 0.1, 1 and 0.001 instead of 0.01, 0.1 and
  // 0.01.
  EXPECT_EQ(dir.Read("SKIP.PRN"),
            "NBUS 3 N\r\nNLINK 2\r\nskip\r\n1 1.02 0\r\n"
            "L Bus_1     0     0\r\nL Bus_2  -0.5  -0.2\r\nG Bus_3   0.2  1.01\r\n"
            "Link_1  1  2  0.01  0.1  0.01\r\nLink_2  2  3  0.02  0.2  0.02\r\n");
  // Column 3 of the bus table is the active load. Bus 2 keeps only its reactive -0.2, and bus 3
  // rises from 0.2 to 0.4, the generator's 40 MW without the 20 MW load.
  EXPECT_EQ(dir.Read("TAKE.PRN"),
            "NBUS 3 N\r\nNLINK 2\r\ntake\r\n1 1.02 0\r\n"
            "L Bus_1    0     0\r\nL Bus_2    0  -0.2\r\nG Bus_3  0.4  1.01\r\n"
            "Link_1  1  2  0.01  0.1  0.01\r\nLink_2  2  3  0.02  0.2  0.02\r\n");
}

TEST(ImportFormats, AByteOrderMarkBeforeTheTitleCardIsPassedOver) {
  ScratchDir dir;
  dir.Write("plain.txt", Fixture("tiny_cdf.txt"));
  // The mark's three bytes would push the title card's fields three columns to the right, the MVA
  // base among them.
  dir.Write("marked.txt", "\xEF\xBB\xBF" + Fixture("tiny_cdf.txt"));
  ASSERT_EQ(RunImporter({"plain.txt"}, dir.Path()).exitCode, 0);
  const RunResult run = RunImporter({"marked.txt"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "marked.txt: wrote MARKED.PRN (3 buses, 2 links).\n");
  // The same table on the same 100 MVA base; only the name differs.
  std::vector<std::string> plain = SplitCrLf(dir.Read("PLAIN.PRN"));
  std::vector<std::string> marked = SplitCrLf(dir.Read("MARKED.PRN"));
  ASSERT_EQ(plain.size(), marked.size());
  // The erasures below need a third line to take out. ASSERT, not EXPECT, so that a short table
  // ends the test before them.
  ASSERT_GT(plain.size(), 2u);
  EXPECT_EQ(marked[2], "marked");
  plain.erase(plain.begin() + 2);
  marked.erase(marked.begin() + 2);
  EXPECT_EQ(plain, marked);
}

// The fixture has taps, a shunt and reactive limits together, so this covers the grouping: one
// line a kind on standard error, and a remark on every row that lost something.
TEST(ImportDrops, EachKindGetsOneLineAndEachRowItsRemark) {
  ScratchDir dir;
  dir.Write("case14.m", Fixture("case14.m"));
  const RunResult run = RunImporter({"case14.m"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "case14.m: wrote CASE14.PRN (14 buses, 20 links).\n");
  // The values in a line stand in the order of the rows listed before them: branch 8 has tap
  // 0.978, branch 9 has 0.969. Limits get a different ending, as dropping them does not change the
  // load flow's result.
  EXPECT_EQ(run.err,
            "case14.m: 3 transformer taps dropped (branches 8, 9, 10: 0.978, 0.969, 0.932); "
            "results will differ from the source's network.\n"
            "case14.m: 1 bus shunt dropped (bus 9: Gs 0 MW Bs 19 Mvar); results will differ from the "
            "source's network.\n"
            "case14.m: 5 generator reactive limits dropped (generators 1, 2, 3, 4, 5: 0..10, "
            "-40..50, 0..40, -6..24, -6..24 Mvar); the load flow does not limit reactive output.\n");
  const std::vector<std::string> lines = SplitCrLf(dir.Read("CASE14.PRN"));
  EXPECT_EQ(lines[0], "NBUS 14 N");
  EXPECT_EQ(lines[3], "1 1.06 0");
  // The swing bus has an ordinary L row as well; the row above the buses is what names it as bus 1
  // with its voltage and angle.
  EXPECT_EQ(lines[4], "L Bus_1_____HV   2.324  -0.169  (Q limits 0..10 Mvar dropped)");
  EXPECT_EQ(lines[12], "L Bus_9_____LV  -0.295  -0.166  (shunt Gs 0 MW Bs 19 Mvar dropped)");
  EXPECT_EQ(lines[25], "Link_8    4   7        0  0.20912       0  (tap 0.978 dropped)");
  // A branch without a tap has no remark, and its row ends at the charging.
  EXPECT_EQ(lines[24], "Link_7    4   5  0.01335  0.04211       0");
}

TEST(ImportDrops, OutOfServiceBranchesAreLeftOutAndListed) {
  ScratchDir dir;
  dir.Write("case33bw.m", Fixture("case33bw.m"));
  const RunResult run = RunImporter({"--report", "case33bw.m"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  // Only part of standard error is looked for, so other messages about this case do not matter
  // here.
  EXPECT_NE(run.err.find("case33bw.m: 5 out-of-service branches left out (branches 33, 34, 35, "
                         "36, 37).\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("source bus  .PRN bus  name\n         1         1  Bus_1 (swing bus)\n"),
            std::string::npos)
      << run.out;
  // 37 branches less the five out of service make 32 links. Those five come last in the file, so
  // the rows before them keep their numbers; the renumbered case below has gaps in the middle.
  EXPECT_NE(run.out.find("        32         32  32-33\n        33          -  left out: out of service\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("case33bw.m: wrote CASE33BW.PRN (33 buses, 32 links).\n"), std::string::npos);
}

TEST(ImportDrops, EveryKindOfACaseFileOnOneSmallCase) {
  // A tap and a phase shift on branch 2, a shunt at bus 3 and reactive limits
  // on its generator: each row gets its remarks, each kind its line, and
  // --strict lists those that change the solution (not the limits) and
  // writes nothing.
  std::string source = Edited(Fixture("tiny.m"), "0.04\t0\t0\t0\t0\t0\t1;", "0.04\t0\t0\t0\t0.95\t-3.5\t1;");
  source = Edited(source, "\t3\t2\t20\t10\t0\t0", "\t3\t2\t20\t10\t1.5\t-4");
  // The columns are Qmax and then Qmin, while the remark puts the lower first: -10..30. With Inf
  // and -Inf, as the fixture has them, there is nothing to drop and no message, which the strict
  // run of tiny.m relies on.
  source = Edited(source, "\t3\t40\t0\tInf\t-Inf", "\t3\t40\t0\t30\t-10");
  ScratchDir dir;
  dir.Write("drops.m", source);
  // The strict run comes first, while the folder holds the source alone. After the plain run a
  // table would be there, and the list of files could not show that --strict writes nothing.
  const RunResult strict = RunImporter({"--strict", "drops.m"}, dir.Path());
  EXPECT_EQ(strict.exitCode, 1);
  EXPECT_EQ(strict.out, "");
  // The lines say "would be dropped" and leave out the warning about results, as there is no
  // table. The reactive limits are absent: they are no reason to refuse.
  EXPECT_EQ(strict.err,
            "drops.m: 1 transformer tap would be dropped (branch 2: 0.95).\n"
            "drops.m: 1 phase shift would be dropped (branch 2: -3.5 degrees).\n"
            "drops.m: 1 bus shunt would be dropped (bus 3: Gs 1.5 MW Bs -4 Mvar).\n"
            "drops.m: nothing written: --strict refuses a conversion that drops part of the "
            "network.\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"drops.m"});

  const RunResult run = RunImporter({"drops.m"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "drops.m: wrote DROPS.PRN (3 buses, 2 links).\n");
  EXPECT_EQ(run.err,
            "drops.m: 1 transformer tap dropped (branch 2: 0.95); results will differ from the "
            "source's network.\n"
            "drops.m: 1 phase shift dropped (branch 2: -3.5 degrees); results will differ from "
            "the source's network.\n"
            "drops.m: 1 bus shunt dropped (bus 3: Gs 1.5 MW Bs -4 Mvar); results will differ from the "
            "source's network.\n"
            "drops.m: 1 generator reactive limit dropped (generator 2: -10..30 Mvar); the load "
            "flow does not limit reactive output.\n");
  // A row that loses two things has both in one pair of brackets, parted by a semicolon. The
  // numbers before them are those of the unedited tiny.m: nothing of a dropped item is folded into
  // them.
  EXPECT_EQ(dir.Read("DROPS.PRN"),
            "NBUS 3 N\r\nNLINK 2\r\ndrops\r\n1 1.02 0\r\n"
            "L Bus_1     0     0\r\nL Bus_2  -0.5  -0.2\r\n"
            "G Bus_3   0.2  1.01  (shunt Gs 1.5 MW Bs -4 Mvar dropped; Q limits -10..30 Mvar dropped)\r\n"
            "Link_1  1  2  0.01  0.1  0.01\r\n"
            "Link_2  2  3  0.02  0.2  0.02  (tap 0.95 dropped; shift -3.5 degrees dropped)\r\n");
}

TEST(ImportDrops, TheCommonDataFormatAlsoDropsAreasAndLossZones) {
  ScratchDir dir;
  dir.Write("ieee14cdf.txt", Fixture("ieee14cdf.txt"));
  const RunResult run = RunImporter({"ieee14cdf.txt"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "ieee14cdf.txt: wrote IEEE14CDF.PRN (14 buses, 20 links).\n");
  // The same losses as from case14.m in this format's terms: the shunt is per unit (0.19 on 100
  // MVA is the 19 Mvar there), and generators go by their bus, since they have no rows of their
  // own.
  EXPECT_EQ(run.err,
            "ieee14cdf.txt: 3 transformer taps dropped (branches 8, 9, 10: 0.978, 0.969, 0.932); "
            "results will differ from the source's network.\n"
            "ieee14cdf.txt: 1 bus shunt dropped (bus 9: Gs 0 p.u. Bs 0.19 p.u.); results will differ from "
            "the source's network.\n"
            "ieee14cdf.txt: 5 generator reactive limits dropped (generators at buses 1, 2, 3, 6, "
            "8: 0..10, -40..50, 0..40, -6..24, -6..24 Mvar); the load flow does not limit "
            "reactive output.\n"
            "ieee14cdf.txt: area and loss-zone data dropped (14 bus cards, 20 branch cards, 2 "
            "rows of the area sections); the load flow does not use them.\n");
  const std::vector<std::string> lines = SplitCrLf(dir.Read("IEEE14CDF.PRN"));
  ASSERT_EQ(lines.size(), 38u);
  // Bus 4 loses nothing but its area and zone and still gets a remark. This is why the two
  // formats' tables are compared by their items and not line by line.
  EXPECT_EQ(lines[7], "L Bus_4_____HV  -0.478   0.039  (area 1 zone 1 dropped)");
  EXPECT_EQ(lines[12], "L Bus_9_____LV  -0.295  -0.166  (shunt Gs 0 p.u. Bs 0.19 p.u. dropped; area 1 zone 1 dropped)");
  EXPECT_EQ(lines[25], "Link_8    4   7        0  0.20912       0  (tap 0.978 dropped; area 1 zone 1 dropped)");

  // --strict refuses it for its taps and its shunt alone: areas, zones and
  // limits leave the solution as it is.
  const RunResult strict = RunImporter({"--strict", "ieee14cdf.txt", "strict"}, dir.Path());
  EXPECT_EQ(strict.exitCode, 1);
  EXPECT_EQ(strict.err,
            "ieee14cdf.txt: 3 transformer taps would be dropped (branches 8, 9, 10: 0.978, 0.969, "
            "0.932).\n"
            "ieee14cdf.txt: 1 bus shunt would be dropped (bus 9: Gs 0 p.u. Bs 0.19 p.u.).\n"
            "ieee14cdf.txt: nothing written: --strict refuses a conversion that drops part of the "
            "network.\n");
  // The run was given a CASE of its own because IEEE14CDF.PRN is already there from the first run
  // and would hide whether this one wrote.
  EXPECT_FALSE(dir.Exists("STRICT.PRN"));
}

// The only fixture here whose bus numbers are out of order and have gaps, so source and table
// numbers differ and the report has something to map.
TEST(ImportReport, EverySourceRowWithItsTableRowOrWhyItIsLeftOut) {
  ScratchDir dir;
  dir.Write("renumbered.m", Fixture("renumbered.m"));
  const RunResult run = RunImporter({"--report", "renumbered.m"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  // Buses are numbered in the file's order, and one left out uses up no number: 7 is skipped and
  // 205 becomes 2. Branches follow the same rule, so row 5 is link 3, and their ends are shown in
  // the table's numbers.
  EXPECT_EQ(run.out,
            "source bus  .PRN bus  name\n"
            "       101         1  Bus_101\n"
            "         7         -  left out: isolated\n"
            "       205         2  Bus_205 (swing bus)\n"
            "         3         3  Bus_3\n"
            "branch row  .PRN link  buses\n"
            "         1          1  2-1\n"
            "         2          2  1-3\n"
            "         3          -  left out: at an isolated bus\n"
            "         4          -  left out: out of service\n"
            "         5          3  1-3\n"
            "renumbered.m: wrote RENUMBERED.PRN (3 buses, 3 links).\n");
  // Bus 7 takes its generator and its branch with it. Each has its own line, apart from branch 4,
  // which is out of service by its own status.
  EXPECT_EQ(run.err,
            "renumbered.m: 1 isolated bus left out (bus 7).\n"
            "renumbered.m: 1 generator at an isolated bus left out (generator 4).\n"
            "renumbered.m: 1 branch at an isolated bus left out (branch 3).\n"
            "renumbered.m: 1 out-of-service branch left out (branch 4).\n");
  // Two generators summed at bus 101, whose set point is the last one's; the
  // swing bus keeps its angle; the parallel branches stay two links.
  EXPECT_EQ(dir.Read("RENUMBERED.PRN"),
            "NBUS 3 N\r\nNLINK 3\r\nrenumbered\r\n2 1.03 -2\r\n"
            "G Bus_101  0.35   1.02\r\nL Bus_205     0      0\r\nL Bus_3    -0.6  -0.25\r\n"
            "Link_1  2  1  0.01  0.1  0.01\r\nLink_2  1  3  0.02  0.2  0.02\r\n"
            "Link_3  1  3  0.04  0.4  0.03\r\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"RENUMBERED.PRN", "renumbered.m"}));
}

// Here the refusal is tested on a standard case as it stands, without edits.
TEST(ImportStrict, RefusesACaseWithTapsAndWritesNothing) {
  ScratchDir dir;
  dir.Write("case14.m", Fixture("case14.m"));
  const RunResult run = RunImporter({"--strict", "case14.m"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  // The five reactive limits that the plain run reports for this case are not listed, as they do
  // not count against it.
  EXPECT_EQ(run.err,
            "case14.m: 3 transformer taps would be dropped (branches 8, 9, 10: 0.978, 0.969, 0.932).\n"
            "case14.m: 1 bus shunt would be dropped (bus 9: Gs 0 MW Bs 19 Mvar).\n"
            "case14.m: nothing written: --strict refuses a conversion that drops part of the "
            "network.\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"case14.m"});
}

// Limits that a load flow never holds a generator to, and the area data of
// the Common Data Format, do not change the solution of the network as
// written: --strict writes the table and lists them as remarks.
TEST(ImportStrict, LimitsAreasAndZonesAreRemarks) {
  ScratchDir dir;
  dir.Write("case9.m", Fixture("case9.m"));
  // Area 2 and zone 7 on one bus card. The other cards keep their zeros, which count as no data,
  // hence 1 bus card and 0 branch cards in the message.
  std::string cdf = Edited(Fixture("tiny_cdf.txt"), "Load          0  0  0", "Load          2  7  0");
  dir.Write("zoned.txt", cdf);
  const RunResult nine = RunImporter({"--strict", "case9.m"}, dir.Path());
  EXPECT_EQ(nine.exitCode, 0) << nine.err;
  EXPECT_EQ(nine.out, "case9.m: wrote CASE9.PRN (9 buses, 9 links).\n");
  EXPECT_EQ(nine.err,
            "case9.m: 3 generator reactive limits dropped (generators 1, 2, 3: -300..300, "
            "-300..300, -300..300 Mvar); the load flow does not limit reactive output.\n");
  const RunResult zoned = RunImporter({"--strict", "zoned.txt"}, dir.Path());
  EXPECT_EQ(zoned.exitCode, 0) << zoned.err;
  EXPECT_EQ(zoned.err,
            "zoned.txt: area and loss-zone data dropped (1 bus card, 0 branch cards, 0 rows of "
            "the area sections); the load flow does not use them.\n");
  EXPECT_NE(SplitCrLf(dir.Read("ZONED.PRN"))[5].find("(area 2 zone 7 dropped)"), std::string::npos);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"CASE9.PRN", "ZONED.PRN", "case9.m", "zoned.txt"}));
}

// A case without a reference bus that has an in-service generator: the
// first generator (PV) bus with one becomes the swing bus, and standard
// error and the bus's row say so.
TEST(ImportSwing, TheSwingBusChosenForACaseWithoutOneIsNamed) {
  ScratchDir dir;
  // Changes bus 1 from type 3, the reference, to type 1, a load bus, which leaves the case without
  // a reference bus.
  dir.Write("noswing.m", Edited(Fixture("tiny.m"), "\t1\t3\t0", "\t1\t1\t0"));
  const RunResult run = RunImporter({"--strict", "noswing.m"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "noswing.m: wrote NOSWING.PRN (3 buses, 2 links).\n");
  EXPECT_EQ(run.err,
            "noswing.m: no reference bus has an in-service generator; bus 3, the first generator "
            "(PV) bus with one, is the swing bus.\n");
  // The swing row names bus 3 with its generator's set point of 1.01. Its own row turns from G to
  // L and so gives a reactive value in place of the voltage: no output less the 10 Mvar load,
  // -0.1.
  EXPECT_EQ(dir.Read("NOSWING.PRN"),
            "NBUS 3 N\r\nNLINK 2\r\nnoswing\r\n3 1.01 0\r\n"
            "L Bus_1     0     0\r\nL Bus_2  -0.5  -0.2\r\n"
            "L Bus_3   0.2  -0.1  (swing bus, as no reference bus has an in-service generator)\r\n"
            "Link_1  1  2  0.01  0.1  0.01\r\nLink_2  2  3  0.02  0.2  0.02\r\n");
  // The table must also be one that tevo can solve with the swing bus chosen here.
  EXPECT_EQ(RunTevo({"-q", "noswing"}, dir.Path()).exitCode, 0);
}

TEST(ImportStrict, AcceptsACaseThatLosesNothing) {
  ScratchDir dir;
  dir.Write("tiny.m", Fixture("tiny.m"));
  const RunResult run = RunImporter({"--strict", "tiny.m", "sub"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "tiny.m: wrote SUB.PRN (3 buses, 2 links).\n");
  // CASE names the output file alone: SUB.PRN still has "tiny", the source's name, on its third
  // line.
  EXPECT_EQ(dir.Read("SUB.PRN"),
            "NBUS 3 N\r\nNLINK 2\r\ntiny\r\n1 1.02 0\r\n"
            "L Bus_1     0     0\r\nL Bus_2  -0.5  -0.2\r\nG Bus_3   0.2  1.01\r\n"
            "Link_1  1  2  0.01  0.1  0.01\r\nLink_2  2  3  0.02  0.2  0.02\r\n");
}

TEST(ImportWrite, TheCaseNamesTheTableAsTevoReadsIt) {
  ScratchDir dir;
  dir.Write("tiny.m", Fixture("tiny.m"));
  // The folder has to be there beforehand: the importer makes none, as the test with
  // "nowhere/tiny" shows.
  std::filesystem::create_directory(dir.Path() / "out");
  for (const char* name : {"out/first", "out/second.prn", "out/Third.PRN"}) {
    const RunResult run = RunImporter({"tiny.m", name}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
  }
  // The file's name is put in capitals and .PRN added only where it is lacking, so "second.prn"
  // does not become SECOND.PRN.PRN. The folder "out" keeps its small letters.
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"FIRST.PRN", "SECOND.PRN", "THIRD.PRN"}));
  // Given the same name, tevo finds the table the importer wrote and puts its solution beside it.
  EXPECT_EQ(RunTevo({"out/second"}, dir.Path()).exitCode, 0);
  EXPECT_TRUE(dir.Exists("out/SECOND.SOL"));
}

TEST(ImportWrite, AnExistingTableIsReplacedOnlyWithForce) {
  ScratchDir dir;
  dir.Write("tiny.m", Fixture("tiny.m"));
  // A text no conversion would give, so that reading it back tells an untouched table from a
  // rewritten one.
  dir.Write("TINY.PRN", "earlier\r\n");
  const RunResult refused = RunImporter({"tiny.m"}, dir.Path());
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "tevo-import: TINY.PRN exists; nothing written (--force replaces it).\n");
  EXPECT_EQ(dir.Read("TINY.PRN"), "earlier\r\n");

  const RunResult forced = RunImporter({"--force", "tiny.m"}, dir.Path());
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(forced.out, "tiny.m: wrote TINY.PRN (3 buses, 2 links).\n");
  // Ten characters are the whole first line with its CR and LF, enough to tell the new table from
  // "earlier".
  EXPECT_EQ(dir.Read("TINY.PRN").substr(0, 10), "NBUS 3 N\r\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"TINY.PRN", "tiny.m"}));
}

TEST(ImportWrite, AFailedConversionLeavesTheFolderAsItWas) {
  ScratchDir dir;
  // Sets R and X of branch 2 to zero, which the importer refuses, so the run fails on the network
  // and not on a file.
  dir.Write("tiny.m", Edited(Fixture("tiny.m"), "0.02\t0.2", "0\t0"));
  dir.Write("TINY.PRN", "earlier\r\n");
  // With --force the existing table is no reason to stop. That it survives shows that nothing is
  // replaced before the conversion has succeeded.
  const RunResult run = RunImporter({"--force", "tiny.m"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  // The number after the file's name is the line of the source that holds the branch, so it
  // changes if lines are added to tiny.m above it.
  EXPECT_EQ(run.err, "tiny.m:16: branch 2 (bus 2 to bus 3) has zero impedance; a link needs R or X.\n");
  EXPECT_EQ(dir.Read("TINY.PRN"), "earlier\r\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"TINY.PRN", "tiny.m"}));
}

TEST(ImportWrite, AFailedWriteGetsItsCauseAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  dir.Write("tiny.m", Fixture("tiny.m"));
  const RunResult missing = RunImporter({"tiny.m", "nowhere/tiny"}, dir.Path());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "tevo-import: cannot write nowhere/TINY.PRN: No such file or directory; nothing written.\n");

  // A folder in the table's place: the finished temporary file cannot take
  // its name, and is removed.
  fs::create_directory(dir.Path() / "TINY.PRN");
  // Without --force the run would stop because TINY.PRN exists, and would never come to the write
  // that has to fail.
  const RunResult folder = RunImporter({"--force", "tiny.m"}, dir.Path());
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_EQ(folder.err, "tevo-import: cannot write TINY.PRN: Is a directory; nothing written.\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"TINY.PRN", "tiny.m"}));
  // The folder in the way is still there and still empty, so the temporary file was not left
  // inside it either.
  EXPECT_EQ(dir.List("TINY.PRN"), std::vector<std::string>{});
}

// A CASE that names a folder (or nothing) is refused: its table would be
// the folder's hidden ".PRN".
TEST(ImportWrite, AFolderOrAnEmptyCaseIsRefused) {
  const struct {
    const char* caseName;
    const char* err;
  } cases[] = {
      {".", "tevo-import: \".\" names a folder, not a case; nothing written.\n"},
      {"sub/", "tevo-import: \"sub/\" names a folder, not a case; nothing written.\n"},
      {"sub/..", "tevo-import: \"sub/..\" names a folder, not a case; nothing written.\n"},
      {"", "tevo-import: CASE is empty; nothing written.\n"},
  };
  // A new folder for every case, so that a file written by one cannot show up in the list of the
  // next.
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write("tiny.m", Fixture("tiny.m"));
    fs::create_directory(dir.Path() / "sub");
    const RunResult run = RunImporter({"tiny.m", c.caseName}, dir.Path());
    EXPECT_EQ(run.exitCode, 1) << c.caseName;
    EXPECT_EQ(run.out, "") << c.caseName;
    EXPECT_EQ(run.err, c.err);
    // Both folders are looked at, because "." and "sub/.." lead to the run's own folder and "sub/"
    // to the one below.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"sub", "tiny.m"})) << c.caseName;
    EXPECT_EQ(dir.List("sub"), std::vector<std::string>{}) << c.caseName;
  }
}

TEST(ImportWrite, TheTableGetsTheModeOfANewFile) {
  ScratchDir dir;
  dir.Write("tiny.m", Fixture("tiny.m"));
  // The mask belongs to the process and is inherited by the command it starts. It is fixed for the
  // run, so that the result does not depend on the tester's settings, and put back before any
  // ASSERT can leave the test.
  const mode_t mask = ::umask(022);
  const RunResult run = RunImporter({"tiny.m"}, dir.Path());
  ::umask(mask);
  ASSERT_EQ(run.exitCode, 0);
  struct stat info {};
  ASSERT_EQ(::stat((dir.Path() / "TINY.PRN").c_str(), &info), 0);
  // A new file's 0666 without the bits of 022 is 0644. A temporary file made with mode 0600 would
  // keep that through a rename and fail here. The mask 0777 takes off the bits for the file's
  // type.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// Status 2 is for a command line that cannot be understood, 1 for a conversion that fails. The
// usage text follows the first line in each case.
TEST(ImportUsage, ArgumentErrorsExitWith2) {
  ScratchDir dir;
  const std::string usage =
      "Usage: tevo-import [OPTIONS] SOURCE [CASE]\nTry 'tevo-import --help' for more.\n";
  struct Case {
    std::vector<std::string> args;
    std::string first;
  };
  // None of the files named exists, yet no message speaks of that: the arguments are judged before
  // a source is opened. Of too many arguments, the first one over is named.
  for (const Case& c : std::vector<Case>{{{}, "tevo-import: no SOURCE given\n"},
                                         {{"--frobnicate", "x.m"}, "tevo-import: unknown option --frobnicate\n"},
                                         {{"a.m", "B", "C"}, "tevo-import: too many arguments (C)\n"}}) {
    const RunResult run = RunImporter(c.args, dir.Path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.first + usage);
  }
  // Checked once after all the runs, as none of them may leave a file.
  EXPECT_EQ(dir.List(), std::vector<std::string>{});
}

TEST(ImportUsage, HelpAndVersion) {
  ScratchDir dir;
  const RunResult help = RunImporter({"--help"}, dir.Path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  // 43 characters are the first line with its line feed.
  EXPECT_EQ(help.out.substr(0, 43), "Usage: tevo-import [OPTIONS] SOURCE [CASE]\n");
  // Only the presence of each option is asked for, so the wording of the help can change freely. A
  // new option needs its name added here.
  for (const char* option : {"--strict", "--force", "--report", "--large", "--help", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(RunImporter({"-h"}, dir.Path()).out, help.out);
  const RunResult version = RunImporter({"--version"}, dir.Path());
  EXPECT_EQ(version.exitCode, 0);
  // The version is compared whole, so this line changes with every new version of the program.
  EXPECT_EQ(version.out, "tevo-import 1.11\n");
}

TEST(ImportUsage, ASourceOverTheSizeCapIsRefusedUnread) {
  // A sparse file one byte over the cap, so that it takes no disk.
  ScratchDir dir;
  dir.Write("big.m", "");
  // 256 shifted left by 20 is 268435456 bytes, and one more is the smallest size refused. The file
  // is made empty first because resize_file needs one that exists.
  fs::resize_file(dir.Path() / "big.m", (std::uintmax_t{256} << 20) + 1);
  const RunResult run = RunImporter({"big.m"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  // A file of zero bytes is no network in either format, so a message about the size, not the
  // content, shows that the size is tested first.
  EXPECT_EQ(run.err, "tevo-import: big.m is larger than 256 MiB; nothing written.\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"big.m"});
}

TEST(ImportUsage, AMissingSourceIsAFailureWithItsCause) {
  ScratchDir dir;
  const RunResult run = RunImporter({"nothing.m"}, dir.Path());
  // Status 1 and no usage text: the command line was right, and it is the reading that failed. The
  // cause is the system's own text for the error.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tevo-import: cannot read nothing.m: No such file or directory; nothing written.\n");
}

}  // namespace
}  // namespace tevo::testing
