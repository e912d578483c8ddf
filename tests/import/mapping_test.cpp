// The mapping rules on small case files written in the test: units and base,
// the swing bus and the row types, generators per bus, what is left out and
// how buses are renumbered and named. Read and mapped in process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer/case_mapping.h"
#include "casefile/case_file_error.h"
#include "casefile/matpower_reader.h"

namespace tevo::import {
namespace {

// A case file of the given rows (bus rows need 13 numbers, generator rows
// 10, branch rows 11).
std::string CaseFile(double base, const std::vector<std::string>& bus,
                     const std::vector<std::string>& gen, const std::vector<std::string>& branch,
                     const std::vector<std::string>& names = {}) {
  // Writes one matrix with each row closed by ";". The rows are not checked here, so one of the
  // wrong length reaches the reader as it is.
  const auto matrix = [](const std::string& field, const std::vector<std::string>& rows) {
    std::string text = "mpc." + field + " = [\n";
    for (const std::string& row : rows) text += "  " + row + ";\n";
    return text + "];\n";
  };
  // std::to_string always writes six decimals: 0.4 becomes 0.400000, which reads back as 0.4, but
  // anything below half a millionth would become 0. The row helpers below share this limit.
  std::string text = "function mpc = t\nmpc.version = '2';\nmpc.baseMVA = " +
                     std::to_string(base) + ";\n" + matrix("bus", bus) + matrix("gen", gen) +
                     matrix("branch", branch);
  // Without names the field is left out altogether, which differs from giving empty names. A quote
  // within a name is not doubled, so it would end the text early.
  if (!names.empty()) {
    text += "mpc.bus_name = {\n";
    for (const std::string& n : names) text += "  '" + n + "';\n";
    text += "};\n";
  }
  return text;
}

// Runs the reader and the mapping in turn without writing a file. Errors of either pass through to
// the test, with "t.m" as the name of the source.
Conversion Map(const std::string& text, bool large = false) {
  return MapCase(casefile::ReadMatpowerCase(text, "t.m"), {large, "t"});
}

// Loads are in MW and MVAr, and va is the ninth number, the voltage angle. The shunts are zero, so
// P and Q of the mapped row come from loads and generators alone.
std::string Bus(int n, int type, double pd = 0, double qd = 0, double va = 0) {
  return std::to_string(n) + " " + std::to_string(type) + " " + std::to_string(pd) + " " +
         std::to_string(qd) + " 0 0 1 1 " + std::to_string(va) + " 0 1 1.1 0.9";
}
// vg is the sixth number and status the eighth. The reactive limits are infinite.
std::string Gen(int bus, double pg, double qg, double vg, int status = 1) {
  return std::to_string(bus) + " " + std::to_string(pg) + " " + std::to_string(qg) + " Inf -Inf " +
         std::to_string(vg) + " 100 " + std::to_string(status) + " 0 0";
}
// b is the total charging of the line, of which the mapping keeps half. The zeros before status
// leave out ratings, tap ratio and phase shift.
std::string Branch(int from, int to, double r = 0.01, double x = 0.1, double b = 0.02, int status = 1) {
  return std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(r) + " " +
         std::to_string(x) + " " + std::to_string(b) + " 0 0 0 0 0 " + std::to_string(status);
}

// R and X grow by 100 / 10 = 10, and B shrinks by the same factor: 0.4 becomes 0.04, and its half
// is 0.02. Loads are given in MW, so they are divided by 100 whatever the base of the case: 5 MW
// gives -0.05, negative because a load takes power out.
TEST(ImportMapping, AnotherBaseIsConvertedTo100Mva) {
  const Conversion c = Map(CaseFile(10, {Bus(1, 3), Bus(2, 1, 5, 2)}, {Gen(1, 0, 0, 1)},
                                    {Branch(1, 2, 0.5, 0.25, 0.4)}));
  ASSERT_EQ(c.prn.links.size(), 1u);
  EXPECT_EQ(c.prn.links[0].r, 0.5 * 10);
  EXPECT_EQ(c.prn.links[0].x, 0.25 * 10);
  // A base of 10 moves the decimal point: 0.02 exactly, where the doubles'
  // 0.4 * 0.1 / 2 is 0.020000000000000004.
  EXPECT_EQ(c.prn.links[0].bHalf, 0.02);
  EXPECT_NE(0.4 * 0.1 / 2, 0.02);
  EXPECT_EQ(c.prn.buses[1].p, -5.0 / 100);
  EXPECT_EQ(c.prn.buses[1].qOrV, -2.0 / 100);
}

// Bus 2 gets 40 + 25 - 30 = 35 MW, or 0.35. Generator 4 is out of service, so neither its 90 MW
// nor its 1.07 counts, and the set point comes from generator 3, the last one in service.
TEST(ImportMapping, GeneratorsAtOneBusAreSummedAndTheLastSetsTheVoltage) {
  const Conversion c = Map(CaseFile(100, {Bus(1, 3), Bus(2, 2, 30, 10)},
                                    {Gen(1, 0, 0, 1.0), Gen(2, 40, 5, 1.01), Gen(2, 25, 7, 1.03),
                                     Gen(2, 90, 9, 1.07, 0)},
                                    {Branch(1, 2)}));
  const PrnBusRow& b = c.prn.buses[1];
  EXPECT_EQ(b.type, 'G');
  // The sum is taken in whole MW and divided once, so the expected double is the nearest to 0.35.
  // Adding the quotients could round on the way.
  EXPECT_EQ(b.p, (0.0 + 40 + 25 - 30) / 100);
  EXPECT_EQ(b.qOrV, 1.03);
  ASSERT_EQ(c.drops.size(), 1u);
  EXPECT_EQ(DropLine("t.m", c.drops[0]), "t.m: 1 out-of-service generator left out (generator 4).");
  // A generator out of service gives no power, so leaving it out does not change the solution.
  EXPECT_FALSE(c.drops[0].changesSolution);
}

TEST(ImportMapping, TheSwingBusIsTheFirstReferenceBusWithAGenerator) {
  // Bus 1 is a reference bus without a generator (a load row), bus 2 the
  // swing bus, bus 3 a second reference bus (a generator row).
  const Conversion c = Map(CaseFile(100, {Bus(1, 3, 10, 4), Bus(2, 3, 0, 0, 12.5), Bus(3, 3, 5)},
                                    {Gen(2, 50, 20, 1.04), Gen(3, 30, 0, 1.02)},
                                    {Branch(1, 2), Branch(2, 3)}));
  // The set point and angle of the swing bus are kept apart from its row, because qOrV holds a
  // voltage in a 'G' row but Q in an 'L' row.
  EXPECT_EQ(c.prn.swingBus, 2);
  EXPECT_EQ(c.prn.swingV, 1.04);
  EXPECT_EQ(c.prn.swingAngle, 12.5);
  EXPECT_EQ(c.prn.buses[0].type, 'L');
  EXPECT_EQ(c.prn.buses[0].qOrV, -4.0 / 100);
  EXPECT_EQ(c.prn.buses[1].type, 'L');  // the swing bus's row: P and Q
  EXPECT_EQ(c.prn.buses[1].p, 50.0 / 100);
  EXPECT_EQ(c.prn.buses[1].qOrV, 20.0 / 100);
  EXPECT_EQ(c.prn.buses[2].type, 'G');
  EXPECT_EQ(c.prn.buses[2].qOrV, 1.02);
  EXPECT_TRUE(c.notes.empty());
  EXPECT_TRUE(c.prn.buses[1].remarks.empty());
}

// Bus 1 is passed over because its generator has status 0, and bus 2 because it is a load bus.
// Buses 3 and 4 both qualify, and the row order decides for 3. The choice departs from the source,
// so it is told both in a note and in a remark on the row.
TEST(ImportMapping, WithoutAReferenceGeneratorTheFirstPvBusIsTheSwingBus) {
  const Conversion c = Map(CaseFile(100, {Bus(1, 3), Bus(2, 1), Bus(3, 2), Bus(4, 2)},
                                    {Gen(1, 10, 0, 1.0, 0), Gen(3, 20, 0, 1.01), Gen(4, 30, 0, 1.02)},
                                    {Branch(1, 2), Branch(2, 3), Branch(3, 4)}));
  EXPECT_EQ(c.prn.swingBus, 3);
  EXPECT_EQ(c.prn.swingV, 1.01);
  EXPECT_EQ(c.prn.buses[0].type, 'L');
  EXPECT_EQ(c.prn.buses[3].type, 'G');
  EXPECT_EQ(c.notes, std::vector<std::string>{"no reference bus has an in-service generator; bus "
                                              "3, the first generator (PV) bus with one, is the "
                                              "swing bus."});
  EXPECT_EQ(c.prn.buses[2].remarks, std::vector<std::string>{"swing bus, as no reference bus has "
                                                             "an in-service generator"});
}

// Bus 2 stays a load row with 40 - 10 = 30 MW and 12 - 5 = 7 MVAr, and the set point 1.05 goes
// unused. Bus 3 has only a generator out of service, so nothing holds its voltage and just its
// load remains.
TEST(ImportMapping, AGeneratorAtALoadBusIsAFixedInjectionAndAPvBusWithoutOneALoadRow) {
  const Conversion c = Map(CaseFile(100, {Bus(1, 3), Bus(2, 1, 10, 5), Bus(3, 2, 8, 3)},
                                    {Gen(1, 0, 0, 1.0), Gen(2, 40, 12, 1.05), Gen(3, 50, 0, 1.0, 0)},
                                    {Branch(1, 2), Branch(2, 3)}));
  EXPECT_EQ(c.prn.buses[1].type, 'L');
  EXPECT_EQ(c.prn.buses[1].p, (40.0 - 10) / 100);
  EXPECT_EQ(c.prn.buses[1].qOrV, (12.0 - 5) / 100);
  EXPECT_EQ(c.prn.buses[2].type, 'L');
  EXPECT_EQ(c.prn.buses[2].p, -8.0 / 100);
  EXPECT_EQ(c.prn.buses[2].qOrV, -3.0 / 100);
}

// Buses 10, 30 and 5 become 1, 2 and 3 in the order of their rows, not of their numbers. Branches
// 1, 3 and 4 become links 1, 2 and 3; branch 2 goes with bus 20, and branch 5 is out of service.
TEST(ImportMapping, IsolatedBusesAreLeftOutAndTheRestRenumberedInRowOrder) {
  const Conversion c = Map(CaseFile(100, {Bus(10, 3), Bus(20, 4), Bus(30, 1), Bus(5, 2)},
                                    {Gen(10, 0, 0, 1.0), Gen(20, 5, 0, 1.0), Gen(5, 10, 0, 1.02)},
                                    {Branch(10, 30), Branch(20, 30), Branch(30, 5), Branch(10, 5),
                                     Branch(30, 5, 0.02, 0.2, 0, 0)}));
  ASSERT_EQ(c.prn.buses.size(), 3u);
  // A bus name made from a number uses that of the source, while a link name uses the new number,
  // as in Link_3 below.
  EXPECT_EQ(c.prn.buses[2].name, "Bus_5");
  ASSERT_EQ(c.prn.links.size(), 3u);
  EXPECT_EQ(c.prn.links[1].from, 2);
  EXPECT_EQ(c.prn.links[1].to, 3);
  EXPECT_EQ(c.prn.links[2].from, 1);
  EXPECT_EQ(c.prn.links[2].to, 3);
  EXPECT_EQ(c.prn.links[2].name, "Link_3");
  std::vector<std::string> lines;
  for (const DropKind& d : c.drops) lines.push_back(DropLine("t.m", d));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "t.m: 1 isolated bus left out (bus 20).",
                       "t.m: 1 generator at an isolated bus left out (generator 2).",
                       "t.m: 1 branch at an isolated bus left out (branch 2).",
                       "t.m: 1 out-of-service branch left out (branch 5)."}));
  // The maps are indexed by source row from 0, and a prn of 0 marks a row left out. branchMap[3]
  // is thus the fourth branch, now link 3.
  EXPECT_EQ(c.busMap[1].prn, 0);
  EXPECT_EQ(c.busMap[1].note, "left out: isolated");
  EXPECT_EQ(c.branchMap[3].prn, 3);
}

