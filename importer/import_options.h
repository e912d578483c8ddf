// The command line of tevo-import: options, SOURCE and the optional CASE.
#pragma once

#include <string>
#include <vector>

namespace tevo::import {

struct ImportOptions {
  bool strict = false;
  bool force = false;
  bool report = false;
  bool large = false;
  bool help = false;
  bool version = false;
  std::string source;
  std::string caseName;    // as given, when caseGiven
  bool caseGiven = false;  // else the case is SOURCE's base name
};

// Options first or anywhere; "--" ends them. A usage error gives its text
// in error and false.
bool ParseImportArguments(const std::vector<std::string>& args, ImportOptions& options,
                          std::string& error);

// The screens of --help and of a usage error.
extern const char* const ImportUsageLine;
extern const char* const ImportHelpText;

}  // namespace tevo::import
