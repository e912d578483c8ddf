#include "casefile/cdf_reader.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "casefile/case_file_error.h"
#include "casefile/source_checks.h"
#include "casefile/source_lines.h"

namespace tevo::casefile {

namespace {

// A field of a card: columns first..last, counted from 1 as the format does.
struct Field {
  int first;
  int last;
  const char* name;
};

// Bus cards.
constexpr Field BusNumberField{1, 4, "bus number"};
constexpr Field BusNameField{6, 17, "name"};
constexpr Field BusAreaField{19, 20, "load flow area"};
constexpr Field BusZoneField{21, 23, "loss zone"};
constexpr Field BusTypeField{25, 26, "type"};
constexpr Field FinalVoltageField{28, 33, "final voltage"};
constexpr Field FinalAngleField{34, 40, "final angle"};
constexpr Field LoadMwField{41, 49, "load MW"};
constexpr Field LoadMvarField{50, 59, "load Mvar"};
constexpr Field GenMwField{60, 67, "generation MW"};
constexpr Field GenMvarField{68, 75, "generation Mvar"};
constexpr Field BaseKvField{77, 83, "base kV"};
constexpr Field DesiredVoltsField{85, 90, "desired volts"};
constexpr Field MaxMvarField{91, 98, "maximum Mvar"};
constexpr Field MinMvarField{99, 106, "minimum Mvar"};
constexpr Field ShuntGField{107, 114, "shunt G"};
constexpr Field ShuntBField{115, 122, "shunt B"};

// Branch cards.
constexpr Field TapBusField{1, 4, "tap bus number"};
constexpr Field ZBusField{6, 9, "Z bus number"};
constexpr Field BranchAreaField{11, 12, "load flow area"};
constexpr Field BranchZoneField{13, 14, "loss zone"};
constexpr Field CircuitField{17, 17, "circuit"};
constexpr Field BranchTypeField{19, 19, "type"};
constexpr Field ResistanceField{20, 29, "R"};
constexpr Field ReactanceField{30, 40, "X"};
constexpr Field ChargingField{41, 50, "line charging B"};
constexpr Field RatingAField{51, 55, "MVA rating 1"};
constexpr Field RatingBField{57, 61, "MVA rating 2"};
constexpr Field RatingCField{63, 67, "MVA rating 3"};
constexpr Field TurnsRatioField{77, 82, "final turns ratio"};
constexpr Field PhaseAngleField{84, 90, "final angle"};

// Title card.
constexpr Field BaseMvaField{32, 37, "MVA base"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A field's text without its spaces; a tab is not taken for a space, since
// it would shift every later column.
std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A real in a field, as a formatted read takes it: blank is zero; otherwise
// an optional sign, digits with an optional point, an optional exponent
// (E or D), and nothing else.
std::optional<double> FieldReal(std::string_view text) {
  text = TrimSpaces(text);
  if (text.empty()) return 0.0;
  std::string plain;
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') plain.push_back(text[i++]);
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) plain.push_back(text[i++]), ++digits;
  if (i < text.size() && text[i] == '.') {
    plain.push_back(text[i++]);
    while (i < text.size() && IsDigit(text[i])) plain.push_back(text[i++]), ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    plain.push_back('e');
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain.push_back(text[i++]);
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) plain.push_back(text[i++]);
    if (i == start) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return std::strtod(plain.c_str(), nullptr);
}

class CardReader {
 public:
  CardReader(const std::string& source, int line, std::string_view card, const char* kind)
      : source_(source), line_(line), card_(card), kind_(kind) {}

  std::string_view Text(const Field& f) const {
    const auto first = static_cast<std::size_t>(f.first - 1);
    if (first >= card_.size()) return {};
    return card_.substr(first, static_cast<std::size_t>(f.last - f.first + 1));
  }

  // The card must reach the last column of its last field.
  void RequireLength(const Field& last) const {
    if (card_.size() < static_cast<std::size_t>(last.last)) {
      Refuse(source_, line_,
             std::string("the ") + kind_ + " card is truncated: it ends at column " +
                 std::to_string(card_.size()) + ", and its fields reach column " +
                 std::to_string(last.last) + " (" + last.name + ").");
    }
  }

  double Real(const Field& f) const {
    const std::optional<double> value = FieldReal(Text(f));
    if (!value) Bad(f, "a number");
    if (!std::isfinite(*value)) Bad(f, "a finite number");
    return *value;
  }

  // A number that does not run on into the columns beside its field,
  // which the layout keeps blank: where it does, the card is shifted.
  double RealInItsColumns(const Field& f) const {
    const std::string_view text = Text(f);
    const auto at = [&](int column) {
      const auto k = static_cast<std::size_t>(column - 1);
      return k < card_.size() ? card_[k] : ' ';
    };
    const bool before = !text.empty() && text.front() != ' ' && at(f.first - 1) != ' ';
    const bool after = !text.empty() && text.back() != ' ' && at(f.last + 1) != ' ';
    if (before || after) {
      const int column = before ? f.first - 1 : f.last + 1;
      Refuse(source_, line_,
             "the number in columns " + std::to_string(f.first) + "-" + std::to_string(f.last) +
                 " (" + f.name + ") of the " + kind_ + " card, \"" + std::string(text) +
                 "\", runs on into column " + std::to_string(column) + ", which holds \"" +
                 std::string(1, at(column)) + "\"; the card is shifted from its columns.");
    }
    return Real(f);
  }

