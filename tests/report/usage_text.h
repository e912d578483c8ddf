// The usage screen as the program must show it, kept apart from the program's
// own copy so the tests check it independently: lines 1 to 23, the key
// prompt, and lines 24 to 46 (lines 26 to 46 are the sample case).
#pragma once

#include <string>

namespace tevo::testing {

// Index i holds screen line i + 1. The test compares the output exactly, so the empty rows and the
// trailing blanks, as in the problem name row, count. Line ends are left out because UsageScreen
// adds them.
inline constexpr const char* UsageHead[] = {
    "AC Load Flow Solver: V1.09.",
    "",
    "Usage:",
    "",
    "TEVO <filename>",
    "      where <filename>.PRN contains Load Flow data in the form:",
    "",
    "NBUS      <num of buses> (at most 50) <review on screen Y or N>",
    "NLINK     <num of links> (at most 200)",
    "<prob name>  ",
    " <swing bus num>   <|V| at swing bus> <V angle at swing bus>",
    " <bus type L or G> <bus name 1>   <Sp 1> <Sq 1 at load bus or |V|1 at gen bus> ",
    "       .           .     .    ",
    " <bus type L or G> <bus name n>   <Sp n> <Sq n at load bus or |V|n at gen bus> ",
    " <link name 1>  <  i > <  j > < Rij1 > < Xij1 > < Bij1 >",
    "      .            .      .       .        .        .   ",
    " <link name m>  <  i > <  j > < Rijm > < Xijm > < Bijm >",
    " p.u. data: V voltage magnitude and angle, S power, R resistance, ",
    "            X reactance, B half line capacitance.",
    "            Assumes unique link between nodes.  ",
    "      Designed for use with a table printed from a spreadsheet.",
    "      All entries required, including zero coefficients.",
    "      UPPER CASE selections must be as shown. <indicates user input>.",
};

// Kept out of both arrays because it is not one of the 46 numbered lines and the key wait follows
// it.
inline constexpr const char* UsagePrompt = "Press Any Key To Continue...";

// Index i holds screen line i + 24. From index 2 on the rows double as an input file, so the
// counts 6 and 11 must agree with the bus and link rows below them.
inline constexpr const char* UsageTail[] = {
    "      Sample input file.  100MVA convention for p.u. equivalents.",
    "  =================================================================",
    "NBUS           6 N",
    "NLINK         11",
    "Sample",
    "1            1.05   0",
    "L Bus_1          1.0793   0.12628  (redundant for swing bus   )",
    "G Bus_2          0.5   1.0528      (MW and voltage for gen bus)",
    "G Bus_3          0.6   1.0733",
    "L Bus_4         -0.7    -0.7       (MW and MVAR for load bus  )",
    "L Bus_5         -0.7    -0.7",
    "L Bus_6         -0.7    -0.7",
    "Link_1             1       2     0.1     0.2    0.02",
    "Link_2             1       4    0.05     0.2    0.02",
    "Link_3             1       5    0.08     0.3    0.03",
    "Link_4             2       3    0.05    0.25    0.03",
    "Link_5             2       4    0.05     0.1    0.01",
    "Link_6             2       5     0.1     0.3    0.02",
    "Link_7             2       6    0.07     0.2   0.025",
    "Link_8             3       5    0.12    0.26   0.025",
    "Link_9             3       6    0.02     0.1    0.01",
    "Link_10            4       5     0.2     0.4    0.04",
    "Link_11            5       6     0.1     0.3    0.03",
};

// The whole screen with "\n" line ends and `keyMark` where the key wait fell.
inline std::string UsageScreen(const std::string& keyMark) {
  std::string text;
  for (const char* line : UsageHead) text.append(line).append("\n");
  text.append(UsagePrompt).append("\n").append(keyMark);
  for (const char* line : UsageTail) text.append(line).append("\n");
  return text;
}

// Lines 26 to 46: the sample as an input file.
inline std::string UsageSample(const char* lineEnd) {
  std::string text;
  // Starting at 2 skips the heading and the rule, so the NBUS row comes first. The sizeof quotient
  // gives the row count, 23, only while UsageTail is an array and not a pointer.
  for (std::size_t i = 2; i < sizeof UsageTail / sizeof UsageTail[0]; ++i) {
    // The last row gets lineEnd too, so the text ends with a complete line.
    text.append(UsageTail[i]).append(lineEnd);
  }
  return text;
}

}  // namespace tevo::testing
