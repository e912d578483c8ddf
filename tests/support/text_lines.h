// The lines of a text: the CR LF lines of a report, the LF lines of a
// console. Line ends are not kept; text after the last line end is a last
// line of its own. And a report or console output without the heading that
// holds the date and time of the run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tevo::testing {

inline std::vector<std::string> SplitLines(std::string_view text, std::string_view lineEnd) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t at = text.find(lineEnd, start);
    if (at == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, at - start));
    start = at + lineEnd.size();
  }
  return lines;
}

// The lines of a report or table, every one of which must end with CR LF.
inline std::vector<std::string> SplitCrLf(std::string_view text) {
  EXPECT_TRUE(text.empty() || text.ends_with("\r\n")) << "text after the last line end";
  std::vector<std::string> lines = SplitLines(text, "\r\n");
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a line end other than CR LF: " << line;
  }
  return lines;
}

inline std::string ReportBody(const std::string& report) {
  const std::size_t lineEnd = report.find('\n');
  return lineEnd == std::string::npos ? report : report.substr(lineEnd + 1);
}

// The console output without its heading line, which shows the clock's time:
// two runs may fall in different seconds.
inline std::string ConsoleWithoutHeading(std::string out) {
  const std::size_t at = out.find("AC LOAD OUTPUT:");
  if (at != std::string::npos) out.erase(at, out.find('\n', at) - at);
  return out;
}

}  // namespace tevo::testing
