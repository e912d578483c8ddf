// Words, numbers and line ends of the input text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/run_stop.h"
#include "network/reader.h"
#include "support/memory_device.h"

namespace tevo {
namespace {

using testing::MemoryDevice;

// The stop's message, with the location on its second line.
const std::string NumberError =
    "Error reading a number. Check input data file....IO Error #106\n";

struct NumberCase {
  const char* text;
  double value;
};

TEST(ReadNumber, AcceptedForms) {
  const NumberCase cases[] = {
      {"5", 5.0},          {"5.", 5.0},           {"5.25", 5.25},      {".25", 0.25},
      {".", 0.0},          {"+3", 3.0},           {"-2.5", -2.5},      {"-.5", -0.5},
      {"1E5", 1e5},        {"1e-3", 1e-3},        {"1E+2", 100.0},     {"2.5E0", 2.5},
      {"1E63", 1e63},      {"1E-63", 1e-63},      {"10E63", 1e64},     {"1E0000063", 1e63},
      {"2E$A", 2e10},      {"1e-$3F", 1e-63},     {"3E$0f", 3e15},     {"007", 7.0},
      {"0.1", 0.1},        {"-0", -0.0},          {"1.0528", 1.0528},  {"-0.7", -0.7},
  };
  for (const NumberCase& c : cases) {
    MemoryDevice device;
    Console console(device);
    InputText in(c.text);
    EXPECT_EQ(ReadNumber(in, console), c.value) << c.text;
    EXPECT_TRUE(in.AtEnd()) << c.text;
    EXPECT_EQ(device.err, "") << c.text;
  }
}

TEST(ReadNumber, NearestDoubleOfTheWrittenDigits) {
  // Scaling by powers of ten would change the last bit of some of these.
  const char* texts[] = {"0.12628",  "1.0793",     "9.109383E-31", "6.02214076E23",
                         "0.00281",  "123456789012345678901234567890",
                         "4.35E-14", "0.30000000000000004", "2.2250738585072014E-8"};
  for (const char* text : texts) {
    MemoryDevice device;
    Console console(device);
    InputText in(text);
    EXPECT_EQ(ReadNumber(in, console), std::strtod(text, nullptr)) << text;
  }
}

// Plain decimals of up to 16 digits in all, the form of case files, read as
// strtod reads them (the nearest double), the sign of a zero included; and
// the edges of the short form: 2^53 as digits, one above it, 22 decimals.
TEST(ReadNumber, PlainDecimalsAreTheNearestDouble) {
  std::mt19937_64 random(20261226);
  std::vector<std::string> texts = {"9007199254740992", "9007199254740993",  "-0.000",
                                    "0.9007199254740993", "1.0000000000000000000001",
                                    "0.0000000000000000000005", "12345678901234567890.5"};
  for (int i = 0; i < 20000; ++i) {
    std::string text = (i % 2 == 0) ? "-" : "";
    const int whole = static_cast<int>(random() % 9);
    const int fraction = static_cast<int>(random() % (17 - whole));
    for (int d = 0; d < whole + 1; ++d) text.push_back(static_cast<char>('0' + random() % 10));
    if (fraction > 0) text.push_back('.');
    for (int d = 0; d < fraction; ++d) text.push_back(static_cast<char>('0' + random() % 10));
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    MemoryDevice device;
    Console console(device);
    InputText in(text);
    const double value = ReadNumber(in, console);
    const double want = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(value, want) << text;
    ASSERT_EQ(std::signbit(value), std::signbit(want)) << text;
  }
}

TEST(ReadNumber, MalformedTextsAreErrorsWithCode106) {
  const char* texts[] = {"1,05", "+",    "-",      "E5",   "1E",     "1E64", "1E-64",
                         "1E$40", "1e$", "1e$G",   "1.2.3", "1e5.0", "0x10", "1d5",
                         "--1",  "5a",   "1E+-2",  "+-1",  "\xb5",   "1E 5x", "inf",
                         "nan",  "1_000", "e",     "$5"};
  for (const char* text : texts) {
    MemoryDevice device;
    Console console(device);
    InputText in(text);
    try {
      ReadNumber(in, console);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.ExitCode(), ExitFailure) << text;
      // The message, then where the number is (an unnamed item here).
      const std::string& message = stop.Message();
      ASSERT_EQ(message.substr(0, NumberError.size()), NumberError) << text;
      EXPECT_EQ(message.substr(NumberError.size()).rfind("  line 1, item 1: \"", 0), 0u)
          << message;
      EXPECT_EQ(device.err, "") << text;  // the driver shows the message
    }
  }
}

TEST(ReadNumber, BlanksAndLineEndsBeforeTheNumberAreSkipped) {
  MemoryDevice device;
  Console console(device);
  InputText in("\r\n\t  \x01\n7 8\r9");
  EXPECT_EQ(ReadNumber(in, console), 7.0);
  EXPECT_EQ(ReadNumber(in, console), 8.0);
  EXPECT_EQ(ReadNumber(in, console), 9.0);
  EXPECT_EQ(ReadNumber(in, console), 0.0);  // end of the file: zero, no error
  EXPECT_EQ(device.err, "");
}

TEST(ReadNumber, EndOfFileReadsZero) {
  const std::string texts[] = {"", "   ", "\r\n\r\n", std::string(" \x1a") + "12"};
  for (const std::string& text : texts) {
    MemoryDevice device;
    Console console(device);
    InputText in(text);
    EXPECT_EQ(ReadNumber(in, console), 0.0);
    EXPECT_EQ(device.err, "");
  }
}

TEST(ReadNumber, CtrlZEndsTheNumberAndTheFile) {
  MemoryDevice device;
  Console console(device);
  InputText in("12\x1a" "34");
  EXPECT_EQ(ReadNumber(in, console), 12.0);
  EXPECT_TRUE(in.AtEnd());
}

TEST(ReadNumber, OnlyTheFirst64CharactersAreConverted) {
  MemoryDevice device;
  Console console(device);
  // 64 characters that read as 0.000...1 (the 64th is the 1), then junk and
  // digits that are consumed but not converted.
  const std::string first64 = "0." + std::string(61, '0') + "1";
  ASSERT_EQ(first64.size(), 64u);
  InputText in(first64 + "x99 5");
  EXPECT_EQ(ReadNumber(in, console), 1e-62);
  EXPECT_EQ(ReadNumber(in, console), 5.0);  // the whole run was consumed
  // The cut is told, with where the number is.
  console.ShowWarnings();
  EXPECT_EQ(device.err, "Warning: a number of 67 characters is read from its first 64.\n"
                        "  line 1, item 1: \"" + first64.substr(0, 40) + "\"\n");

  // The exponent beyond the 64th character is cut off too.
  InputText cut(std::string(63, '1') + "E99");
  MemoryDevice device2;
  Console console2(device2);
  try {
    ReadNumber(cut, console2);  // "111...1E" is not a number
    ADD_FAILURE() << "accepted";
  } catch (const RunStop& stop) {
    // The location quotes the text as written, cut at 40 characters.
    EXPECT_EQ(stop.Message(), NumberError + "  line 1, item 1: \"" + std::string(40, '1') + "\"");
  }
}

TEST(ReadWord, OnlySpacesSeparateWords) {
  InputText in("  abc\tdef  ghi \r\nnext");
  EXPECT_EQ(ReadWord(in), "abc\tdef");
  EXPECT_EQ(ReadWord(in), "ghi");
  EXPECT_EQ(ReadWord(in), "");  // the line end is not consumed
  EXPECT_EQ(ReadWord(in), "");
  in.SkipLine();
  EXPECT_EQ(ReadWord(in), "next");
  EXPECT_EQ(ReadWord(in), "");
  EXPECT_TRUE(in.AtEnd());
}

TEST(ReadWord, FullWordLosesOneCharacter) {
  const std::string run = std::string(255, 'a') + "XYZ";
  InputText in(run + " tail");
  EXPECT_EQ(ReadWord(in), std::string(255, 'a'));
  EXPECT_EQ(ReadWord(in), "YZ");  // X is consumed and lost
  EXPECT_EQ(ReadWord(in), "tail");

  InputText exact(std::string(255, 'b') + " c");
  EXPECT_EQ(ReadWord(exact), std::string(255, 'b'));
  EXPECT_EQ(ReadWord(exact), "c");
}

TEST(ReadWord, StopsAtCtrlZ) {
  InputText in("ab\x1a" "cd ef");
  EXPECT_EQ(ReadWord(in), "ab");
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(ReadWord(in), "");
}

TEST(InputText, EachKindOfLineEndEndsOneLine) {
  // CR LF, CR alone and LF alone; LF CR is two line ends.
  InputText in("a\r\nb\rc\nd\n\re");
  const char* expected[] = {"a", "b", "c", "d", "", "e"};
  for (const char* word : expected) {
    EXPECT_EQ(ReadWord(in), word);
    in.SkipLine();
  }
  EXPECT_TRUE(in.AtEnd());
  in.SkipLine();  // harmless at the end
  EXPECT_TRUE(in.AtEnd());
}

TEST(InputText, SkipLineDiscardsTheRestOfTheLine) {
  InputText in("1 2 (remark)\r\n3");
  EXPECT_EQ(ReadWord(in), "1");
  in.SkipLine();
  EXPECT_EQ(ReadWord(in), "3");
  EXPECT_TRUE(in.AtLineEnd());
}

TEST(UpperCase, OnlyLettersAToZChange) {
  std::string s = "nbus Abc-xyz_09{}\t\xe9\xb5`";
  UpperCase(s);
  EXPECT_EQ(s, "NBUS ABC-XYZ_09{}\t\xe9\xb5`");
}

TEST(InputText, ItemsAreCountedPerRowAndLocatedByLineWhateverTheLineEnd) {
  MemoryDevice device;
  Console console(device);
  // Lines end with CR LF, CR, LF, LF CR (two line ends) and CR LF.
  InputText in("a b\r\nc\rd\ne 1\n\r\r\nf 2,5", "CASE1.PRN");
  struct Seen {
    int line;
    int item;
    const char* text;
  };
  const Seen expected[] = {{1, 1, "a"}, {1, 2, "b"}, {2, 1, "c"}, {3, 1, "d"}, {4, 1, "e"}};
  for (const Seen& e : expected) {
    ReadWord(in, {"word of row", e.line});
    const ItemSpot& spot = in.LastItem();
    EXPECT_EQ(in.LineOf(spot.begin), e.line) << e.text;
    EXPECT_EQ(spot.item, e.item) << e.text;
    EXPECT_EQ(in.Text(spot), e.text);
    if (e.item == 2 || e.line == 2 || e.line == 3) in.SkipLine();
  }
  // The number of row 4 is its second item; then two empty lines.
  EXPECT_EQ(ReadNumber(in, console, {"number"}), 1.0);
  EXPECT_EQ(in.LastItem().item, 2);
  in.SkipLine();
  in.SkipLine();
  in.SkipLine();
  EXPECT_EQ(ReadWord(in, {"name of bus", 7}), "f");
  try {
    ReadNumber(in, console, {"P of bus", 7});
    ADD_FAILURE() << "accepted";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.Message(), NumberError + "  CASE1.PRN line 7, item 2 (P of bus 7): \"2,5\"");
  }
  // A number that finds the end of the file is there, not on a line.
  ReadNumber(in, console, {"Q of bus", 7});
  EXPECT_TRUE(in.LastItem().atEnd);
  EXPECT_EQ(in.Locate(in.LastItem()), "  CASE1.PRN at the end of the file, item 3 (Q of bus 7)");
}