  // A digit in a column that the layout keeps blank after a field is the
  // end of a number too long for the field ("10002Load" is not bus 1000).
  void RequireNoDigitAfter(const Field& f) const {
    const auto k = static_cast<std::size_t>(f.last);
    if (k < card_.size() && IsDigit(card_[k])) {
      Refuse(source_, line_,
             "column " + std::to_string(f.last + 1) + " of the " + kind_ + " card holds the digit \"" +
                 std::string(1, card_[k]) + "\", where the layout keeps a blank after the " + f.name +
                 " (columns " + std::to_string(f.first) + "-" + std::to_string(f.last) +
                 "): the number is longer than its field.");
    }
  }

  long long Whole(const Field& f) const {
    const std::string_view text = TrimSpaces(Text(f));
    std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (i == text.size() && !text.empty()) Bad(f, "a whole number");
    long long value = 0;
    for (; i < text.size(); ++i) {
      if (!IsDigit(text[i])) Bad(f, "a whole number");
      value = value * 10 + (text[i] - '0');
      if (value > 2147483647LL) Bad(f, "a whole number below 2147483648");
    }
    return (!text.empty() && text[0] == '-') ? -value : value;
  }

  [[noreturn]] void Bad(const Field& f, const char* what) const {
    Refuse(source_, line_,
           "columns " + std::to_string(f.first) + "-" + std::to_string(f.last) + " (" + f.name +
               ") of the " + kind_ + " card hold \"" + std::string(Text(f)) + "\", not " + what + ".");
  }

  int Line() const { return line_; }

 private:
  const std::string& source_;
  int line_;
  std::string_view card_;
  const char* kind_;
};

bool StartsWith(std::string_view line, std::string_view head) {
  return Trim(line).substr(0, head.size()) == head;
}

bool IsEndCard(std::string_view line, std::string_view mark) {
  const std::string_view t = Trim(line);
  return t.substr(0, mark.size()) == mark &&
         (t.size() == mark.size() || IsBlank(t[mark.size()]));
}

class CommonDataParser {
 public:
  CommonDataParser(std::string_view text, const std::string& source)
      : lines_(SplitLines(text)), source_(source) {}

  SourceCase Parse() {
    c_.source = source_;
    c_.format = SourceFormat::CommonData;
    c_.lastLine = static_cast<int>(lines_.size());
    if (lines_.empty()) Refuse(source_, 1, "the file is empty; the title card is missing.");
    const CardReader title(source_, 1, lines_[0], "title");
    title.RequireLength(BaseMvaField);
    c_.baseMva = CheckBase(source_, 1, title.RealInItsColumns(BaseMvaField));

    std::size_t i = SeekHeader(1, "BUS DATA FOLLOWS", "the BUS DATA section");
    i = ReadBusCards(i + 1);
    i = SeekHeader(i, "BRANCH DATA FOLLOWS", "the BRANCH DATA section");
    i = ReadBranchCards(i + 1);
    CountAreaRows(i);
    CheckReferences(c_);
    return c_;
  }

 private:
  int LineNumber(std::size_t i) const { return static_cast<int>(i) + 1; }

  // The next card that is not blank must be the header.
  std::size_t SeekHeader(std::size_t i, std::string_view header, const char* what) const {
    while (i < lines_.size() && Trim(lines_[i]).empty()) ++i;
    if (i >= lines_.size()) {
      Refuse(source_, c_.lastLine, std::string("the file ends before ") + what + " (a card \"" +
                                       std::string(header) + "\").");
    }
    if (!StartsWith(lines_[i], header)) {
      Refuse(source_, LineNumber(i),
             std::string("expected the card \"") + std::string(header) + "\" here, found \"" +
                 std::string(Trim(lines_[i]).substr(0, 40)) + "\".");
    }
    return i;
  }

  std::size_t ReadBusCards(std::size_t i) {
    for (;; ++i) {
      if (i >= lines_.size()) {
        Refuse(source_, c_.lastLine, "the file ends inside the BUS DATA section (no -999 card).");
      }
      if (Trim(lines_[i]).empty()) continue;
      if (IsEndCard(lines_[i], "-999")) return i + 1;
      ReadBusCard(CardReader(source_, LineNumber(i), lines_[i], "bus"));
    }
  }

