// Console: the 80x25 text screen the program writes to. It keeps its own model
// of the cursor (1-based column and row; writing past column 80 wraps, a line
// end on row 25 scrolls), so reading the cursor never asks the terminal, and
// turns each screen operation into bytes for its device: ANSI sequences and
// box-drawing characters on a terminal, plain text on a pipe or file.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace tevo {

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;

// The frame characters, by their code page 437 numbers.
enum class BoxChar : unsigned char {
  Vertical = 179,
  UpperRight = 191,
  LowerLeft = 192,
  Horizontal = 196,
  LowerRight = 217,
  UpperLeft = 218,
};

// Where the console's bytes go and its keys come from. A failed write throws
// the run-time I/O stop (RunStop).
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  virtual bool IsTerminal() const = 0;
  virtual void Out(std::string_view bytes) = 0;  // standard output
  virtual void Err(std::string_view bytes) = 0;  // standard error
  virtual void Flush() = 0;
  // One key without echo (a multi-byte key counts as one); returns at once at
  // the end of input.
  virtual void ReadKey() = 0;
  // Waits for Enter; the end of input counts as Enter.
  virtual void ReadLine() = 0;
};

class Console {
 public:
  explicit Console(ConsoleDevice& device);

  void Reset();    // back to the text mode: clears the screen
  void ClrScr();   // clears the screen, cursor to (1, 1)
  void GotoXY(int x, int y);
  int WhereX() const { return x_; }
  int WhereY() const { return y_; }

  // Text at the cursor, no line end; a byte that would control the terminal
  // is shown as \xNN.
  void Write(std::string_view text);
  void WriteLn();
  void WriteLine(std::string_view text) {
    Write(text);
    WriteLn();
  }
  void WriteBox(BoxChar c);
  void Bell();

  void ReadKey();
  void ReadLine();

  // A worded error message: bell, line end, text, line end, on standard
  // error, after the warnings that are still held. A line end in text starts
  // a further line; other control bytes are shown as in Write. Standard
  // output is flushed first; if that fails, its I/O stop follows the
  // message. Allocates no memory of its own.
  void WriteError(std::string_view text);
  // One more line of an error message (no bell), on standard error.
  void WriteErrorLine(std::string_view text);

  // A warning line for standard error, held until ShowWarnings or the next
  // error message: a terminal's screen is cleared on the way, so the warnings
  // come where the user still sees them. Returns the warning's number, for
  // UpdateWarning.
  std::size_t Warn(std::string text);
  void ShowWarnings();
  // Replaces the text of warning number `number` while it is still held (a
  // line that counts on); nothing once it has been shown.
  void UpdateWarning(std::size_t number, std::string_view text);

  void Flush();
  bool IsTerminal() const { return terminal_; }
  ConsoleDevice& Device() const { return device_; }

 private:
  void WriteShown(std::string_view text);
  // Standard output flushed before a message; its failure, if any, to be
  // thrown once the message is out.
  std::exception_ptr FlushBeforeMessage();
  void WriteHeldWarnings();
  void WriteErrorText(std::string_view text);
  void Advance();   // one column written
  void NewLine();   // cursor to column 1 of the next row, scrolling at row 25
  void EndPlainLine();

  ConsoleDevice& device_;
  bool terminal_;
  int x_ = 1;
  int y_ = 1;
  bool plainLineHasText_ = false;  // plain back end: the output line is not empty
  std::vector<std::string> warnings_;
  std::size_t warningsShown_ = 0;  // the number of the first held warning
};

}  // namespace tevo
