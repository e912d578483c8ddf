// The layout of the JSON result files: nested values on lines of their own
// down to the containers of plain values, one line per row of a table, and
// every real as the shortest text that reads back to the same double (null
// where not finite). The library builds the structure and escapes the texts;
// both the .PRN format's file and the full case's are written with this.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "report/result_rows.h"

namespace tevo {

using Json = nlohmann::ordered_json;

// A document of one object, its members appended in order.
class JsonDocument {
 public:
  void Member(std::string_view key, const Json& value);
  // An array of one object per row of the table, each on a line of its own.
  void Rows(std::string_view key, const ResultTable& table);
  // The text (UTF-8, LF line ends).
  std::string Finish();

 private:
  void Key(std::string_view key);
  std::string out_ = "{";
};

}  // namespace tevo
