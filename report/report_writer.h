// The report: heading, input link data, convergence, bus results, losses and
// link flows, written to the screen (with the review pauses) or to the text of
// the report file (CR LF line ends).
#pragma once

#include <string>
#include <string_view>

#include "network/large_network.h"
#include "network/network.h"
#include "network/settings.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace tevo {

// Where a report is written.
class ReportTarget {
 public:
  virtual ~ReportTarget() = default;
  virtual void Write(std::string_view text) = 0;
  virtual void LineEnd() = 0;
  virtual void WaitForKey() = 0;  // the review pause (screen only)
  virtual void ScreenBell() = 0;  // a bell and a line end on the screen
};

// The screen: line ends are the console's.
class ScreenReport : public ReportTarget {
 public:
  explicit ScreenReport(Console& console) : console_(console) {}
  void Write(std::string_view text) override;
  void LineEnd() override;
  void WaitForKey() override;
  void ScreenBell() override;

 private:
  Console& console_;
};

// The report's text in memory (not the file on disk, which is OutputFile):
// the file receives the whole text or nothing. The bell of the warning still
// goes to the screen.
class ReportText : public ReportTarget {
 public:
  explicit ReportText(Console& console) : console_(console) {}
  void Write(std::string_view text) override { text_.append(text); }
  void LineEnd() override { text_.append("\r\n"); }
  void WaitForKey() override {}
  void ScreenBell() override;
  const std::string& Text() const { return text_; }

 private:
  Console& console_;
  std::string text_;
};

// WriteValue: x in a field of w characters.
void WriteValue(ReportTarget& out, double x, int w);

// True when the report warns instead of giving the solution: the Newton
// iteration reached its step limit or stalled.
template <typename Net>
bool ReportWarns(const Net& net) {
  return net.NewtonIter == NewtonMaxIter;
}

// The converge norm as the report prints it, without the blanks of its field.
std::string NormText(double norm);

// The width of the bus and link numbers in the report's rows: 3 for a case
// within MaxBus buses and MaxLink links, else the widest number of the case
// plus a space, so that no two numbers run together.
int NumberWidth(int nBus, int nLink);

// The whole report. With review set it pauses three times and leaves out the
// convergence lines.
void WriteReport(const Network& net, ReportTarget& out, bool review, std::string_view InputName,
                 const DateTime& now);
void WriteReport(const LargeNetwork& net, ReportTarget& out, bool review,
                 std::string_view InputName, const DateTime& now);

}  // namespace tevo
