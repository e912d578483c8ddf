/*
 * Compares a report with the fixed layout of a case of known size, from the heading down to the
 * final blank line. The text as a whole comes first: its line ends, then its number of lines, on
 * which the later indexing relies. The line checks then share one index that moves on by one each
 * time, so their order is the layout. The first mismatch is kept and returned as text; computed
 * values are not examined.
 */
#include "robustness/report_check.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "support/text_lines.h"

namespace tevo::testing {

namespace {

// Padding on the left makes the row number's column count too: Number(12, 5) is three spaces and
// 12, which no row numbered 1 or 2 in that width begins with.
std::string Number(int k, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, k);
  return text;
}

bool StartsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

// isdigit is undefined for negative values, which a plain char can hold, hence the cast.
bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// "   AC LOAD OUTPUT: TEVO V1.11  " + month/day/year + "  " + hh:mm:ss, the
// time's fields two columns wide with a space as fill.
bool IsHeading(const std::string& line) {
  const std::string head = "   AC LOAD OUTPUT: TEVO V1.11  ";
  if (!StartsWith(line, head)) return false;
  std::size_t i = head.size();
  for (int part = 0; part < 3; ++part) {
    const std::size_t start = i;
    while (i < line.size() && Digit(line[i])) ++i;
    const std::size_t digits = i - start;
    if (part < 2 ? (digits < 1 || digits > 2) : digits != 4) return false;
    // The slash is consumed only after the month and the day, so i ends just past the year, where
    // the time part begins.
    if (part < 2 && (i >= line.size() || line[i++] != '/')) return false;
  }
  const std::string time = line.substr(i);
  if (time.size() != 10 || time.substr(0, 2) != "  ") return false;
  // f takes 2, 5 and 8, with colons at 4 and 7. Only a field's first column may be a space, and
  // ranges are not checked.
  for (std::size_t f = 2; f < 10; f += 3) {
    if (!(time[f] == ' ' || Digit(time[f])) || !Digit(time[f + 1])) return false;
    if (f + 2 < 10 && time[f + 2] != ':') return false;
  }
  return true;
}

}  // namespace

std::string CheckCompleteReport(const std::string& text, int buses, int links) {
  if (!text.empty() && !text.ends_with("\r\n")) return "the report does not end with CR LF";
  const std::vector<std::string> lines = SplitLines(text, "\r\n");
  // The split removed each CR LF pair, so a CR or LF still inside a line stood alone.
  for (const auto& line : lines) {
    if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos) {
      return "a line end other than CR LF";
    }
  }
  // The terms follow the blocks checked below, so a change to the layout must be made in both
  // places. With 6 buses and 11 links the sum is 50.
  const std::size_t expected = 9 + links + 4 + 4 + buses + 1 + 1 + 2 + links + 1;
  if (lines.size() != expected) {
    return "the report has " + std::to_string(lines.size()) + " lines, not " +
           std::to_string(expected);
  }

  std::size_t i = 0;
  auto expect = [&](bool ok, const std::string& what) {
    return ok ? std::string() : "line " + std::to_string(i + 1) + ": " + what + ": '" + lines[i] + "'";
  };
  std::string problem;
  // The condition is evaluated by the caller before i moves on, so it and the message refer to the
  // same line.
  auto check = [&](bool ok, const std::string& what) {
    if (problem.empty()) problem = expect(ok, what);
    ++i;
  };
  check(IsHeading(lines[i]), "heading");
  check(lines[i].empty(), "blank");
  check(StartsWith(lines[i], "   Problem Name: "), "problem name");
  check(lines[i].empty(), "blank");
  check(lines[i] == "   " + std::to_string(buses) + " Buses   " + std::to_string(links) + "  Links",
        "counts");
  check(lines[i].empty(), "blank");
  check(lines[i] == "                         Input Data (p.u.)", "input title");
  check(StartsWith(lines[i], "                 LINK "), "input heading");
  check(lines[i].empty(), "blank");
  for (int l = 1; l <= links; ++l) check(StartsWith(lines[i], Number(l, 5) + " "), "link row");
  check(lines[i].empty(), "blank");
  check(StartsWith(lines[i], "Solution Found in ") ||
            lines[i] == "WARNING: Stopped due to convergence problems.",
        "outcome");
  check(StartsWith(lines[i], "The Converge norm is "), "norm");
  check(lines[i].empty(), "blank");
  check(lines[i] == "                                  Results (p.u.)", "results title");
  check(StartsWith(lines[i], "   BUS "), "results heading");
  check(StartsWith(lines[i], "                  |I| "), "results units");
  check(lines[i].empty(), "blank");
  for (int k = 1; k <= buses; ++k) check(StartsWith(lines[i], Number(k, 4) + " "), "bus row");
  check(StartsWith(lines[i], std::string(" Losses").append(49, ' ')), "losses");
  check(lines[i].empty(), "blank");
  check(StartsWith(lines[i], "   LINKS "), "flows title");
  check(StartsWith(lines[i], "      i  j "), "flows heading");
  for (int l = 1; l <= links; ++l) check(StartsWith(lines[i], Number(l, 4)), "flow row");
  check(lines[i].empty(), "final blank");
  return problem;
}

}  // namespace tevo::testing
