/*
 * Prints the help text as a fixed sequence of console lines, in two parts with a key press between
 * them. The first part gives the title, the command form and the input layout, with the bus and
 * link limits filled in from MaxBus and MaxLink; the second is the sample case. Both tables are
 * literal text that nothing here parses, so a change to the input format has to be repeated in
 * them by hand.
 */
#include "report/usage.h"

#include <string>
#include <string_view>

#include "console/console_routines.h"
#include "network/network.h"

namespace tevo {

namespace {

// Lines 10 to 23: the rest of the input layout and the data conventions.
constexpr std::string_view LayoutLines[] = {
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

// Lines 24 to 46: the sample case, a complete input file from its third line on.
constexpr std::string_view SampleLines[] = {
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

}  // namespace

void ShowUsage(Console& console) {
  console.Write("AC Load Flow Solver:");
  console.WriteLine(" V1.09.");
  console.WriteLn();
  console.WriteLine("Usage:");
  console.WriteLn();
  console.WriteLine("TEVO <filename>");
  console.WriteLine("      where <filename>.PRN contains Load Flow data in the form:");
  console.WriteLn();
  // The limits are written in their shortest decimal form.
  std::string line = "NBUS      <num of buses> ";
  line.append("(at most ")
      .append(std::to_string(MaxBus))
      .append(")")
      .append(" <review on screen Y or N>");
  console.WriteLine(line);
  line = "NLINK     <num of links> ";
  line.append("(at most ").append(std::to_string(MaxLink)).append(")");
  console.WriteLine(line);
  for (std::string_view text : LayoutLines) console.WriteLine(text);
  // Holds the first 23 lines, 9 written above and 14 from LayoutLines, until a key is pressed.
  // Without the pause the 23 sample lines would follow at once and push the layout off a 25-row
  // screen.
  WaitForKey(console);
  // The sample's counts, 6 and 11, match its bus and link rows, so adding a row means changing its
  // count too.
  for (std::string_view text : SampleLines) console.WriteLine(text);
}

}  // namespace tevo
