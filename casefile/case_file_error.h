// CaseFileError: the one exception by which a conversion is refused. Its text
// is the whole worded message, led by the source's name and, where it
// applies, the line of the source it is about ("case14.m:12: ...").
#pragma once

#include <stdexcept>
#include <string>

namespace tevo::casefile {

class CaseFileError : public std::runtime_error {
 public:
  explicit CaseFileError(const std::string& message)
      : std::runtime_error(message), message_(message) {}

  // The whole message: what() ends at the first NUL byte, which a source's
  // field may hold.
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// "source:line: text", or "source: text" for line 0 (the whole source).
[[noreturn]] inline void Refuse(const std::string& source, int line, const std::string& text) {
  throw CaseFileError(source + ":" + (line > 0 ? std::to_string(line) + ":" : "") + " " + text);
}

}  // namespace tevo::casefile
