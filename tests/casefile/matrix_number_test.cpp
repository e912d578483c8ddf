// The numbers of a case file's matrices: the forms the format writes, read
// to the nearest double, values beyond the doubles kept as what they round
// to, words that are not numbers refused, and the runs of plain numbers
// read in bulk.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/matrix_number.h"

namespace tevo::casefile {
namespace {

struct NumberCase {
  const char* word;
  std::optional<double> value;  // nullopt: not a number
};

TEST(MatrixNumber, ReadsTheFormsOfTheFormatAndRefusesTheRest) {
  const double inf = std::numeric_limits<double>::infinity();
  const NumberCase cases[] = {
      {"5", 5.0},          {"-1.25", -1.25},     {"+.5", 0.5},        {"5.", 5.0},
      {"1e3", 1000.0},     {"1E-3", 0.001},      {"2.5d2", 250.0},    {"-4D-1", -0.4},
      {"0.1", 0.1},        {"1e400", inf},       {"-1e400", -inf},    {"1e-400", 0.0},
      {"4.9e-324", 4.9e-324}, {"Inf", inf},      {"-inf", -inf},      {"1e", std::nullopt},
      {".", std::nullopt}, {"1.2.3", std::nullopt}, {"0x10", std::nullopt}, {"1e+", std::nullopt},
      {"--1", std::nullopt}, {"", std::nullopt}, {"1,5", std::nullopt}, {"infinity", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.word);
    const std::optional<double> read = MatrixNumber(c.word);
    ASSERT_EQ(read.has_value(), c.value.has_value());
    if (read) {
      EXPECT_EQ(*read, *c.value);
    }
  }
  EXPECT_FALSE(MatrixNumber(std::string_view()).has_value());  // a view of no bytes at all
  const std::optional<double> nan = MatrixNumber("NaN");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

// Every number the nearest double, bit for bit as the C library's strtod
// reads it: the edges of the short way (2^53, 10^22, 19 digits) and many
// generated numbers on both sides of them.
TEST(MatrixNumber, ReadsTheNearestDoubleAsStrtodDoes) {
  std::vector<std::string> words = {
      "9007199254740992",       "9007199254740993",    "-9007199254740993e-5", "1e22",
      "1e23",                   "1e-22",               "1e-23",                "9999999999999999999",
      "99999999999999999999",   "0.00000000000000000000012", "123456789012345678e-22",
      "4.35",                   "0.1e1",               "2.2250738585072011e-308", "1.7976931348623157e308",
      "8.98846567431158e307",   "-0",                  "0e999999999",          "1d22",
      "7.0000000000000001",     "1.016674",            "-21.761632",           "0.000781"};
  std::mt19937_64 random(20240607);
  const auto digits = [&](int most) {
    std::string d;
    for (int k = static_cast<int>(random() % (most + 1)); k > 0; --k) d += static_cast<char>('0' + random() % 10);
    return d;
  };
  for (int k = 0; k < 100000; ++k) {
    const int most = k % 2 == 0 ? 8 : 22;  // short, or around the 19 digits and 10^22
    std::string w = random() % 4 == 0 ? "-" : "";
    w += digits(most);
    if (random() % 2 == 0) w.append(".").append(digits(most));
    if (w.find_first_of("0123456789") == std::string::npos) w += "5";
    if (random() % 3 == 0) w += "eEdD"[random() % 4] + std::to_string(static_cast<int>(random() % 61) - 30);
    words.push_back(w);
  }
  for (const std::string& w : words) {
    std::string plain = w;
    for (char& c : plain) {
      if (c == 'd' || c == 'D') c = 'e';
    }
    const double expected = std::strtod(plain.c_str(), nullptr);
    const std::optional<double> read = MatrixNumber(w);
    ASSERT_TRUE(read.has_value()) << w;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(expected)) << w;
  }
}

// The run of plain numbers a matrix is made of: read up to the first thing
// that is not one, which is left for the lexer, each value MatrixNumber's.
TEST(ReadPlainNumbers, ReadsUpToTheFirstOtherThing) {
  const struct {
    const char* text;
    std::vector<double> values;
    std::size_t length;  // of the text read
  } cases[] = {
      {"1\t2.5 -3, +.5e1 ,6.;\n7", {1, 2.5, -3, 5, 6}, 19},
      {"1 2\n3", {1, 2}, 3},
      {"7]", {7}, 1},
      {"1 2 ...\n 3", {1, 2}, 3},
      {"1...", {}, 0},         // "1" and a continuation: the lexer's to split
      {"1e5x 2", {}, 0},       // a word that goes on
      {"1.5.3", {}, 0},
      {"4 1D3", {4, 1000}, 5},
      {"4 Inf", {4}, 1},       // Inf, NaN and long numbers are MatrixNumber's
      {"4 12345678901234567890", {4}, 1},
      {"4 1e23", {4}, 1},
      {"4'", {4}, 1},          // a transposing quote ends the word
      {"4 % comment", {4}, 1},
      {", ,", {}, 0},
      {"", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<double> values = {-1};  // appended to
    EXPECT_EQ(ReadPlainNumbers(c.text, values), c.length);
    ASSERT_EQ(values.size(), c.values.size() + 1);
    for (std::size_t k = 0; k < c.values.size(); ++k) EXPECT_EQ(values[k + 1], c.values[k]);
  }
}

}  // namespace
}  // namespace tevo::casefile
