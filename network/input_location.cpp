/*
 * Builds the text that points a message at an input item: LocationLine joins PlaceText's file and
 * line with the item's number, name and quoted bytes, which VisibleText escapes.
 */
#include "network/input_location.h"

#include <cstdio>

namespace tevo {

std::string NameText(const ItemName& name) {
  std::string text(name.text);
  if (name.number != 0) text.append(" ").append(std::to_string(name.number));
  return text;
}

std::string VisibleText(std::string_view bytes, std::size_t limit) {
  std::string text;
  // The limit counts input bytes, not output: 40 control bytes become 160 characters.
  for (const char c : bytes.substr(0, limit)) {
    // Unsigned, so that byte 0xe9 prints as \xe9 and is not sign-extended to eight hex digits.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      text.push_back(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text.append(escaped);
    }
  }
  return text;
}

std::string PlaceText(std::string_view file, int line) {
  // Passing the full size keeps a long file name from being cut at MaxQuotedText.
  std::string text = VisibleText(file, file.size());
  if (!text.empty()) text.push_back(' ');
  if (line == 0) return text + "at the end of the file";
  return text + "line " + std::to_string(line);
}

std::string LocationLine(std::string_view file, int line, const ItemSpot& spot,
                         std::string_view text) {
  std::string where = "  " + PlaceText(file, line);
  where.append(", item ").append(std::to_string(spot.item));
  if (!spot.name.text.empty()) where.append(" (").append(NameText(spot.name)).append(")");
  if (!spot.atEnd) where.append(": \"").append(VisibleText(text)).append("\"");
  return where;
}

}  // namespace tevo
