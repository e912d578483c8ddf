// ReadNetwork on accepted inputs: the sample case, the solution order, the
// accepted oddities of the table format and the reference cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "network/read_case.h"
#include "support/bits.h"
#include "support/json.h"
#include "support/run_tevo.h"

namespace tevo {
namespace {

using testing::ReadCase;
using testing::SampleText;
using testing::SameBits;

// Changes every occurrence and returns the text as it was when from does not occur, so a pattern
// must match the spacing exactly. An empty from is found at each position, and the loop would not
// end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that itself contains from is not
  // replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The tables count from 1, so entry 0 is skipped: the first element of the result is the bus at
// position 1, and positions beyond NBus are left out.
std::vector<int> Order(const Network& net) {
  return std::vector<int>(net.BusOrder.begin() + 1, net.BusOrder.begin() + 1 + net.NBus);
}

// Every table that the reader writes, compared to the bit.
void ExpectSameTables(const Network& a, const Network& b) {
  // The loops below index both networks by the counts of a, so unequal counts must end the
  // comparison. ASSERT returns from this helper only; the calling test goes on.
  ASSERT_EQ(a.NBus, b.NBus);
  ASSERT_EQ(a.NLink, b.NLink);
  EXPECT_EQ(a.ReviewFlag, b.ReviewFlag);
  EXPECT_EQ(a.ProblemName, b.ProblemName);
  EXPECT_EQ(a.SwingBus, b.SwingBus);
  EXPECT_TRUE(SameBits(a.SwingAngle, b.SwingAngle));
  EXPECT_EQ(a.NumGen, b.NumGen);
  EXPECT_EQ(Order(a), Order(b));
  for (int k = 1; k <= a.NBus; ++k) {
    EXPECT_EQ(a.BusName[k], b.BusName[k]) << k;
    EXPECT_TRUE(SameBits(a.Sspec[k], b.Sspec[k])) << k;
    EXPECT_TRUE(SameBits(a.V[k], b.V[k])) << k;
    EXPECT_TRUE(SameBits(a.Vmag[k], b.Vmag[k])) << k;
    for (int c = 1; c <= a.NBus; ++c) EXPECT_TRUE(SameBits(a.Ybus(k, c), b.Ybus(k, c))) << k << c;
  }
  for (int l = 1; l <= a.NLink; ++l) {
    EXPECT_EQ(a.LinkName[l], b.LinkName[l]) << l;
    EXPECT_EQ(a.LinkFrom[l], b.LinkFrom[l]) << l;
    EXPECT_EQ(a.LinkTo[l], b.LinkTo[l]) << l;
    EXPECT_TRUE(SameBits(a.LinkR[l], b.LinkR[l])) << l;
    EXPECT_TRUE(SameBits(a.LinkX[l], b.LinkX[l])) << l;
    EXPECT_TRUE(SameBits(a.LinkB[l], b.LinkB[l])) << l;
  }
}

// A small case: bus 1 swing, bus 2 generator, bus 3 load.
const std::string Tiny =
    "NBUS 3 N\r\n"
    "NLINK 2\r\n"
    "Tiny\r\n"
    "1 1.02 0\r\n"
    "L B1 0 0\r\n"
    "G B2 0.3 1.01\r\n"
    "L B3 -0.5 -0.2\r\n"
    "T1 1 2 0.01 0.1 0.02\r\n"
    "T2 2 3 0.02 0.2 0\r\n";

// The values are compared exactly, without a tolerance, because a number reads as the nearest
// double, the same one that the literal stands for.
TEST(ReadNetwork, SampleCase) {
  const auto r = ReadCase(SampleText());
  ASSERT_FALSE(r->Stopped()) << r->Shown();
  const Network& net = *r->net;
  EXPECT_EQ(net.NBus, 6);
  EXPECT_EQ(net.NLink, 11);
  EXPECT_FALSE(net.ReviewFlag);
  EXPECT_EQ(net.ProblemName, "Sample");
  EXPECT_EQ(net.SwingBus, 1);
  EXPECT_EQ(net.SwingAngle, 0.0);
  EXPECT_EQ(net.NumGen, 2);
  EXPECT_EQ(Order(net), (std::vector<int>{1, 2, 3, 4, 5, 6}));

  EXPECT_EQ(net.V[1].re, 1.05);
  EXPECT_EQ(net.V[1].im, 0.0);
  EXPECT_EQ(net.Vmag[1], 1.05);
  EXPECT_EQ(net.Sspec[1].re, 1.0793);
  EXPECT_EQ(net.Sspec[1].im, 0.12628);
  // For a generator the second number is |V|, so it goes to V and the Q part of Sspec stays 0.
  // Vmag does not take it: the loop over all six buses expects 1.0 there for buses 2 and 3.
  EXPECT_EQ(net.Sspec[2].re, 0.5);
  EXPECT_EQ(net.Sspec[2].im, 0.0);
  EXPECT_EQ(net.V[2].re, 1.0528);
  EXPECT_EQ(net.Sspec[3].re, 0.6);
  EXPECT_EQ(net.V[3].re, 1.0733);
  for (int k = 4; k <= 6; ++k) {
    EXPECT_EQ(net.Sspec[k].re, -0.7);
    EXPECT_EQ(net.Sspec[k].im, -0.7);
    EXPECT_EQ(net.V[k].re, 1.0);
  }
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(net.BusName[k], "Bus_" + std::to_string(k));
    EXPECT_EQ(net.V[k].im, 0.0);
    EXPECT_EQ(net.Vang[k], 0.0);
    EXPECT_EQ(net.Ibus[k].re, 1.0);
    EXPECT_EQ(net.Ibus[k].im, 0.0);
    if (k != 1) {
      EXPECT_EQ(net.Vmag[k], 1.0);
    }
  }
  EXPECT_EQ(net.LinkName[11], "Link_11");
  EXPECT_EQ(net.LinkFrom[11], 5);
  EXPECT_EQ(net.LinkTo[11], 6);
  EXPECT_EQ(net.LinkR[11], 0.1);
  EXPECT_EQ(net.LinkX[11], 0.3);
  EXPECT_EQ(net.LinkB[11], 0.03);
  EXPECT_EQ(net.LinkFrom[7], 2);
  EXPECT_EQ(net.LinkTo[7], 6);
  EXPECT_EQ(net.LinkB[7], 0.025);
  // Flows and losses are results, not input: reading leaves them at zero.
  for (int l = 1; l <= 11; ++l) {
    EXPECT_EQ(net.LinkFlow[l].Sij.re, 0.0);
    EXPECT_EQ(net.LinkFlow[l].Sji.im, 0.0);
  }
  EXPECT_EQ(net.Losses.re, 0.0);
  EXPECT_EQ(net.Losses.im, 0.0);
  EXPECT_EQ(r->device.err, "");
}

TEST(ReadNetwork, ClearsTheScreenLast) {
  const auto r = ReadCase(SampleText(), /*terminal=*/true);
  ASSERT_FALSE(r->Stopped());
  const std::string clear = "\x1b[2J\x1b[H";
  // With a shorter output the unsigned difference below would wrap, and substr would throw instead
  // of the check failing.
  ASSERT_GE(r->device.out.size(), clear.size());
  EXPECT_EQ(r->device.out.substr(r->device.out.size() - clear.size()), clear);
}

TEST(ReadNetwork, LineFeedAloneOrCarriageReturnAloneReadLikeCrLf) {
  const auto crlf = ReadCase(SampleText());
  const auto lf = ReadCase(Replace(SampleText(), "\r\n", "\n"));
  const auto cr = ReadCase(Replace(SampleText(), "\r\n", "\r"));
  ASSERT_FALSE(lf->Stopped()) << lf->Shown();
  ASSERT_FALSE(cr->Stopped()) << cr->Shown();
  ExpectSameTables(*crlf->net, *lf->net);
  ExpectSameTables(*crlf->net, *cr->net);
}

TEST(ReadNetwork, GeneratorsMoveForwardInRowOrder) {
  // Swing bus 1, generators 3 and 5: bus 3 to position 2 (bus 2 to 3), then
  // bus 5 to position 3 (bus 2 to 5).
  std::string text = SampleText();
  text = Replace(text, "G Bus_2          0.5   1.0528", "L Bus_2          0.5   0.25");
  text = Replace(text, "L Bus_5         -0.7    -0.7", "G Bus_5          0.4    1.02");
  const auto r = ReadCase(text);
  ASSERT_FALSE(r->Stopped()) << r->Shown();
  // Each generator trades places with the bus at the next free position: 1 2 3 4 5 6 becomes 1 3 2
  // 4 5 6 for bus 3, then 1 3 5 4 2 6 for bus 5. Shifting the buses along instead would give 1 3 5
  // 2 4 6.
  EXPECT_EQ(Order(*r->net), (std::vector<int>{1, 3, 5, 4, 2, 6}));
  EXPECT_EQ(r->net->NumGen, 2);
  EXPECT_EQ(r->net->Sspec[2].im, 0.25);
  EXPECT_EQ(r->net->V[5].re, 1.02);
  EXPECT_EQ(r->net->Sspec[5].im, 0.0);
}

TEST(ReadNetwork, SwingBusRowIsALoadRowWhateverItsType) {
  // Swing bus 3 typed G; generators 1 and 5.
  const std::string text =
      "NBUS 6 N\r\nNLINK 5\r\nSwing3\r\n3 1.04 30\r\n"
      "G B1 0.2 1.01\r\nL B2 -0.1 -0.05\r\nG B3 0.9 0.4\r\nL B4 -0.3 -0.1\r\n"
      "G B5 0.1 0.99\r\nL B6 -0.2 -0.1\r\n"
      "A 1 2 0.1 0.2 0\r\nB 2 3 0.1 0.2 0\r\nC 3 4 0.1 0.2 0\r\nD 4 5 0.1 0.2 0\r\n"
      "E 5 6 0.1 0.2 0\r\n";
  const auto r = ReadCase(text);
  ASSERT_FALSE(r->Stopped()) << r->Shown();
  const Network& net = *r->net;
  // The swing bus trades with position 1 first, giving 3 2 1 4 5 6. Generator 1 then takes
  // position 2, giving 3 1 2 4 5 6, and generator 5 position 3, giving 3 1 5 4 2 6.
  EXPECT_EQ(Order(net), (std::vector<int>{3, 1, 5, 4, 2, 6}));
  // Bus 3 is typed G but not counted, and its 0.4 is read as Q, not as |V|.
  EXPECT_EQ(net.NumGen, 2);
  EXPECT_EQ(net.SwingBus, 3);
  // The angle stays here as written in the swing row; Vang of the bus is still 0 after reading.
  EXPECT_EQ(net.SwingAngle, 30.0);
  EXPECT_EQ(net.V[3].re, 1.04);  // from the swing row, not the bus row
  EXPECT_EQ(net.Vmag[3], 1.04);
  EXPECT_EQ(net.Sspec[3].re, 0.9);
  EXPECT_EQ(net.Sspec[3].im, 0.4);
  EXPECT_EQ(net.Vang[3], 0.0);
}

// The keyword only has to begin with NBUS, in either case. ReviewFlag is false when the third word
// begins with n or N, and true for another word or for none at all.
TEST(ReadNetwork, FirstRowForms) {
  struct Case {
    const char* row;
    bool review;
  };
  const Case cases[] = {
      {"NBUS 3 N", false}, {"nbus 3 y", true},   {"NBUSES 3 N", false}, {"NBUS 3", true},
      {"NBUS 3 no", false}, {"NBUS 3 n", false}, {"Nbus 3 Yes", true},  {"NBUS 3 X", true},
  };
  for (const Case& c : cases) {
    const std::string text = Replace(Tiny, "NBUS 3 N", c.row);
    const auto r = ReadCase(text);
    ASSERT_FALSE(r->Stopped()) << c.row << ": " << r->Shown();
    EXPECT_EQ(r->net->ReviewFlag, c.review) << c.row;
    EXPECT_EQ(r->net->NBus, 3) << c.row;
  }
}

// Rounding halves to even would give 2 buses, swing bus 0 and link end 2 here, where 3, 1 and 3
// are expected. 1.4999 lies below the half and becomes 1.
TEST(ReadNetwork, CountsAndBusNumbersRoundHalvesAwayFromZero) {
  std::string text = Replace(Tiny, "NBUS 3 N", "NBUS 2.5 N");
  text = Replace(text, "NLINK 2", "NLINK 1.5");
  text = Replace(text, "1 1.02 0", "0.5 1.02 0");
  text = Replace(text, "T1 1 2", "T1 1.4999 2.5");
  const auto r = ReadCase(text);
  ASSERT_FALSE(r->Stopped()) << r->Shown();
  EXPECT_EQ(r->net->NBus, 3);
  EXPECT_EQ(r->net->NLink, 2);
  EXPECT_EQ(r->net->SwingBus, 1);
  EXPECT_EQ(r->net->LinkFrom[1], 1);
  EXPECT_EQ(r->net->LinkTo[1], 3);
}

// Bus and link names are cut to 20 characters. The problem name is the first word of its row and
// the rest is dropped; otherwise the 14 would be read as the swing bus.
TEST(ReadNetwork, NamesAndTypes) {
  std::string text = Replace(Tiny, "Tiny", "IEEE 14 bus");
  text = Replace(text, "L B3", "L Bus_with_a_long_name_25");
  text = Replace(text, "T2 2 3", "A_link_name_over_twenty 2 3");
  text = Replace(text, "G B2 0.3 1.01", "g B2 0.3 0.15");
  const auto r = ReadCase(text);
  ASSERT_FALSE(r->Stopped()) << r->Shown();
  const Network& net = *r->net;
  EXPECT_EQ(net.ProblemName, "IEEE");
  EXPECT_EQ(net.BusName[3], "Bus_with_a_long_name");
  EXPECT_EQ(net.LinkName[2], "A_link_name_over_twe");
  // A lower-case g is a load bus: its second number is Q.
  EXPECT_EQ(net.NumGen, 0);
  EXPECT_EQ(net.Sspec[2].im, 0.15);
  EXPECT_EQ(net.V[2].re, 1.0);
}

TEST(ReadNetwork, HowTheFileMayEnd) {
  const std::string noLineEnd = Tiny.substr(0, Tiny.size() - 2);
  // Up to four sections may follow the links, each a count and that many rows. A count of zero or
  // less has no rows, so after -5 the 3 already opens the second section. With a count of 1E40 and
  // one row behind it, the end of the file ends the section without an error. The numbers 999 and
  // -4 pass although the network has three buses.
  const std::string texts[] = {
      Tiny,                                      // right after the link rows
      noLineEnd,                                 // last row without a line end
      Tiny + "\x1a" "garbage 1,05 x",            // Ctrl-Z ends the file
      noLineEnd + "\x1a",
      Tiny + "0\r\n0\r\n0\r\n0\r\n",             // four empty sections
      Tiny + "2\r\n1 a\r\n2 b\r\n1\r\n7 c\r\n2\r\n999 5\r\n-4 6\r\n1\r\n3 0.5\r\n",
      Tiny + "-5\r\n3\r\n1 a\r\n2 b\r\n3 c\r\n0\r\n1E40\r\n1 2\r\n",  // huge count, file ends
      Tiny + "1E60",
  };
  for (const std::string& text : texts) {
    const auto r = ReadCase(text);
    EXPECT_FALSE(r->Stopped()) << text << r->Shown();
    EXPECT_EQ(r->net->LinkTo[2], 3);
  }
}

// The reference cases: counts, swing bus, bus types and link ends as their
// independent solutions list them.
TEST(ReadNetwork, ReferenceCases) {
  const auto cases = testing::ReferenceCases();
  // An empty list would let the test pass without checking anything.
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = ReadCase(testing::ReadFile(c.input));
    ASSERT_FALSE(r->Stopped()) << r->Shown();
    const Network& net = *r->net;
    const nlohmann::json ref = testing::ReadJson(c.solution);
    EXPECT_EQ(net.NBus, ref.at("nbus").get<int>());
    EXPECT_EQ(net.NLink, ref.at("nlink").get<int>());
    EXPECT_EQ(net.SwingBus, ref.at("swing").get<int>());
    const nlohmann::json& buses = ref.at("buses");
    ASSERT_EQ(buses.size(), static_cast<std::size_t>(net.NBus));
    // One element more than there are buses, so that bus numbers from 1 index it directly; element
    // 0 stays unused.
    std::vector<bool> generator(static_cast<std::size_t>(net.NBus) + 1, false);
    // Position 1 holds the swing bus and the generators follow it, so two generators are at
    // positions 2 and 3.
    for (int p = 2; p <= net.NumGen + 1; ++p) generator[static_cast<std::size_t>(net.BusOrder[p])] = true;
    for (int k = 1; k <= net.NBus; ++k) {
      const std::string type = (k == net.SwingBus) ? "S" : (generator[static_cast<std::size_t>(k)] ? "G" : "L");
      // The lists of the solution count from 0, so bus k is entry k - 1.
      EXPECT_EQ(type, buses[static_cast<std::size_t>(k - 1)].at("type").get<std::string>()) << "bus " << k;
    }
    const nlohmann::json& links = ref.at("links");
    ASSERT_EQ(links.size(), static_cast<std::size_t>(net.NLink));
    for (int l = 1; l <= net.NLink; ++l) {
      const nlohmann::json& link = links[static_cast<std::size_t>(l - 1)];
      EXPECT_EQ(net.LinkFrom[l], link.at("i").get<int>()) << "link " << l;
      EXPECT_EQ(net.LinkTo[l], link.at("j").get<int>()) << "link " << l;
    }
  }
}

}  // namespace
}  // namespace tevo
