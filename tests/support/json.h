// The JSON files of the tests (the reference solutions), read by nlohmann-json.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/run_tevo.h"

namespace tevo::testing {

// The document of a whole file; throws nlohmann::json::parse_error on
// malformed text.
inline nlohmann::json ReadJson(const std::filesystem::path& path) {
  return nlohmann::json::parse(ReadFile(path));
}

}  // namespace tevo::testing
