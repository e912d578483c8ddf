/*
 * Builds messages of limited length, ends a run by throwing RunStop, and reports failed input or
 * output on the console. When a message is too long its variable part is shortened, so that the
 * fixed words and the error code after it survive.
 */
#include "console/console_routines.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/run_stop.h"

namespace tevo {

namespace {

std::string FatalText(std::string_view text) {
  std::string message = "Fatal Error: ";
  message.append(text.substr(0, MaxMessageLength));
  return message;
}

}  // namespace

void FatalError(std::string_view text) { throw RunStop(FatalText(text)); }

// The location is added after the cut, so a long text cannot push it out.
void FatalError(std::string_view text, std::string_view location) {
  std::string message = FatalText(text);
  message.append("\n").append(location);
  throw RunStop(message);
}

std::string TextWithName(std::string_view before, std::string_view name, std::string_view after,
                         std::size_t room) {
  const std::size_t fixed = before.size() + after.size() + room;
  // The sizes are unsigned, so a plain subtraction would wrap to a huge count once the fixed parts
  // fill the limit; the name is then dropped whole.
  const std::size_t keep = fixed >= MaxMessageLength ? 0 : MaxMessageLength - fixed;
  std::string text(before);
  text.append(name.substr(0, keep)).append(after);
  return text;
}

std::string IoErrorText(int code, std::string_view before, std::string_view name,
                        std::string_view after) {
  char digits[16];
  // Padded to at least three places: code 5 becomes two blanks and "5", so with the 13 characters
  // of the marker 16 are kept free.
  std::snprintf(digits, sizeof digits, "%3d", code);
  const std::string_view marker = "...IO Error #";
  std::string message = TextWithName(before, name, after, marker.size() + std::strlen(digits));
  message.append(marker).append(digits);
  return message;
}

void CheckIo(Console& console, int code, bool& ok, std::string_view before,
             std::string_view name, std::string_view after) {
  ok = true;
  if (code == 0) return;
  ok = false;
  console.WriteError(IoErrorText(code, before, name, after));
}

// The text is passed as the name because that is the part that gets cut to make room for the code.
void CheckIo(Console& console, int code, bool& ok, std::string_view text) {
  CheckIo(console, code, ok, "", text, "");
}

void WaitForKey(Console& console) {
  console.WriteLine("Press Any Key To Continue...");
  console.ReadKey();
}

// Both corners belong to the frame: x1 = 1 and x2 = 5 give three horizontals between them. The top
// and bottom rows are placed once and rely on WriteBox moving the cursor on; the sides are placed
// for each character.
void DrawFrame(Console& console, int x1, int y1, int x2, int y2) {
  console.GotoXY(x1, y1);
  console.WriteBox(BoxChar::UpperLeft);
  for (int x = x1 + 1; x <= x2 - 1; ++x) console.WriteBox(BoxChar::Horizontal);
  console.WriteBox(BoxChar::UpperRight);
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    console.GotoXY(x1, y);
    console.WriteBox(BoxChar::Vertical);
    console.GotoXY(x2, y);
    console.WriteBox(BoxChar::Vertical);
  }
  console.GotoXY(x1, y2);
  console.WriteBox(BoxChar::LowerLeft);
  for (int x = x1 + 1; x <= x2 - 1; ++x) console.WriteBox(BoxChar::Horizontal);
  console.WriteBox(BoxChar::LowerRight);
}

}  // namespace tevo
