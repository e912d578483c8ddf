#include "robustness/report_check.h"

#include <cstdio>
#include <regex>
#include <vector>

namespace tevo::testing {

namespace {

std::string Number(int k, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, k);
  return text;
}

bool StartsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

}  // namespace

std::string CheckCompleteReport(const std::string& text, int buses, int links) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  if (start != text.size()) return "the report does not end with CR LF";
  for (const auto& line : lines) {
    if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos) {
      return "a line end other than CR LF";
    }
  }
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
  auto check = [&](bool ok, const std::string& what) {
    if (problem.empty()) problem = expect(ok, what);
    ++i;
  };
  static const std::regex heading(
      R"(   AC LOAD OUTPUT: TEVO V1\.11  \d{1,2}/\d{1,2}/\d{4}  [ \d]\d:[ \d]\d:[ \d]\d)");
  check(std::regex_match(lines[i], heading), "heading");
  check(lines[i].empty(), "blank");
  check(StartsWith(lines[i], "   Problem Name: "), "problem name");
  check(lines[i].empty(), "blank");
  check(lines[i] == "   " + std::to_string(buses) + " Buses   " + std::to_string(links) + "  Links",
        "counts");
  check(lines[i].empty(), "blank");
  check(lines[i] == "                         Input Data (p.u.)", "input title");
  check(StartsWith(lines[i], "                 LINK "), "input heading");
  check(lines[i].empty(), "blank");
  for (int l = 1; l <= links; ++l) check(StartsWith(lines[i], "  " + Number(l, 3) + " "), "link row");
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
  for (int k = 1; k <= buses; ++k) check(StartsWith(lines[i], " " + Number(k, 3) + " "), "bus row");
  check(StartsWith(lines[i], " Losses" + std::string(49, ' ')), "losses");
  check(lines[i].empty(), "blank");
  check(StartsWith(lines[i], "   LINKS "), "flows title");
  check(StartsWith(lines[i], "      i  j "), "flows heading");
  for (int l = 1; l <= links; ++l) check(StartsWith(lines[i], " " + Number(l, 3)), "flow row");
  check(lines[i].empty(), "final blank");
  return problem;
}

}  // namespace tevo::testing
