// A CSV reader of the test side (RFC 4180: fields in double quotes may hold
// commas, quotes doubled, CR and LF; records end with CR LF), written apart
// from the program's writer so that the two check each other.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tevo::testing {

using CsvRecord = std::vector<std::string>;

// Throws std::runtime_error on text that is not RFC 4180 with CR LF.
inline std::vector<CsvRecord> ReadCsv(std::string_view text) {
  std::vector<CsvRecord> records;
  std::size_t at = 0;
  while (at < text.size()) {
    CsvRecord record;
    for (;;) {
      std::string field;
      if (at < text.size() && text[at] == '"') {
        ++at;
        for (;;) {
          if (at >= text.size()) throw std::runtime_error("unterminated quoted field");
          if (text[at] == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') {
              field += '"';
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          field += text[at++];
        }
      } else {
        while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') {
          if (text[at] == '"') throw std::runtime_error("quote inside an unquoted field");
          field += text[at++];
        }
      }
      record.push_back(field);
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      if (text.substr(at, 2) != "\r\n") throw std::runtime_error("record not ended by CR LF");
      at += 2;
      break;
    }
    records.push_back(record);
  }
  return records;
}

}  // namespace tevo::testing
