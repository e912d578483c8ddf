// The command line: options before the case name, "--" ending them. Each
// option is one row of a table that gives its names, its help line and the
// setting it switches on.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tevo {

// What the command line asks for.
struct Options {
  bool help = false;     // the usage screen and the option list
  bool version = false;  // the version line
  bool quiet = false;    // nothing on standard output
  bool json = false;     // also CASE.JSON
  bool csv = false;      // also CASE-BUSES.CSV and CASE-LINKS.CSV
  bool svg = false;      // also CASE.SVG
  bool large = false;    // tables sized from the case, and the sparse engine
  bool flatStart = false;  // full cases: load buses start at 1∠0
  bool qLimits = false;    // full cases: generators' reactive limits enforced
  bool timings = false;    // the time of each stage on standard error
  // Full cases: the N-1 study of every branch (and generator) out in turn,
  // or of the outages of a list file; on jobs threads (0: every core the
  // process may use); of one slice of the outages (shardIndex of
  // shardCount, 0 of 0 for all); or the merge of the slices' files.
  bool contingencies = false;
  bool outageBranches = true, outageGenerators = false;
  std::string contingencyList;
  int jobs = 0;
  int shardIndex = 0, shardCount = 0;
  bool mergeContingencies = false;  // cases: the case, then the slices' files
  std::vector<std::string> cases;  // the arguments after the options
  std::string unknown;   // the first argument that looked like an option and is none
  std::string invalid;   // the message of an option given a value it cannot take
  // Where options follow the case name ("tevo SAMPLE --json") and moving
  // them before it leaves one case name: that command line ("tevo --json
  // SAMPLE"); otherwise empty. Nothing after "--" counts as an option.
  std::string reordered;
};

struct OptionRow {
  std::string_view shortName;  // "-q", or "" when there is none
  std::string_view longName;   // "--quiet"
  std::string_view help;       // what the option does, for the option list
  bool Options::*setting;      // the setting it switches on, or null
  // An option with a value ("--jobs N" or "--jobs=N"): its name in the
  // option list, and its reader, which returns an error message or "". An
  // optional value is given only as "--name=VALUE".
  std::string_view value = {};
  std::string (*read)(Options&, std::string_view) = nullptr;
  bool optionalValue = false;
};

// The options, in the order of the option list.
std::span<const OptionRow> OptionTable();

// Reads the options from the front of args (the arguments after the program
// name). An argument that starts with "-" (a lone "-" is a name) before "--"
// or the first name is an option; the first one that the table does not know
// stops the reading and is kept in unknown.
Options ParseOptions(const std::vector<std::string>& args);

// The option list that follows the usage screen for --help, one line each.
std::vector<std::string> OptionHelpLines();

}  // namespace tevo
