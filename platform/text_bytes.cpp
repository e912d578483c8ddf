#include "platform/text_bytes.h"

namespace tevo {

namespace {

bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The length of the UTF-8 character at the start of text, 0 if none starts
// there.
std::size_t CharacterLength(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  std::size_t n = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  if (lead >= 0xE0 && lead <= 0xEF) n = 3;
  if (lead >= 0xF0 && lead <= 0xF4) n = 4;
  if (n == 0 || text.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (!IsContinuation(at(i))) return 0;
  }
  return n;
}

// True when text is a sequence of whole UTF-8 characters (ASCII included).
bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = CharacterLength(text);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

}  // namespace

std::string_view CutOnCharacter(std::string_view text, std::size_t n) {
  if (text.size() <= n) return text;
  if (!IsValidUtf8(text)) return text.substr(0, n);
  while (n > 0 && IsContinuation(static_cast<unsigned char>(text[n]))) --n;
  return text.substr(0, n);
}

std::size_t ShownAsIs(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
      // A continuation byte of a whole character is part of it, not a C1
      // control; a character from U+0080 to U+009F is one.
      return i;
    }
    if (c >= 0xC2) {
      const std::size_t n = CharacterLength(text.substr(i));
      if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return i;
      i += n == 0 ? 1 : n;  // a byte outside UTF-8 is printable in an 8-bit set
      continue;
    }
    ++i;
  }
  return i;
}

void ShownEscaped(unsigned char byte, char (&out)[4]) {
  static constexpr char Hex[] = "0123456789abcdef";
  out[0] = '\\';
  out[1] = 'x';
  out[2] = Hex[byte >> 4];
  out[3] = Hex[byte & 0xF];
}

std::string WithControlBytesShown(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const std::size_t n = ShownAsIs(text);
    shown.append(text.substr(0, n));
    text.remove_prefix(n);
    if (text.empty()) break;
    char escaped[4];
    ShownEscaped(static_cast<unsigned char>(text[0]), escaped);
    shown.append(escaped, sizeof escaped);
    text.remove_prefix(1);
  }
  return shown;
}

std::string LinesWithControlBytesShown(std::string_view text) {
  std::string shown;
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
    shown.append(WithControlBytesShown(text.substr(0, end))).push_back('\n');
    text.remove_prefix(end + 1);
  }
  return shown.append(WithControlBytesShown(text));
}

}  // namespace tevo
