/*
 * Checks the text WriteReport produces by comparing whole reports, single rows or fragments with
 * literal text. The WriteReport tests fill a network by hand, with no solver run, so each printed
 * value traces back to a field set here. The network then goes with a fixed time to one of two
 * sinks: ReportText, which gathers the file's text, or ScreenReport, which writes through a
 * Console to a MemoryDevice whose output and key count are checked. Many tests pick rows by their
 * index in the 28-line example report, so a line added to the layout shifts those indices. The
 * last test needs no network and checks the number columns' width from the counts alone.
 */
#include "report/report_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "network/angles.h"
#include "network/large_network.h"
#include "network/settings.h"
#include "support/memory_device.h"
#include "support/text_lines.h"

namespace tevo {
namespace {

using testing::SplitCrLf;

// One-digit day, month, minute and second show where the heading pads and where it does not:
// 3/7/1994 but 14: 5: 9.
constexpr DateTime March7 = {1994, 3, 7, 14, 5, 9};

// Rectangular form of a magnitude and an angle in degrees, because the network's tables hold
// complex values while the report prints polar ones.
Complex Polar(double magnitude, double degrees) {
  const double radians = DegreesToRadians(degrees);
  return {magnitude * std::cos(radians), magnitude * std::sin(radians)};
}

// A four-bus, one-link case holding the worked example's values: bus 4 and
// link 1 are the example's rows; bus 2 lags the swing bus by 4.5 degrees.
std::unique_ptr<Network> ExampleNetwork() {
  // The values are chosen for printing and do not form a solved case: the link's flows add up to
  // 0.2869 - 0.27782 = 0.00908, yet Losses.re is 0.078. The expected text therefore also shows
  // that the losses and the bus injections are printed from their own fields and not worked out
  // again from flows, voltages or currents.
  auto net = std::make_unique<Network>();
  Network& n = *net;
  n.NBus = 4;
  n.NLink = 1;
  n.ProblemName = "Sample";
  n.NewtonIter = 4;
  n.ConvergeNorm = 3.5e-10;
  for (int k = 1; k <= 4; ++k) n.BusName[k] = "Bus_" + std::to_string(k);
  n.V[1] = {1.05, 0.0};
  n.Ibus[1] = {1.0, 0.0};
  n.Pcalc[1] = 1.0793;
  n.Qcalc[1] = 0.12628;
  n.V[2] = Polar(1.0528, -4.5);
  n.Ibus[2] = Polar(0.5, 120.0);
  n.Pcalc[2] = 0.5;
  n.Qcalc[2] = 0.76528;
  n.V[3] = {0.0, 1.0};  // zero current: magnitude and angle both print as 0
  n.V[4] = Polar(0.98995, -4.1961);
  n.Ibus[4] = Polar(0.99412, -48.916);
  n.Pcalc[4] = -0.7;
  n.Qcalc[4] = -0.7;
  n.Losses = {0.078, -0.1};
  n.LinkName[1] = "Link_1";
  n.LinkFrom[1] = 1;
  n.LinkTo[1] = 2;
  n.LinkR[1] = 0.1;
  n.LinkX[1] = 0.2;
  n.LinkB[1] = 0.02;
  n.LinkFlow[1].Sij = {0.2869, -0.15401};
  n.LinkFlow[1].Sji = {-0.27782, 0.12981};
  return net;
}

// Puts the line end after every line, the last one too, so a final empty string in the list stands
// for a blank line at the end of the report.
std::string Join(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const auto& line : lines) text.append(line).append(end);
  return text;
}

// The file form of the report, with no pauses. The caller passes the device so that it can check
// what reached the screen while the file's text was being made.
std::string FileText(const Network& net, testing::MemoryDevice& device) {
  Console console(device);
  ReportText text(console);
  WriteReport(net, text, false, "SAMPLE.PRN", March7);
  return text.Text();
}

// 7 + 49 characters bring the two sums under the Sp and Sq columns: with the 19 characters of the
// values the line is 75 long, like a bus row.
const std::string Losses = " Losses" + std::string(49, ' ') + " 0.078000  -0.10000";

TEST(WriteReport, FileTextOfTheWorkedExample) {
  const auto net = ExampleNetwork();
  testing::MemoryDevice device;
  const std::vector<std::string> expected = {
      "   AC LOAD OUTPUT: TEVO V1.11  3/7/1994  14: 5: 9",
      "",
      "   Problem Name: Sample.    From file SAMPLE.PRN.",
      "",
      "   4 Buses   1  Links",
      "",
      "                         Input Data (p.u.)",
      "                 LINK            R       X      Bcap(1/2) ",
      "",
      "    1               Link_1    0.10000   0.20000  0.020000",
      "",
      "Solution Found in       4 Newton Iterations ",
      "The Converge norm is  3.5000000000E-10",
      "",
      "                                  Results (p.u.)",
      "   BUS               CURRENT               VOLTAGE           NET INPUT S=VI*",
      "                  |I|        <(deg.)    |V|      <(deg.)      Sp      Sq",
      "",
      "   1      Bus_1    1.0000         0    1.0500         0    1.0793   0.12628",
      "   2      Bus_2   0.50000   -120.00    1.0528    4.5000   0.50000   0.76528",
      "   3      Bus_3         0         0    1.0000   -90.000         0         0",
      "   4      Bus_4   0.99412    48.916   0.98995    4.1961  -0.70000  -0.70000",
      Losses,
      "",
      "   LINKS                        FLOWS                        ",
      "      i  j           Pij(Ws)   Qij(VARs)  Pji(Ws)   Qji(VARs)    MVA",
      "   1  1  2    Link_1   0.28690  -0.15401  -0.27782   0.12981   0.31602",
      "",
  };
  EXPECT_EQ(FileText(*net, device), Join(expected, "\r\n"));
  EXPECT_EQ(device.out, "") << "the file report writes nothing on the screen";
  EXPECT_EQ(device.keysRead, 0);
}

TEST(WriteReport, RowWidthsWhenEveryValueFits) {
  const auto net = ExampleNetwork();
  testing::MemoryDevice device;
  const auto lines = SplitCrLf(FileText(*net, device));
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[9].size(), 57u);
  // Rows 18 to 21 are the four buses and row 22 is the losses line, which ends in the same column.
  for (int row = 18; row <= 22; ++row) EXPECT_EQ(lines[row].size(), 75u) << row;
  EXPECT_EQ(lines[26].size(), 70u);
}

