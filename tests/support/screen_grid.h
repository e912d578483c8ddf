// ScreenGrid: a small terminal emulator for tests. It applies what the
// console sends to a terminal (cursor moves, clears, line ends, UTF-8
// characters) to an 80x25 grid of cells, with the deferred wrap and the
// scrolling of a real terminal, so tests can look at the screen a user sees.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tevo::testing {

class ScreenGrid {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;

  ScreenGrid() { Clear(); }

  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b) {
        i = Escape(bytes, i);
      } else if (c == '\r') {
        x_ = 1;
        pendingWrap_ = false;
        ++i;
      } else if (c == '\n') {  // a terminal's output mapping makes it CR LF
        x_ = 1;
        pendingWrap_ = false;
        LineFeed();
        ++i;
      } else if (c < 0x20) {
        ++i;  // bell and other controls take no cell
      } else {
        std::size_t n = 1;
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        Put(std::string(bytes.substr(i, n)));
        i += n;
      }
    }
  }

  // The cell at column x, row y (1-based): one character, " " when empty.
  const std::string& Cell(int x, int y) const { return cells_[y - 1][x - 1]; }
  std::string Row(int y) const {
    std::string row;
    for (int x = 1; x <= Columns; ++x) row += Cell(x, y);
    return row;
  }
  int X() const { return x_; }
  int Y() const { return y_; }

 private:
  void Clear() {
    for (auto& row : cells_) row.fill(" ");
  }

  void LineFeed() {
    if (y_ < Rows) {
      ++y_;
      return;
    }
    for (int r = 0; r + 1 < Rows; ++r) cells_[r] = cells_[r + 1];
    cells_[Rows - 1].fill(" ");
  }

  void Put(const std::string& glyph) {
    if (pendingWrap_) {
      x_ = 1;
      LineFeed();
      pendingWrap_ = false;
    }
    cells_[y_ - 1][x_ - 1] = glyph;
    if (x_ == Columns) {
      pendingWrap_ = true;
    } else {
      ++x_;
    }
  }

  // ESC [ params final; returns the index after the sequence.
  std::size_t Escape(std::string_view bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return i + 1;
    std::size_t j = i + 2;
    std::string params;
    while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) params += bytes[j++];
    if (j >= bytes.size()) return j;
    const char final = bytes[j];
    if (final == 'H') {
      int row = 1, col = 1;
      if (const std::size_t semi = params.find(';'); semi != std::string::npos) {
        row = std::stoi(params.substr(0, semi));
        col = std::stoi(params.substr(semi + 1));
      }
      x_ = col;
      y_ = row;
      pendingWrap_ = false;
    } else if (final == 'J' && params == "2") {
      Clear();
    }
    return j + 1;
  }

  std::array<std::array<std::string, Columns>, Rows> cells_;
  int x_ = 1;
  int y_ = 1;
  bool pendingWrap_ = false;
};

}  // namespace tevo::testing
