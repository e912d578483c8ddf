// ReadNetwork on malformed inputs: each error stops the run with its exact
// message, in the order in which the rows are read, and the line that says
// which item of which line it blames.
#include <gtest/gtest.h>

#include <string>

#include "network/read_case.h"

namespace tevo {
namespace {

using testing::ReadCase;

// Bus 1 swing, bus 2 generator, bus 3 load; each case below edits one row.
const std::string Rows1And2 = "NBUS 3 N\r\nNLINK 2\r\n";
const std::string Header = Rows1And2 + "Tiny\r\n1 1.02 0\r\n";
const std::string Buses = "L B1 0 0\r\nG B2 0.3 1.01\r\nL B3 -0.5 -0.2\r\n";
const std::string Links = "T1 1 2 0.01 0.1 0.02\r\nT2 2 3 0.02 0.2 0\r\n";

// Has the form that Shown() gives a stop: a bell and a line feed, then the message. The line feed
// at the end is the one inside the message, before its location line.
std::string Fatal(const std::string& text) { return "\a\nFatal Error: " + text + "\n"; }
const std::string NumberError =
    "\a\nError reading a number. Check input data file....IO Error #106\n";

struct ErrorCase {
  const char* what;
  std::string text;
  std::string shown;
  std::string where;  // the location line after the message, and any hint
};

// The hint after a count beyond the fixed tables that --large would take.
const std::string UseLarge = "  Use \"tevo --large\" for networks beyond 50 buses and 200 links.";

// Many inputs break two rules at once, and the message that wins fixes the order of the checks.
// Both keywords are checked before the range of either count, a count that is too high before one
// that is too low, the bus count before a negative link count, and the ends of a link only after
// its six items have been read.
TEST(ReadNetworkErrors, EachErrorShowsItsMessage) {
  // One message serves both counts, so the location tells which of them is too high. The hint
  // about --large follows 51, 201 and 65537 but not 1E10, which is too high for that form as well.
  const std::string tooMany = Fatal("Problem has too many elements.");
  const std::string oneBus = Fatal("Problem must have at least one bus.");
  const std::string negative = Fatal("Number of links cannot be negative.");
  // Only the start of the keyword has to match, and a tab does not separate words. "NBUS\t3"
  // therefore passes as the keyword, and the number is then sought in the N behind it.
  const std::string firstRow = Fatal("First Row Must List Number of Buses");
  const std::string secondRow = Fatal("Second Row Must List Number of Links");
  const std::string tail = "Tiny\r\n1 1.02 0\r\n" + Buses + Links;
  const ErrorCase cases[] = {
      {"empty file", "", firstRow,
       "  at the end of the file, item 1 (keyword NBUS)"},
      {"BUS keyword", "BUS 3 N\r\nNLINK 2\r\n" + tail, firstRow,
       "  line 1, item 1 (keyword NBUS): \"BUS\""},
      {"short keyword", "NBU 3 N\r\nNLINK 2\r\n" + tail, firstRow,
       "  line 1, item 1 (keyword NBUS): \"NBU\""},
      {"LINKS keyword", "NBUS 3 N\r\nLINKS 2\r\n" + tail, secondRow,
       "  line 2, item 1 (keyword NLINK): \"LINKS\""},
      {"second row before the count", "NBUS 51 N\r\nLINK 2\r\n" + tail, secondRow,
       "  line 2, item 1 (keyword NLINK): \"LINK\""},
      {"line feed alone is a line end", "NBUS 3 N\nNLINK x\n", NumberError,
       "  line 2, item 2 (number of links): \"x\""},
      {"too many buses", "NBUS 51 N\r\nNLINK 2\r\n" + tail, tooMany,
       "  line 1, item 2 (number of buses): \"51\"\n" + UseLarge},
      {"too many links", "NBUS 3 N\r\nNLINK 201\r\n" + tail, tooMany,
       "  line 2, item 2 (number of links): \"201\"\n" + UseLarge},
      {"a count that would wrap", "NBUS 1E10 N\r\nNLINK 2\r\n" + tail, tooMany,
       "  line 1, item 2 (number of buses): \"1E10\""},
      {"a bus count of 65537", "NBUS 65537 N\r\nNLINK 2\r\n" + tail, tooMany,
       "  line 1, item 2 (number of buses): \"65537\"\n" + UseLarge},
      {"too many before too few", "NBUS 0 N\r\nNLINK 201\r\n" + tail, tooMany,
       "  line 2, item 2 (number of links): \"201\"\n" + UseLarge},
      {"too many before negative", "NBUS 51 N\r\nNLINK -1\r\n" + tail, tooMany,
       "  line 1, item 2 (number of buses): \"51\"\n" + UseLarge},
      {"no bus", "NBUS 0 N\r\nNLINK 2\r\n" + tail, oneBus,
       "  line 1, item 2 (number of buses): \"0\""},
      {"bus count rounds to zero", "NBUS 0.49 N\r\nNLINK 2\r\n" + tail, oneBus,
       "  line 1, item 2 (number of buses): \"0.49\""},
      {"negative bus count", "NBUS -70000 N\r\nNLINK 2\r\n" + tail, oneBus,
       "  line 1, item 2 (number of buses): \"-70000\""},
      {"no bus before negative links", "NBUS 0 N\r\nNLINK -3\r\n" + tail, oneBus,
       "  line 1, item 2 (number of buses): \"0\""},
      {"negative links", "NBUS 3 N\r\nNLINK -1\r\n" + tail, negative,
       "  line 2, item 2 (number of links): \"-1\""},
      {"links round to -1", "NBUS 3 N\r\nNLINK -0.5\r\n" + tail, negative,
       "  line 2, item 2 (number of links): \"-0.5\""},
      {"swing bus 0", Rows1And2 + "Tiny\r\n0 1 0\r\n" + Buses + Links,
       Fatal("Swing bus 0 is not one of buses 1 to 3."),
       "  line 4, item 1 (swing bus): \"0\""},
      {"swing bus rounds to -0", Rows1And2 + "Tiny\r\n-0.3 1 0\r\n" + Buses + Links,
       Fatal("Swing bus 0 is not one of buses 1 to 3."),
       "  line 4, item 1 (swing bus): \"-0.3\""},
      {"swing bus 4", Rows1And2 + "Tiny\r\n4 1 0\r\n" + Buses + Links,
       Fatal("Swing bus 4 is not one of buses 1 to 3."),
       "  line 4, item 1 (swing bus): \"4\""},
      {"swing bus 70000", Rows1And2 + "Tiny\r\n70000 1 0\r\n" + Buses + Links,
       Fatal("Swing bus 70000 is not one of buses 1 to 3."),
       "  line 4, item 1 (swing bus): \"70000\""},
      {"swing bus -2.5", Rows1And2 + "Tiny\r\n-2.5 1 0\r\n" + Buses + Links,
       Fatal("Swing bus -3 is not one of buses 1 to 3."),
       "  line 4, item 1 (swing bus): \"-2.5\""},
      {"swing bus 1E20", Rows1And2 + "Tiny\r\n1E20 1 0\r\n" + Buses + Links,
       Fatal("Swing bus 100000000000000000000 is not one of buses 1 to 3."),
       "  line 4, item 1 (swing bus): \"1E20\""},
      {"number error in the swing row first", Rows1And2 + "Tiny\r\n9 1,05 0\r\n" + Buses + Links,
       NumberError,
       "  line 4, item 2 (|V| of the swing bus): \"1,05\""},
      {"link from bus 0", Header + Buses + "T1 0 2 0.01 0.1 0\r\n" + "T2 2 3 0.02 0.2 0\r\n",
       Fatal("Link 1 (T1) joins bus 0, which is not one of buses 1 to 3."),
       "  line 8, item 2 (i of link 1): \"0\""},
      {"link to bus 4", Header + Buses + "T1 1 2 0.01 0.1 0\r\n" + "T2 2 4 0.02 0.2 0\r\n",
       Fatal("Link 2 (T2) joins bus 4, which is not one of buses 1 to 3."),
       "  line 9, item 3 (j of link 2): \"4\""},
      {"first end reported first", Header + Buses + "T1 7 9 0 0 0\r\nT2 2 3 0.02 0.2 0\r\n",
       Fatal("Link 1 (T1) joins bus 7, which is not one of buses 1 to 3."),
       "  line 8, item 2 (i of link 1): \"7\""},
      {"link to bus 70000", Header + Buses + "T1 1 70000 0.01 0.1 0\r\nT2 2 3 0.02 0.2 0\r\n",
       Fatal("Link 1 (T1) joins bus 70000, which is not one of buses 1 to 3."),
       "  line 8, item 3 (j of link 1): \"70000\""},
      {"link ends checked after all six items", Header + Buses + "T1 0 2 0.01 0.1 x\r\n",
       NumberError,
       "  line 8, item 6 (B of link 1): \"x\""},
      {"self link", Header + Buses + "T1 2 2 0 0 0\r\nT2 2 3 0.02 0.2 0\r\n",
       Fatal("Link 1 (T1) joins bus 2 to itself."),
       "  line 8, item 3 (j of link 1): \"2\""},
      {"zero impedance", Header + Buses + "T1 1 2 0 0 0.02\r\nT2 2 3 0.02 0.2 0\r\n",
       Fatal("Link 1 (T1) has zero impedance."),
       "  line 8, item 5 (X of link 1): \"0\""},
      {"zero impedance, negative zeros", Header + Buses + "T1 1 2 -0 -0.0 0\r\nT2 2 3 0.02 0.2 0\r\n",
       Fatal("Link 1 (T1) has zero impedance."),
       "  line 8, item 5 (X of link 1): \"-0.0\""},
      {"the stored name", Header + Buses + "Twenty_one_characters 1 2 0 0 0\r\nT2 2 3 0.02 0.2 0\r\n",
       Fatal("Link 1 (Twenty_one_character) has zero impedance."),
       "  line 8, item 5 (X of link 1): \"0\""},
      {"file ends in the link rows", Header + Buses + "T1 1 2 0.01 0.1 0.02\r\n",
       Fatal("Link 2 () joins bus 0, which is not one of buses 1 to 3."),
       "  at the end of the file, item 2 (i of link 2)"},
      {"bus with no link", Header + Buses + "T1 1 2 0.01 0.1 0\r\nT2 2 1 0.02 0.2 0\r\n",
       Fatal("Bus 3 (B3) is not connected to the swing bus."),
       "  line 7, item 2 (name of bus 3): \"B3\""},
      {"lowest unconnected bus", "NBUS 4 N\r\nNLINK 1\r\nIsland\r\n4 1 0\r\n" + Buses +
       "L B4 0 0\r\nT1 2 3 0.1 0.1 0\r\n",
       Fatal("Bus 1 (B1) is not connected to the swing bus."),
       "  line 5, item 2 (name of bus 1): \"B1\""},
      {"no links at all", "NBUS 3 N\r\nNLINK 0\r\nTiny\r\n1 1.02 0\r\n" + Buses,
       Fatal("Bus 2 (B2) is not connected to the swing bus."),
       "  line 6, item 2 (name of bus 2): \"B2\""},
      {"decimal comma", Rows1And2 + "Tiny\r\n1 1,05 0\r\n" + Buses + Links, NumberError,
       "  line 4, item 2 (|V| of the swing bus): \"1,05\""},
      {"exponent 64", Rows1And2 + "Tiny\r\n1 1E64 0\r\n" + Buses + Links, NumberError,
       "  line 4, item 2 (|V| of the swing bus): \"1E64\""},
      {"tab in the first row", "NBUS\t3 N\r\nNLINK 2\r\n" + tail, NumberError,
       "  line 1, item 2 (number of buses): \"N\""},
      {"a lone sign", Header + "L B1 + 0\r\n", NumberError,
       "  line 5, item 3 (P of bus 1): \"+\""},
      {"bus row with one number", Header + "L B1 0\r\nG B2 0.3 1.01\r\n", NumberError,
       "  line 6, item 4 (Q of bus 1): \"G\""},
      {"number error in a trailing section",
       Header + Buses + Links + "2\r\n1 a\r\nx b\r\n", NumberError,
       "  line 12, item 1 (number in section 1): \"x\""},
      {"number error in section 4",
       Header + Buses + Links + "0\r\n0\r\n0\r\n1\r\n5 1.2.3\r\n", NumberError,
       "  line 14, item 2 (second number in section 4): \"1.2.3\""},
  };
  for (const ErrorCase& c : cases) {
    const auto r = ReadCase(c.text);
    // ASSERT ends the whole test here, which keeps the lines below from reading an empty stop. The
    // cases after a failed one then do not run.
    ASSERT_TRUE(r->Stopped()) << c.what;
    // Everything shown has to match: console error output written before the stop, such as a
    // warning, would come first in Shown() and fail the case.
    EXPECT_EQ(r->Shown(), c.shown + c.where + "\n") << c.what;
    EXPECT_EQ(r->stop->ExitCode(), ExitFailure) << c.what;
  }
}

// Swing bus 4 touches only the last link. Going over the links in row order, a first pass reaches
// bus 3 through C, a second bus 2 through B and a third bus 1 through A, so a search that made one
// pass would call this network unconnected.
TEST(ReadNetworkErrors, ConnectedThroughAChainInAnyOrder) {
  // The chain reaches bus 1 only through links listed after the ones that use it.
  const std::string text = "NBUS 4 N\r\nNLINK 3\r\nChain\r\n4 1 0\r\n" + Buses +
                           "L B4 0 0\r\nA 1 2 0.1 0.1 0\r\nB 2 3 0.1 0.1 0\r\nC 3 4 0.1 0.1 0\r\n";
  const auto r = ReadCase(text);
  EXPECT_FALSE(r->Stopped()) << r->Shown();
}

// The only bus is the swing bus, so nothing is left to connect and a link count of 0 passes. With
// three buses the same count stops the run at bus 2, as the "no links at all" case shows.
TEST(ReadNetworkErrors, OneBusNeedsNoLink) {
  // The text ends right after the bus row: the sections that may follow the links can be left out
  // here too.
  const auto r = ReadCase("NBUS 1 N\r\nNLINK 0\r\nAlone\r\n1 1 0\r\nL B1 0 0\r\n");
  EXPECT_FALSE(r->Stopped()) << r->Shown();
  EXPECT_EQ(r->net->NBus, 1);
  EXPECT_EQ(r->net->NLink, 0);
}

}  // namespace
}  // namespace tevo
