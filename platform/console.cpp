#include "platform/console.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "platform/text_bytes.h"

namespace tevo {

namespace {

std::string_view BoxGlyph(BoxChar c) {
  switch (c) {
    case BoxChar::Vertical: return "\u2502";
    case BoxChar::UpperRight: return "\u2510";
    case BoxChar::LowerLeft: return "\u2514";
    case BoxChar::Horizontal: return "\u2500";
    case BoxChar::LowerRight: return "\u2518";
    case BoxChar::UpperLeft: return "\u250C";
  }
  return "?";
}

}  // namespace

Console::Console(ConsoleDevice& device) : device_(device), terminal_(device.IsTerminal()) {}

void Console::Reset() {
  if (terminal_) {
    device_.Out("\x1b[0m\x1b[2J\x1b[H");
  } else {
    EndPlainLine();
  }
  x_ = 1;
  y_ = 1;
}

void Console::ClrScr() {
  if (terminal_) {
    device_.Out("\x1b[2J\x1b[H");
  } else {
    EndPlainLine();
  }
  x_ = 1;
  y_ = 1;
}

void Console::GotoXY(int x, int y) {
  if (x < 1 || x > ScreenColumns || y < 1 || y > ScreenRows) return;  // ignored, as on the screen
  if (terminal_) {
    char seq[24];
    std::snprintf(seq, sizeof seq, "\x1b[%d;%dH", y, x);
    device_.Out(seq);
  } else if (y == y_ && x < x_) {
    device_.Out("\r");
  } else if (y != y_ || x != x_) {
    EndPlainLine();
  }
  x_ = x;
  y_ = y;
}

void Console::Write(std::string_view text) {
  if (text.empty()) return;
  // Names come from the input as read: a byte that would control the
  // terminal is shown instead.
  if (ShownAsIs(text) != text.size()) {
    const std::string shown = WithControlBytesShown(text);
    WriteShown(shown);
  } else {
    WriteShown(text);
  }
}

void Console::WriteShown(std::string_view text) {
  plainLineHasText_ = true;
  // Each byte takes one cell. The text goes out in pieces that end where the
  // model wraps, so the terminal can be told about each wrap.
  while (!text.empty()) {
    const std::size_t room = static_cast<std::size_t>(ScreenColumns - x_ + 1);
    const std::size_t n = text.size() < room ? text.size() : room;
    device_.Out(text.substr(0, n));
    text.remove_prefix(n);
    x_ += static_cast<int>(n) - 1;
    Advance();
  }
}

void Console::WriteLn() {
  device_.Out("\n");
  plainLineHasText_ = false;
  NewLine();
}

void Console::WriteBox(BoxChar c) {
  if (terminal_) device_.Out(BoxGlyph(c));
  Advance();
}

void Console::Bell() { device_.Out("\a"); }

void Console::ReadKey() {
  device_.Flush();
  device_.ReadKey();
}

void Console::ReadLine() {
  device_.Flush();
  device_.ReadLine();
}

void Console::WriteError(std::string_view text) {
  const std::exception_ptr outputFailure = FlushBeforeMessage();
  WriteHeldWarnings();
  device_.Err("\a\n");
  WriteErrorText(text);
  device_.Err("\n");
  if (outputFailure) std::rethrow_exception(outputFailure);
}

void Console::WriteErrorLine(std::string_view text) {
  const std::exception_ptr outputFailure = FlushBeforeMessage();
  WriteErrorText(text);
  device_.Err("\n");
  if (outputFailure) std::rethrow_exception(outputFailure);
}

std::size_t Console::Warn(std::string text) {
  warnings_.push_back(std::move(text));
  return warningsShown_ + warnings_.size() - 1;
}

void Console::UpdateWarning(std::size_t number, std::string_view text) {
  if (number >= warningsShown_ && number - warningsShown_ < warnings_.size()) {
    warnings_[number - warningsShown_].assign(text);
  }
}

void Console::ShowWarnings() {
  const std::exception_ptr outputFailure = FlushBeforeMessage();
  WriteHeldWarnings();
  if (outputFailure) std::rethrow_exception(outputFailure);
}

// Standard output first, to keep the order of the two streams; if it cannot
// be written, the message still goes out before that failure.
std::exception_ptr Console::FlushBeforeMessage() {
  try {
    device_.Flush();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

void Console::WriteHeldWarnings() {
  // Taken out first: a failed write must not show them twice.
  const std::vector<std::string> warnings = std::move(warnings_);
  warnings_.clear();
  warningsShown_ += warnings.size();
  for (const std::string& warning : warnings) {
    WriteErrorText(warning);
    device_.Err("\n");
  }
}

// In pieces, so that a message can be shown when memory has run out.
void Console::WriteErrorText(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = ShownAsIs(text);
    if (n > 0) device_.Err(text.substr(0, n));
    text.remove_prefix(n);
    if (text.empty()) break;
    if (text[0] == '\n') {
      device_.Err("\n");
    } else {
      char escaped[4];
      ShownEscaped(static_cast<unsigned char>(text[0]), escaped);
      device_.Err(std::string_view(escaped, sizeof escaped));
    }
    text.remove_prefix(1);
  }
}

void Console::Flush() { device_.Flush(); }

void Console::Advance() {
  if (++x_ <= ScreenColumns) return;
  // A terminal holds the cursor on column 80 until the next character comes,
  // and may be wider than 80 columns; an explicit line end keeps it on the
  // cell the model says.
  if (terminal_) device_.Out("\r\n");
  NewLine();
}

void Console::NewLine() {
  x_ = 1;
  if (y_ < ScreenRows) ++y_;
}

void Console::EndPlainLine() {
  if (plainLineHasText_) {
    device_.Out("\n");
    plainLineHasText_ = false;
  }
}

}  // namespace tevo
