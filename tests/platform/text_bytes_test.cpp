// Names as a terminal takes them: the cut that keeps UTF-8 characters whole
// and the visible form of the bytes that would control the terminal.
#include "platform/text_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace tevo {
namespace {

TEST(CutOnCharacter, KeepsWholeCharactersOfValidUtf8) {
  const struct {
    const char* what;
    std::string text;
    std::size_t n;
    std::string cut;
  } cases[] = {
      {"short enough", "Bus_1", 20, "Bus_1"},
      {"ASCII", std::string(25, 'a'), 20, std::string(20, 'a')},
      {"two bytes across the cut", std::string(19, 'a') + "\xc3\xa9z", 20, std::string(19, 'a')},
      {"two bytes before the cut", std::string(18, 'a') + "\xc3\xa9z", 20,
       std::string(18, 'a') + "\xc3\xa9"},
      {"four bytes across the cut", std::string(18, 'a') + "\xf0\x9f\x98\x80", 20,
       std::string(18, 'a')},
      {"not UTF-8: bytes", std::string(19, 'a') + "\xc3\xff", 20, std::string(19, 'a') + "\xc3"},
  };
  for (const auto& c : cases) EXPECT_EQ(CutOnCharacter(c.text, c.n), c.cut) << c.what;
}

TEST(WithControlBytesShown, WritesEveryControlByteAsHex) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"Bus_1", "Bus_1"},
      {"B\x1b]0;T\x07", "B\\x1b]0;T\\x07"},
      {"x\x1b[2J\x7f", "x\\x1b[2J\\x7f"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},         // a whole character is shown as it is
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},      // U+009B is a C1 control
      {"a\x9b" "b", "a\\x9bb"},               // so is the raw byte
      {"\xb5", "\xb5"},                       // a byte of an 8-bit set
  };
  for (const auto& c : cases) EXPECT_EQ(WithControlBytesShown(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace tevo
