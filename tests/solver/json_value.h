// A small JSON reader for the reference solutions: numbers, strings,
// booleans, null, arrays and objects, enough to look values up by key.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tevo::testing {

class JsonValue {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  // Parses a whole document; throws std::runtime_error on malformed text.
  static JsonValue Parse(std::string_view text);

  Kind kind() const { return kind_; }
  double Number() const;
  const std::string& String() const;
  const std::vector<JsonValue>& Array() const;
  // The member named key of an object; throws if there is none.
  const JsonValue& operator[](const std::string& key) const;
  bool Has(const std::string& key) const;

 private:
  friend class JsonParser;
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  double number_ = 0.0;
  std::string string_;
  std::vector<JsonValue> array_;
  std::map<std::string, JsonValue> object_;
};

}  // namespace tevo::testing
