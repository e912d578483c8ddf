#include "network/reader.h"

#include <utility>

namespace tevo {

namespace {
constexpr char CtrlZ = '\x1a';
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
}  // namespace

InputText::InputText(std::string bytes, std::string name)
    : bytes_(std::move(bytes)), name_(std::move(name)) {
  // Everything from the first Ctrl-Z on is past the end of the file.
  end_ = bytes_.find(CtrlZ);
  if (end_ == std::string::npos) end_ = bytes_.size();
}

void InputText::SkipLine() {
  itemsInRow_ = 0;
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

void InputText::BeginItem(ItemName name) {
  last_ = ItemSpot{pos_, pos_, ++itemsInRow_, name, AtEnd()};
}

void InputText::EndItem() { last_.end = pos_ < end_ ? pos_ : end_; }

int InputText::LineOf(std::size_t pos) const {
  if (pos >= end_) return 0;
  if (pos < countedTo_) {
    countedTo_ = 0;
    lineAtCount_ = 1;
  }
  int line = lineAtCount_;
  for (std::size_t i = countedTo_; i < pos; ++i) {
    // CR LF is one line end: its LF is not counted again.
    const bool lineFeedAfterReturn = i > 0 && bytes_[i - 1] == CarriageReturn;
    if (bytes_[i] == CarriageReturn || (bytes_[i] == LineFeed && !lineFeedAfterReturn)) ++line;
  }
  countedTo_ = pos;
  lineAtCount_ = line;
  return line;
}

std::string InputText::Place(const ItemSpot& spot) const {
  return PlaceText(name_, spot.atEnd ? 0 : LineOf(spot.begin));
}

std::string_view InputText::Text(const ItemSpot& spot) const {
  return std::string_view(bytes_).substr(spot.begin, spot.end - spot.begin);
}

std::string InputText::Locate(const ItemSpot& spot) const {
  return LocationLine(name_, spot.atEnd ? 0 : LineOf(spot.begin), spot, Text(spot));
}

}  // namespace tevo