TEST(WriteReport, AnglesAreNegatedAfterAddingTheSwingAngle) {
  auto net = ExampleNetwork();
  net->SwingAngle = 10.0;
  testing::MemoryDevice device;
  const auto lines = SplitCrLf(FileText(*net, device));
  EXPECT_EQ(lines[18],
            "   1      Bus_1    1.0000   -10.000    1.0500   -10.000    1.0793   0.12628");
  // Column 25 is where the current's angle starts, and the 30 characters are three fields of 10:
  // -(120 + 10) = -130, the magnitude, which the swing angle leaves alone, and -(-4.5 + 10) =
  // -5.5.
  EXPECT_EQ(lines[19].substr(25, 30), "   -130.00    1.0528   -5.5000");
}

TEST(WriteReport, ScreenReviewPausesThreeTimesAndLeavesOutTheConvergenceLines) {
  const auto net = ExampleNetwork();
  testing::MemoryDevice device;
  // The mark shows up in the output at the point where a key is read, which lets the checks below
  // fix the order of prompt, wait and following text.
  device.keyMark = "<key>";
  Console console(device);
  ScreenReport screen(console);
  WriteReport(*net, screen, true, "SAMPLE.PRN", March7);

  const std::string& out = device.out;
  EXPECT_EQ(device.keysRead, 3);
  EXPECT_EQ(out.find("\r"), std::string::npos) << "the screen's line ends are its own";
  EXPECT_EQ(out.find("Solution Found"), std::string::npos);
  EXPECT_EQ(out.find("Converge norm"), std::string::npos);
  const std::string prompt = "Press Any Key To Continue...\n<key>";
  // The pauses come after the input data, after the losses and at the very end. At the first one
  // the results heading follows the key directly, as the convergence lines and the blank lines
  // around them are gone.
  EXPECT_NE(out.find("0.020000\n" + prompt + "                                  Results (p.u.)\n"),
            std::string::npos);
  EXPECT_NE(out.find(Losses + "\n" + prompt + "\n   LINKS"), std::string::npos);
  EXPECT_TRUE(out.ends_with("0.31602\n\n" + prompt)) << out;
}

TEST(WriteReport, ScreenWithoutReviewShowsTheConvergenceLinesAndNeverWaits) {
  const auto net = ExampleNetwork();
  testing::MemoryDevice device;
  Console console(device);
  ScreenReport screen(console);
  WriteReport(*net, screen, false, "SAMPLE.PRN", March7);
  EXPECT_EQ(device.keysRead, 0);
  // Without the review the screen must equal the file's text except for line ends, so the expected
  // text is built from the file report itself.
  EXPECT_EQ(device.out, [&] {
    testing::MemoryDevice fileDevice;
    const std::string text = FileText(*net, fileDevice);
    std::string lines;
    for (std::size_t at = 0; at < text.size(); ++at) {
      // Skips the CR only when an LF follows; a lone CR would stay and make the comparison fail.
      if (text.compare(at, 2, "\r\n") == 0) ++at;  // CR LF becomes LF
      lines += text[at];
    }
    return lines;
  }());
}