// Links are neither merged nor turned round: the second branch runs from 2 to 1 and keeps that
// direction, and the third repeats the first yet stays a link.
TEST(ImportMapping, ParallelBranchesStayParallelLinks) {
  const Conversion c = Map(CaseFile(100, {Bus(1, 3), Bus(2, 1)}, {Gen(1, 0, 0, 1.0)},
                                    {Branch(1, 2), Branch(2, 1, 0.02, 0.3), Branch(1, 2)}));
  ASSERT_EQ(c.prn.links.size(), 3u);
  EXPECT_EQ(c.prn.links[1].from, 2);
  EXPECT_EQ(c.prn.links[1].x, 0.3);
}

TEST(ImportMapping, NamesAreMadeTableWordsOrAllBecomeBusNumbers) {
  const auto names = [](const std::vector<std::string>& given) {
    const Conversion c = Map(CaseFile(100, {Bus(1, 3), Bus(7, 1)}, {Gen(1, 0, 0, 1.0)},
                                      {Branch(1, 7)}, given));
    return std::vector<std::string>{c.prn.buses[0].name, c.prn.buses[1].name};
  };
  // Each byte other than a letter, a digit or one of ". + - _" becomes "_", so the two bytes of
  // the accented letter give two.
  EXPECT_EQ(names({"Bus 1     HV", "a.b+c-d_e/f\xc3\xa9"}),
            (std::vector<std::string>{"Bus_1_____HV", "a.b+c-d_e_f__"}));
  // Names are cut to 20 characters.
  EXPECT_EQ(names({"A very long name of a bus", "B"}),
            (std::vector<std::string>{"A_very_long_name_of_", "B"}));
  // Both names turn into North_1. As names must differ, all buses fall back to their source
  // numbers, and one empty name has the same effect on the whole table.
  EXPECT_EQ(names({"North 1", "North/1"}), (std::vector<std::string>{"Bus_1", "Bus_7"}));
  EXPECT_EQ(names({"", "B"}), (std::vector<std::string>{"Bus_1", "Bus_7"}));
  EXPECT_EQ(names({}), (std::vector<std::string>{"Bus_1", "Bus_7"}));
}

