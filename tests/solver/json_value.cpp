/*
 * Turns JSON text into a tree of JsonValue by recursive descent, then gives access to it through
 * accessors that check the kind. Parse makes a parser for one call; Document reads the outermost
 * value, and Value calls itself for array elements and object members. The reading methods share
 * one cursor, pos_, which only moves forward. Malformed text and a wrong kind both end in
 * std::runtime_error.
 */
#include "solver/json_value.h"

#include <cstdlib>
#include <stdexcept>

namespace tevo::testing {

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  JsonValue Document() {
    JsonValue v = Value();
    SkipSpace();
    if (pos_ != text_.size()) Fail("text after the document");
    return v;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(pos_));
  }

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }

  // Skips white space but leaves the character it returns unread, so the caller must advance pos_
  // to consume it.
  char Next() {
    SkipSpace();
    if (pos_ >= text_.size()) Fail("unexpected end");
    return text_[pos_];
  }

  void Expect(char c) {
    if (Next() != c) Fail(std::string("expected '") + c + "'");
    ++pos_;
  }

  // Moves the cursor only on a full match, so after a failure the next alternative starts at the
  // same place.
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  JsonValue Value() {
    JsonValue v;
    const char c = Next();
    if (c == '{') {
      v.kind_ = JsonValue::Kind::Object;
      ++pos_;
      if (Next() == '}') {
        ++pos_;
        return v;
      }
      for (;;) {
        std::string key = StringText();
        Expect(':');
        // A repeated key overwrites the earlier value: {"a":1,"a":2} keeps 2.
        v.object_[key] = Value();
        if (Next() == ',') {
          ++pos_;
          continue;
        }
        Expect('}');
        return v;
      }
    }
    if (c == '[') {
      v.kind_ = JsonValue::Kind::Array;
      ++pos_;
      if (Next() == ']') {
        ++pos_;
        return v;
      }
      for (;;) {
        // A comma must be followed by another value: in [1,] this call meets the bracket, which
        // NumberValue rejects.
        v.array_.push_back(Value());
        if (Next() == ',') {
          ++pos_;
          continue;
        }
        Expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.kind_ = JsonValue::Kind::String;
      v.string_ = StringText();
      return v;
    }
    if (Literal("true")) {
      v.kind_ = JsonValue::Kind::Bool;
      v.bool_ = true;
      return v;
    }
    if (Literal("false")) {
      v.kind_ = JsonValue::Kind::Bool;
      return v;
    }
    // The kind is still the default, Null.
    if (Literal("null")) return v;
    return NumberValue();
  }

  std::string StringText() {
    Expect('"');
    std::string s;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      if (text_[pos_] == '\\') {
        ++pos_;
        if (pos_ >= text_.size()) Fail("unexpected end in a string");
        const char e = text_[pos_];
        // An escaped quote or backslash stands for itself, and being consumed here it cannot end
        // the string in the loop condition.
        s.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
        if (e == 'u') Fail("\\u escapes are not supported");
      } else {
        s.push_back(text_[pos_]);
      }
      ++pos_;
    }
    if (pos_ >= text_.size()) Fail("unterminated string");
    ++pos_;
    return s;
  }

  JsonValue NumberValue() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[pos_]) !=
                                      std::string_view::npos) {
      ++pos_;
    }
    if (pos_ == start) Fail("unexpected character");
    // strtod needs a terminated string, which a view does not promise, hence the copy.
    const std::string digits(text_.substr(start, pos_ - start));
    char* end = nullptr;
    JsonValue v;
    v.kind_ = JsonValue::Kind::Number;
    v.number_ = std::strtod(digits.c_str(), &end);
    // The scan above only gathers characters that may occur in a number. For 1-2 it takes all
    // three, strtod stops after the 1, and the text is refused.
    if (end != digits.c_str() + digits.size()) Fail("malformed number");
    return v;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

JsonValue JsonValue::Parse(std::string_view text) { return JsonParser(text).Document(); }

double JsonValue::Number() const {
  if (kind_ != Kind::Number) throw std::runtime_error("JSON: not a number");
  return number_;
}

const std::string& JsonValue::String() const {
  if (kind_ != Kind::String) throw std::runtime_error("JSON: not a string");
  return string_;
}

const std::vector<JsonValue>& JsonValue::Array() const {
  if (kind_ != Kind::Array) throw std::runtime_error("JSON: not an array");
  return array_;
}

const JsonValue& JsonValue::operator[](const std::string& key) const {
  if (kind_ != Kind::Object) throw std::runtime_error("JSON: not an object");
  const auto it = object_.find(key);
  if (it == object_.end()) throw std::runtime_error("JSON: no member " + key);
  return it->second;
}

bool JsonValue::Has(const std::string& key) const {
  // Gives false instead of throwing when the value is not an object.
  return kind_ == Kind::Object && object_.count(key) != 0;
}

}  // namespace tevo::testing