TEST(WriteReport, IterationLimitWarnsWithABellOnTheScreen) {
  auto net = ExampleNetwork();
  // Reaching the limit is what selects the warning; a count below it, such as the 499 of the next
  // test, still reads as a solution.
  net->NewtonIter = NewtonMaxIter;
  net->ConvergeNorm = HugeNorm;

  testing::MemoryDevice fileDevice;
  const std::string text = FileText(*net, fileDevice);
  // The bell goes to the console even when the report goes to a file, and it is all the screen
  // receives.
  EXPECT_EQ(fileDevice.out, "\a\n");
  EXPECT_NE(text.find("0.020000\r\n\r\nWARNING: Stopped due to convergence problems.\r\n"
                      "The Converge norm is  1.0000000000E+37\r\n\r\n"),
            std::string::npos);
  EXPECT_EQ(text.find("Solution Found"), std::string::npos);
  EXPECT_EQ(text.find('\a'), std::string::npos) << "the bell is not part of the file";

  testing::MemoryDevice screenDevice;
  Console console(screenDevice);
  ScreenReport screen(console);
  WriteReport(*net, screen, false, "SAMPLE.PRN", March7);
  // On the screen the bell and its line end stand between the blank line and the warning, a line
  // the file's text does not have.
  EXPECT_NE(
      screenDevice.out.find("0.020000\n\n\a\nWARNING: Stopped due to convergence problems.\n"),
      std::string::npos);
}

TEST(WriteReport, IterationCountInSevenColumns) {
  for (const auto& [iterations, line] :
       {std::pair{0, "Solution Found in       0 Newton Iterations "},
        std::pair{12, "Solution Found in      12 Newton Iterations "},
        std::pair{499, "Solution Found in     499 Newton Iterations "}}) {
    // A fresh network for each count, so that only NewtonIter differs between the cases.
    auto net = ExampleNetwork();
    net->NewtonIter = iterations;
    testing::MemoryDevice device;
    EXPECT_EQ(SplitCrLf(FileText(*net, device))[11], line);
    EXPECT_EQ(device.out, "");
  }
}

// Hour, minute and second take two columns each, so 9:05:03 prints as " 9: 5: 3" after the two
// blanks that follow the date.
TEST(WriteReport, HeadingTimeFillsWithSpacesAndDateHasNoFill) {
  const auto net = ExampleNetwork();
  for (const auto& [now, line] :
       {std::pair{DateTime{2024, 12, 31, 9, 5, 3},
                  "   AC LOAD OUTPUT: TEVO V1.11  12/31/2024   9: 5: 3"},
        std::pair{DateTime{2000, 1, 1, 23, 59, 59},
                  "   AC LOAD OUTPUT: TEVO V1.11  1/1/2000  23:59:59"},
        std::pair{DateTime{1999, 10, 2, 0, 0, 0},
                  "   AC LOAD OUTPUT: TEVO V1.11  10/2/1999   0: 0: 0"}}) {
    testing::MemoryDevice device;
    Console screen(device);
    ReportText text(screen);
    WriteReport(*net, text, false, "SAMPLE.PRN", now);
    EXPECT_EQ(SplitCrLf(text.Text())[0], line);
  }
}

// With no link rows the two blank lines around them stand next to each other, and the headings of
// both link tables remain. Only bus 1 is printed, although the tables still hold four, because
// NBus sets the number of rows.
TEST(WriteReport, NoLinksGivesTheBareTablesAndTheLossesLine) {
  auto net = ExampleNetwork();
  net->NLink = 0;
  net->NBus = 1;
  net->Losses = {0.0, 0.0};
  testing::MemoryDevice device;
  const std::vector<std::string> expected = {
      "   AC LOAD OUTPUT: TEVO V1.11  3/7/1994  14: 5: 9",
      "",
      "   Problem Name: Sample.    From file SAMPLE.PRN.",
      "",
      "   1 Buses   0  Links",
      "",
      "                         Input Data (p.u.)",
      "                 LINK            R       X      Bcap(1/2) ",
      "",
      "",
      "Solution Found in       4 Newton Iterations ",
      "The Converge norm is  3.5000000000E-10",
      "",
      "                                  Results (p.u.)",
      "   BUS               CURRENT               VOLTAGE           NET INPUT S=VI*",
      "                  |I|        <(deg.)    |V|      <(deg.)      Sp      Sq",
      "",
      "   1      Bus_1    1.0000         0    1.0500         0    1.0793   0.12628",
      " Losses" + std::string(49, ' ') + "        0         0",
      "",
      "   LINKS                        FLOWS                        ",
      "      i  j           Pij(Ws)   Qij(VARs)  Pji(Ws)   Qji(VARs)    MVA",
      "",
  };
  EXPECT_EQ(FileText(*net, device), Join(expected, "\r\n"));
}

