#include "platform/console.h"

#include <cstdio>
#include <utility>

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
  ShowWarnings();
  device_.Flush();  // keep the order of the two streams
  std::string message = "\a\n";
  message.append(text);
  message.push_back('\n');
  device_.Err(message);
}

void Console::WriteErrorLine(std::string_view text) {
  device_.Flush();
  std::string line(text);
  line.push_back('\n');
  device_.Err(line);
}

void Console::Warn(std::string text) { warnings_.push_back(std::move(text)); }

void Console::ShowWarnings() {
  // Taken out first: a failed write must not show them twice.
  const std::vector<std::string> warnings = std::move(warnings_);
  warnings_.clear();
  for (const std::string& warning : warnings) WriteErrorLine(warning);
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
