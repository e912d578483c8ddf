// The message by which a reader refuses a source, for the tests that check
// it whole.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "casefile/case_file_error.h"

namespace tevo::testing {

// read() is expected to throw a CaseFileError; its text, or "" (and a
// failure of the test) when it reads without one.
template <typename Read>
std::string RefusalOf(Read read) {
  try {
    read();
  } catch (const casefile::CaseFileError& e) {
    return e.what();
  }
  ADD_FAILURE() << "read without a refusal";
  return "";
}

}  // namespace tevo::testing