// The bus name is 12 characters in a field of 10 and moves its row by two. The link name is 21
// characters: one too many for the input table's field of 20, but eleven too many for the flows
// table's field of 10, where it touches the bus number before it.
TEST(WriteReport, LongNamesPushOnlyTheirOwnRowToTheRight) {
  auto net = ExampleNetwork();
  net->BusName[2] = "Bus_Twelve12";
  net->LinkName[1] = "A_Link_Of_21_Letters_";
  testing::MemoryDevice device;
  const auto lines = SplitCrLf(FileText(*net, device));
  EXPECT_EQ(lines[19],
            "   2 Bus_Twelve12   0.50000   -120.00    1.0528    4.5000   0.50000   0.76528");
  EXPECT_EQ(lines[18].size(), 75u);
  EXPECT_EQ(lines[20].size(), 75u);
  EXPECT_EQ(lines[9], "    1 A_Link_Of_21_Letters_    0.10000   0.20000  0.020000");
  EXPECT_EQ(lines[26],
            "   1  1  2A_Link_Of_21_Letters_   0.28690  -0.15401  -0.27782   0.12981   0.31602");
}

TEST(WriteReport, ValuesTooLongForTheirFieldsAreWrittenWhole) {
  auto net = ExampleNetwork();
  net->LinkR[1] = 0.00025;        // 10 characters in a field of 8
  net->Pcalc[4] = -0.0000123456;  // 12 characters in a field of 9
  testing::MemoryDevice device;
  const auto lines = SplitCrLf(FileText(*net, device));
  EXPECT_EQ(lines[9], "    1               Link_1   0.00025000   0.20000  0.020000");
  // The text is three characters longer than its field, so Sq moves three columns to the right,
  // and the blank before Sp remains.
  EXPECT_EQ(lines[21],
            "   4      Bus_4   0.99412    48.916   0.98995    4.1961 -0.000012346  -0.70000");
}

// Beyond the fixed tables (here 60 buses) the flows rows' names take a field
// one wider than the longest, so that none runs into the bus number before
// it; a name of 10 characters ran into it in the field of 10.
TEST(WriteReport, WidenedFlowsRowsKeepABlankBeforeEveryName) {
  LargeNetwork net;
  net.NBus = 60;
  net.NLink = 3;
  // The call takes no sizes, so both counts are set before it and the table entries are filled in
  // after it.
  net.AllocateTables();
  net.ProblemName = "Wide";
  const char* names[] = {"Link_00001", "L2", "A_Link_Of_20_Letters"};
  for (int k = 1; k <= 3; ++k) {
    net.LinkName[k] = names[k - 1];
    net.LinkFrom[k] = k;
    // Links end at buses 58 to 60, which gives two-digit numbers in the column just before the
    // name.
    net.LinkTo[k] = 57 + k;
  }
  testing::MemoryDevice device;
  Console console(device);
  ReportText text(console);
  WriteReport(net, text, false, "WIDE.PRN", March7);
  const auto lines = SplitCrLf(text.Text());
  // The longest name has 20 characters, so the field is 21 wide: "Link_00001" gets 11 blanks,
  // written as these 9 and 2 more, and "L2" gets 19.
  const std::string blanks(9, ' ');
  const std::vector<std::string> rows = {
      "   1  1 58" + blanks + "  Link_00001",
      "   2  2 59" + blanks + "          L2",
      "   3  3 60 A_Link_Of_20_Letters",
  };
  for (const std::string& row : rows) {
    const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      // The flows were left unset and print as 0. Matching the first of them and the blank after
      // it proves that the name field ends where it should.
      return line.rfind(row + "         0 ", 0) == 0;
    });
    EXPECT_TRUE(found) << row;
  }
}

// The bus and link numbers keep their three columns within the fixed tables'
// counts, and beyond them take the widest number of the case and a space.
TEST(NumberWidth, IsThreeWithinTheTablesAndTheWidestNumberPlusOneBeyond) {
  struct Case {
    int buses, links, width;
  };
  // 50 buses and 200 links are the last counts that keep three columns, even though 200 has three
  // digits; one link more gives 3 + 1 = 4. With 51 buses and 10 links the widest number has two
  // digits, so the result is again 3. The larger of the two counts decides: 100000 buses and 99999
  // links give 6 + 1 = 7.
  const Case cases[] = {
      {1, 0, 3},     {50, 200, 3},   {51, 10, 3},       {118, 186, 4},  {50, 201, 4},
      {999, 1, 4},   {1000, 1500, 5}, {10000, 15000, 6}, {100000, 99999, 7},
      {10000000, 10000000, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberWidth(c.buses, c.links), c.width) << c.buses << " buses, " << c.links;
  }
}

}  // namespace
}  // namespace tevo
