#include "network/reader.h"

#include <utility>

namespace tevo {

namespace {
constexpr char CtrlZ = '\x1a';
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
}  // namespace

InputText::InputText(std::string bytes) : bytes_(std::move(bytes)) {
  // Everything from the first Ctrl-Z on is past the end of the file.
  end_ = bytes_.find(CtrlZ);
  if (end_ == std::string::npos) end_ = bytes_.size();
}

bool InputText::AtEnd() const { return pos_ >= end_; }

bool InputText::AtLineEnd() const {
  if (AtEnd()) return true;
  const char c = bytes_[pos_];
  return c == CarriageReturn || c == LineFeed;
}

char InputText::Peek() const { return bytes_[pos_]; }

void InputText::Advance() {
  if (!AtEnd()) ++pos_;
}

void InputText::SkipLine() {
  while (!AtLineEnd()) ++pos_;
  if (AtEnd()) return;
  // CR LF, CR alone and LF alone each end exactly one line.
  if (bytes_[pos_] == CarriageReturn) {
    ++pos_;
    if (!AtEnd() && bytes_[pos_] == LineFeed) ++pos_;
  } else {
    ++pos_;
  }
}

}  // namespace tevo