TEST(InputText, AWordAtALineEndIsEmptyOnItsLineAndCtrlZIsTheEnd) {
  InputText in("x\r\n\r\n y\x1a z", "A.PRN");
  in.SkipLine();
  EXPECT_EQ(ReadWord(in, {"name"}), "");
  EXPECT_EQ(in.Locate(in.LastItem()), "  A.PRN line 2, item 1 (name): \"\"");
  in.SkipLine();
  EXPECT_EQ(ReadWord(in, {"name"}), "y");
  EXPECT_EQ(in.Place(in.LastItem()), "A.PRN line 3");
  EXPECT_EQ(ReadWord(in, {"name"}), "");
  EXPECT_EQ(in.Place(in.LastItem()), "A.PRN at the end of the file");
}

TEST(VisibleText, ShowsBytesOutsidePrintableAsciiInHexAfterTheCut) {
  EXPECT_EQ(VisibleText("Bus_3"), "Bus_3");
  EXPECT_EQ(VisibleText("a\tb\x1b[2J\x7f\xc3\xa9\\\""), "a\\x09b\\x1b[2J\\x7f\\xc3\\xa9\\\"");
  EXPECT_EQ(VisibleText(std::string(45, 'x')), std::string(40, 'x'));
  EXPECT_EQ(VisibleText(std::string(39, 'x') + "\x01\x02"), std::string(39, 'x') + "\\x01");
  EXPECT_EQ(VisibleText("ab", 1), "a");
}

}  // namespace
}  // namespace tevo
