// The Common Data Format reader on edits of ieee14cdf.txt: a byte-order
// mark is passed over; a title card shifted from its columns and a number
// too long for its bus-number field are refused, naming the card; base kV
// and the three MVA ratings are read from their columns, and what the
// format does not give keeps its stated default.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "casefile/cdf_reader.h"
#include "refusal.h"
#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

using casefile::ReadCommonDataCase;
using casefile::SourceCase;

std::string Ieee14() {
  return ReadFile(std::filesystem::path(TEVO_TEST_DATA) / "import" / "ieee14cdf.txt");
}

// text with its first `from` replaced by `to`.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "no \"" << from << "\"";
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(CommonData, AByteOrderMarkIsPassedOver) {
  const SourceCase plain = ReadCommonDataCase(Ieee14(), "b14.txt");
  const SourceCase marked = ReadCommonDataCase("\xEF\xBB\xBF" + Ieee14(), "b14.txt");
  EXPECT_EQ(marked.baseMva, 100);
  ASSERT_EQ(marked.buses.size(), plain.buses.size());
  ASSERT_EQ(marked.branches.size(), plain.branches.size());
  for (std::size_t k = 0; k < plain.buses.size(); ++k) {
    EXPECT_EQ(marked.buses[k].number, plain.buses[k].number);
    EXPECT_EQ(marked.buses[k].line, plain.buses[k].line);
    EXPECT_EQ(marked.buses[k].pd, plain.buses[k].pd);
  }
  for (std::size_t k = 0; k < plain.branches.size(); ++k) {
    EXPECT_EQ(marked.branches[k].x, plain.branches[k].x);
  }
}

struct Misaligned {
  const char* name;
  std::string text;
  const char* message;  // after "b14.txt"
};

void PrintTo(const Misaligned& m, std::ostream* os) { *os << m.name; }

const Misaligned MisalignedCards[] = {
    // The title's base moved right, to columns 36-40: read in 32-37 it was 10.
    {"TitleAfterThreeBlanks", "   " + Ieee14(),
     ":1: the number in columns 32-37 (MVA base) of the title card, \"    10\", runs on into column "
     "38, which holds \"0\"; the card is shifted from its columns."},
    {"TitleAfterOneBlank", " " + Ieee14(),
     ":1: the number in columns 32-37 (MVA base) of the title card, \"  100.\", runs on into column "
     "38, which holds \"0\"; the card is shifted from its columns."},
    {"TitleRunningInFromTheLeft", Edited(Ieee14(), "FIXTURE     100.0 ", "FIXTURE   1100.00 "),
     ":1: the number in columns 32-37 (MVA base) of the title card, \"100.00\", runs on into column "
     "31, which holds \"1\"; the card is shifted from its columns."},
    // Five-digit bus numbers: each would read as bus 1000.
    {"BusTenThousandAndOne", Edited(Ieee14(), "   1 Bus 1     HV", "10001Bus 1     HV"),
     ":3: column 5 of the bus card holds the digit \"1\", where the layout keeps a blank after the bus "
     "number (columns 1-4): the number is longer than its field."},
    {"BusTenThousandAndTwo", Edited(Ieee14(), "   2 Bus 2     HV", "10002Bus 2     HV"),
     ":4: column 5 of the bus card holds the digit \"2\", where the layout keeps a blank after the bus "
     "number (columns 1-4): the number is longer than its field."},
    {"TapBusOfFiveDigits", Edited(Ieee14(), "   1    2  1 1", "10001    2  1 1"),
     ":19: column 5 of the branch card holds the digit \"1\", where the layout keeps a blank after the "
     "tap bus number (columns 1-4): the number is longer than its field."},
    {"ZBusOfFiveDigits", Edited(Ieee14(), "   1    2  1 1", "   1 10002 1 1"),
     ":19: column 10 of the branch card holds the digit \"2\", where the layout keeps a blank after "
     "the Z bus number (columns 6-9): the number is longer than its field."},
};

class MisalignedCard : public ::testing::TestWithParam<Misaligned> {};

TEST_P(MisalignedCard, IsRefusedNamingTheCard) {
  const Misaligned& m = GetParam();
  EXPECT_EQ(RefusalOf([&] { ReadCommonDataCase(m.text, "b14.txt"); }), std::string("b14.txt") + m.message);
}

INSTANTIATE_TEST_SUITE_P(Casefile, MisalignedCard, ::testing::ValuesIn(MisalignedCards),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommonData, BaseKvAndRatingsFromTheirColumns) {
  // Bus 1's base kV in columns 77-83; branch 1's ratings left-justified in
  // 51-55, 57-61 and 63-67, as the layout writes them.
  std::string text = Edited(Ieee14(), "   232.4   -16.9     0.0   1.06", "   232.4   -16.9   138.0   1.06");
  text = Edited(text, "   0.05917    0.0528    0     0     0", "   0.05917    0.0528120   130.5 140  ");
  const SourceCase c = ReadCommonDataCase(text, "b14.txt");
  EXPECT_EQ(c.buses[0].baseKv, 138.0);
  EXPECT_EQ(c.buses[1].baseKv, 0.0);
  EXPECT_EQ(c.branches[0].rateA, 120.0);
  EXPECT_EQ(c.branches[0].rateB, 130.5);
  EXPECT_EQ(c.branches[0].rateC, 140.0);
  EXPECT_EQ(c.branches[1].rateA, 0.0);
  // The impedances beside them are as before.
  EXPECT_EQ(c.branches[0].x, 0.05917);
  EXPECT_EQ(c.branches[0].b, 0.0528);
  // The format gives no voltage limits and no active limits or machine base.
  for (const casefile::SourceBus& b : c.buses) {
    EXPECT_EQ(b.vmax, 1.06);
    EXPECT_EQ(b.vmin, 0.94);
  }
  ASSERT_EQ(c.generators.size(), 5U);
  for (const casefile::SourceGenerator& g : c.generators) {
    EXPECT_EQ(g.pmax, 0.0);
    EXPECT_EQ(g.pmin, 0.0);
    EXPECT_EQ(g.mbase, 0.0);
  }
}

TEST(CommonData, ARatingOutOfItsColumnsIsRefused) {
  const std::string text = Edited(Ieee14(), "   0.05917    0.0528    0     0", "   0.05917    0.0528    0   1 0");
  EXPECT_EQ(RefusalOf([&] { ReadCommonDataCase(text, "b14.txt"); }),
            "b14.txt:19: columns 57-61 (MVA rating 2) of the branch card hold \"  1 0\", not a number.");
}

}  // namespace
}  // namespace tevo::testing
