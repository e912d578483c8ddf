/*
 * Cuts a report into lines and words, and lists the places where one value runs into the next.
 * Words splits at blanks alone, so two values printed without a gap come out as one word such as
 * "12.53.4", which has digits and is no number. SeparationFaults goes over the lines twice: first
 * it judges the words with IsNumber and the allowed set, then it lays each table row against its
 * rule of dashes. WordsOf builds such an allowed set from names and headings, through Words as
 * well, so that both sides are split alike.
 */
#include "report_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace tevo::testing {

namespace {

// The line's characters, one UTF-8 sequence each, so that columns are
// counted as a reader sees them.
std::vector<std::string> Characters(std::string_view line) {
  std::vector<std::string> out;
  for (const char c : line) {
    // A byte of the form 10xxxxxx continues a sequence, so the two bytes C3 A9 make one character.
    // One with nothing before it stands alone.
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !out.empty()) {
      out.back() += c;
    } else {
      out.emplace_back(1, c);
    }
  }
  return out;
}

bool IsRule(std::string_view line) {
  return line.size() > 2 && line.find('-') != std::string_view::npos &&
         line.find_first_not_of("- ") == std::string_view::npos;
}

bool HasDigit(std::string_view word) {
  return std::any_of(word.begin(), word.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::vector<std::string> ReportLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
    // The last word has no blank after it: find gives npos, which min brings back to the line's
    // end.
    const std::size_t end = std::min(line.find(' ', at), line.size());
    words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

std::vector<std::string> NextRowStartingWith(const std::vector<std::string>& lines,
                                             const std::vector<std::string>& first,
                                             std::size_t& at) {
  for (std::size_t i = at; i < lines.size(); ++i) {
    const std::vector<std::string> words = Words(lines[i]);
    if (words.size() >= first.size() && std::equal(first.begin(), first.end(), words.begin())) {
      at = i + 1;
      return words;
    }
  }
  return {};
}

bool IsNumber(std::string_view word) {
  // from_chars also takes "nan", "inf" and "infinity" in any case of letters; without a digit only
  // these three spellings pass.
  if (word.empty() || (!HasDigit(word) && word != "NaN" && word != "Inf" && word != "-Inf")) {
    return false;
  }
  double x = 0;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), x);
  // A number beyond the doubles (1.80e+308) is a number still.
  return (result.ec == std::errc() || result.ec == std::errc::result_out_of_range) &&
         result.ptr == word.data() + word.size();
}

std::vector<std::string> SeparationFaults(std::string_view report,
                                          const std::set<std::string>& allowed) {
  std::vector<std::string> faults;
  const std::vector<std::string> lines = ReportLines(report);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (const std::string& word : Words(lines[i])) {
      if (HasDigit(word) && !IsNumber(word) && allowed.count(word) == 0) {
        faults.push_back("line " + std::to_string(i + 1) + ": \"" + word + "\" in: " + lines[i]);
      }
    }
  }
  // Each rule of dashes marks its table's columns: its two heading lines
  // and the rows below it, up to a blank line, keep its gaps blank.
  for (std::size_t r = 0; r < lines.size(); ++r) {
    if (!IsRule(lines[r])) continue;
    const std::vector<std::string> rule = Characters(lines[r]);
    std::vector<std::size_t> table;
    // The two heading lines above the rule, fewer at the top of the report, where r - 2 would wrap
    // round.
    for (std::size_t h = r >= 2 ? r - 2 : 0; h < r; ++h) table.push_back(h);
    for (std::size_t i = r + 1; i < lines.size() && !lines[i].empty() && !IsRule(lines[i]); ++i) {
      table.push_back(i);
    }
    for (const std::size_t i : table) {
      const std::vector<std::string> row = Characters(lines[i]);
      // A row may stop short of the rule, but a character past its last dash is a fault.
      bool fault = row.size() > rule.size();
      for (std::size_t p = 0; p < row.size() && p < rule.size() && !fault; ++p) {
        fault = rule[p] == " " && row[p] != " ";
      }
      if (fault) {
        faults.push_back("line " + std::to_string(i + 1) + " crosses the columns of line " +
                         std::to_string(r + 1) + ":\n" + lines[r] + "\n" + lines[i]);
      }
    }
  }
  return faults;
}

std::set<std::string> WordsOf(const std::vector<std::string>& texts) {
  std::set<std::string> words;
  for (std::string text : texts) {
    for (char& c : text) {
      // Words knows no separator but the blank, so tabs and other control characters become blanks
      // first, in the loop's own copy of the text.
      if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
    }
    for (const std::string& word : Words(text)) words.insert(word);
  }
  return words;
}

}  // namespace tevo::testing