  void ReadBusCard(const CardReader& r) {
    r.RequireLength(ShuntBField);
    r.RequireNoDigitAfter(BusNumberField);
    const ValueCheck check{source_};
    SourceBus bus;
    bus.line = r.Line();
    bus.number = check.BusNumber(bus.line, "the bus number", static_cast<double>(r.Whole(BusNumberField)));
    bus.name = std::string(TrimSpaces(r.Text(BusNameField)));
    bus.area = static_cast<int>(r.Whole(BusAreaField));
    bus.zone = static_cast<int>(r.Whole(BusZoneField));
    const long long type = r.Whole(BusTypeField);
    if (type < 0 || type > 3) r.Bad(BusTypeField, "a bus type (0 or 1 load, 2 generator, 3 swing)");
    bus.type = type == 3   ? SourceBusType::Reference
               : type == 2 ? SourceBusType::Generator
                           : SourceBusType::Load;
    bus.vm = r.Real(FinalVoltageField);
    bus.va = r.Real(FinalAngleField);
    bus.pd = r.Real(LoadMwField);
    bus.qd = r.Real(LoadMvarField);
    const double pg = r.Real(GenMwField);
    const double qg = r.Real(GenMvarField);
    bus.baseKv = r.Real(BaseKvField);
    const double desired = r.Real(DesiredVoltsField);
    const double qmax = r.Real(MaxMvarField);
    const double qmin = r.Real(MinMvarField);
    bus.gs = r.Real(ShuntGField);
    bus.bs = r.Real(ShuntBField);
    c_.buses.push_back(bus);

    // A generator bus and the swing bus hold a generator; a load bus with
    // generation holds a fixed injection. Limits of 0 and 0 state none.
    const bool regulating = type >= 2;
    if (regulating || pg != 0 || qg != 0) {
      SourceGenerator g;
      g.line = bus.line;
      // The generators are numbered in the order of their bus cards, as
      // the rows of a case file's generator table converted from them.
      g.row = static_cast<int>(c_.generators.size()) + 1;
      g.bus = bus.number;
      g.pg = pg;
      g.qg = qg;
      g.vg = desired != 0 ? desired : bus.vm;
      const bool limited = regulating && (qmax != 0 || qmin != 0);
      g.qmax = limited ? qmax : std::numeric_limits<double>::infinity();
      g.qmin = limited ? qmin : -std::numeric_limits<double>::infinity();
      c_.generators.push_back(g);
    }
  }

  std::size_t ReadBranchCards(std::size_t i) {
    int card = 0;
    for (;; ++i) {
      if (i >= lines_.size()) {
        Refuse(source_, c_.lastLine, "the file ends inside the BRANCH DATA section (no -999 card).");
      }
      if (Trim(lines_[i]).empty()) continue;
      if (IsEndCard(lines_[i], "-999")) return i + 1;
      const CardReader r(source_, LineNumber(i), lines_[i], "branch");
      r.RequireLength(PhaseAngleField);
      r.RequireNoDigitAfter(TapBusField);
      r.RequireNoDigitAfter(ZBusField);
      const ValueCheck check{source_};
      SourceBranch b;
      b.line = r.Line();
      b.row = ++card;
      b.from = check.BusNumber(b.line, "the tap bus number", static_cast<double>(r.Whole(TapBusField)));
      b.to = check.BusNumber(b.line, "the Z bus number", static_cast<double>(r.Whole(ZBusField)));
      b.area = static_cast<int>(r.Whole(BranchAreaField));
      b.zone = static_cast<int>(r.Whole(BranchZoneField));
      r.Whole(CircuitField);
      r.Whole(BranchTypeField);
      b.r = r.Real(ResistanceField);
      b.x = r.Real(ReactanceField);
      b.b = r.Real(ChargingField);
      b.rateA = r.Real(RatingAField);
      b.rateB = r.Real(RatingBField);
      b.rateC = r.Real(RatingCField);
      b.ratio = r.Real(TurnsRatioField);
      b.angle = r.Real(PhaseAngleField);
      c_.branches.push_back(b);
    }
  }

  // The sections after the branches hold area and loss-zone data only; their
  // rows are counted (up to each section's end card, which starts with -9).
  void CountAreaRows(std::size_t i) {
    bool inSection = false;
    for (; i < lines_.size(); ++i) {
      const std::string_view t = Trim(lines_[i]);
      if (t.empty()) continue;
      if (StartsWith(t, "END OF DATA")) return;
      if (StartsWith(t, "LOSS ZONES") || StartsWith(t, "INTERCHANGE DATA") ||
          StartsWith(t, "TIE LINES")) {
        inSection = true;
      } else if (t.substr(0, 2) == "-9") {
        inSection = false;
      } else if (inSection) {
        ++c_.areaSectionRows;
      }
    }
  }

  std::vector<std::string_view> lines_;
  const std::string& source_;
  SourceCase c_;
};

}  // namespace

bool LooksLikeCommonData(std::string_view text) {
  return HasLineStartingWith(text, "BUS DATA FOLLOWS");
}

SourceCase ReadCommonDataCase(std::string_view text, const std::string& source) {
  return CommonDataParser(WithoutByteOrderMark(text), source).Parse();
}

}  // namespace tevo::casefile