// A chain of 51 buses has 50 links, well below the limit of 200, so the number of buses alone
// causes the refusal.
TEST(ImportMapping, MoreThan50BusesNeedLarge) {
  std::vector<std::string> buses{Bus(1, 3)};
  std::vector<std::string> branches;
  for (int k = 2; k <= 51; ++k) {
    buses.push_back(Bus(k, 1, 1));
    branches.push_back(Branch(k - 1, k));
  }
  const std::string text = CaseFile(100, buses, {Gen(1, 50, 0, 1.0)}, branches);
  try {
    Map(text);
    // Reached only if Map did not throw.
    ADD_FAILURE() << "a 51-bus case converted without --large";
  } catch (const CaseFileError& failure) {
    EXPECT_STREQ(failure.what(),
                 "t.m: 51 buses and 50 links are more than a case holds (50 buses, 200 links); "
                 "--large converts it for tevo --large.");
  }
  EXPECT_EQ(Map(text, true).prn.buses.size(), 51u);
}

// The block comment hides a bus matrix that would be wrong, and mpc.areas is skipped across its
// two lines. The row of bus 2 goes on after "...", with 4.5e1 as 45 and 1D1, an exponent in the
// Fortran manner, as 10. Rows end at ";" or at a line end, with or without a carriage return, and
// the doubled quote in 'A''s' stands for one, which the naming then turns into "_".
TEST(ImportMapping, CommentsContinuationsAndSeparatorsOfTheCaseFileForm) {
  const std::string text =
      "function mpc = t\n%{\nmpc.bus = [ 9 ];\n%}\nmpc.baseMVA = 100; % the base\n"
      "mpc.areas = [1 1;\n 2 2];\nmpc.bus = [1, 3, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1.1, 0.9; 2 1 ...\n"
      " 4.5e1 1D1 0 0 1 1 0 0 1 1.1 0.9];\nmpc.gen = [1 0 0 Inf -Inf 1.0 100 1 0 0];\r\n"
      "mpc.branch = [\r\n1 2 .01 0.1 0 0 0 0 0 0 1\r\n];\r\nmpc.bus_name = {'A''s'; \"B\"};\n";
  const Conversion c = Map(text);
  ASSERT_EQ(c.prn.buses.size(), 2u);
  EXPECT_EQ(c.prn.buses[1].p, -45.0 / 100);
  EXPECT_EQ(c.prn.buses[1].qOrV, -10.0 / 100);
  EXPECT_EQ(c.prn.buses[0].name, "A_s");
  EXPECT_EQ(c.prn.buses[1].name, "B");
  EXPECT_EQ(c.prn.links[0].r, 0.01);
}

}  // namespace
}  // namespace tevo::import
