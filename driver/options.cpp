/*
 * Turns the argument list into an Options value, driven by a single table of rows. ParseOptions
 * looks up each argument, sets the row's flag through a member pointer and hands a value to the
 * row's reader, until a case name, "--" or an error ends the loop. Errors are not thrown: they
 * come back as text in unknown or invalid, which the caller has to look at before using the rest.
 * The help list is made from the same table, so a new row is parsed and documented at once.
 */
#include "driver/options.h"

#include <array>
#include <charconv>

#include "platform/usable_cores.h"

namespace tevo {

namespace {

// Accepts digits only, over the whole text. "12x" fails because parsing ends before the x, "+3"
// because from_chars takes no plus sign, and a number too large for int by its error code. The
// value may have been overwritten even when the result is false, as with "12x".
bool ReadCount(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() && text[0] != '-';
}

// Clears both flags first, because branches are on by default: "generators" alone must leave them
// out.
std::string ReadKinds(Options& o, std::string_view kinds) {
  o.outageBranches = o.outageGenerators = false;
  while (true) {
    // Without a comma the position is npos and substr takes all that is left, which makes this the
    // last kind. A trailing comma, as in "branches,", leaves an empty kind that is refused.
    const std::size_t comma = kinds.find(',');
    const std::string_view kind = kinds.substr(0, comma);
    if (kind == "branches") {
      o.outageBranches = true;
    } else if (kind == "generators") {
      o.outageGenerators = true;
    } else {
      return "Option --contingencies takes branches, generators or both (branches,generators), "
             "not \"" + std::string(kinds) + "\".";
    }
    if (comma == std::string_view::npos) return "";
    kinds.remove_prefix(comma + 1);
  }
}

// Tests only that a name was given; the list file is not opened here.
std::string ReadList(Options& o, std::string_view list) {
  o.contingencyList = list;
  return list.empty() ? "Option --contingency-list takes the name of a list file." : "";
}

// Zero is refused although it is the default in Options, where it stands for every core. Leaving
// the option out is the way to get that.
std::string ReadJobs(Options& o, std::string_view jobs) {
  if (ReadCount(jobs, o.jobs) && o.jobs >= 1 && o.jobs <= MaxJobs) return "";
  return "Option --jobs takes a number of threads from 1 to " + std::to_string(MaxJobs) +
         ", not \"" + std::string(jobs) + "\".";
}

// "2/4" splits at the slash into index 2 and count 4. "0/4" and "5/4" fail the range tests, and
// "1/2/3" fails because "2/3" is no number. The two range tests together also rule out a count of
// zero.
std::string ReadShard(Options& o, std::string_view shard) {
  const std::size_t slash = shard.find('/');
  if (slash != std::string_view::npos && ReadCount(shard.substr(0, slash), o.shardIndex) &&
      ReadCount(shard.substr(slash + 1), o.shardCount) && o.shardIndex >= 1 &&
      o.shardIndex <= o.shardCount) {
    return "";
  }
  return "Option --shard takes K/N, the K-th of N slices (1 <= K <= N), not \"" +
         std::string(shard) + "\".";
}

// Several rows may share a flag: a list file or a shard switches the study on without
// --contingencies. The row of --jobs has no flag, since a thread count alone asks for no study.
constexpr std::array Table{
    OptionRow{"-h", "--help", "this screen and the options", &Options::help},
    OptionRow{"", "--version", "the program's name and version", &Options::version},
    OptionRow{"-q", "--quiet",
              "nothing on standard output; errors and warnings still on standard error",
              &Options::quiet},
    OptionRow{"", "--json", "also CASE.JSON: the results at full precision, for scripts",
              &Options::json},
    OptionRow{"", "--csv", "also CASE-BUSES.CSV and CASE-LINKS.CSV, for spreadsheets",
              &Options::csv},
    OptionRow{"", "--svg", "also CASE.SVG: a picture of voltages, flows and convergence",
              &Options::svg},
    OptionRow{"", "--large", "cases of any size, by the sparse engine", &Options::large},
    OptionRow{"", "--q-limits", "case files: hold generators within their reactive limits",
              &Options::qLimits},
    OptionRow{"", "--flat-start", "case files: start load buses at 1 p.u. and 0 degrees",
              &Options::flatStart},
    OptionRow{"", "--timings", "the time of each stage on standard error", &Options::timings},
    OptionRow{"", "--contingencies",
              "case files: the N-1 study, each branch (KINDS: branches,generators) out in turn",
              &Options::contingencies, "KINDS", ReadKinds, true},
    OptionRow{"", "--contingency-list", "case files: the outages of a list file instead",
              &Options::contingencies, "LIST", ReadList},
    OptionRow{"", "--jobs", "solve the outages on N threads (default: every core)", nullptr, "N",
              ReadJobs},
    OptionRow{"", "--shard", "solve the K-th of N slices of the outages only",
              &Options::contingencies, "K/N", ReadShard},
    OptionRow{"", "--merge-contingencies",
              "<filename> SHARD-FILES...: join the files of --shard into the study's",
              &Options::mergeContingencies},
};

constexpr std::string_view EndOfOptions = "--";
// The column of the help texts: the longest option name and a blank.
constexpr std::size_t NameWidth = 17;

// The row of arg, which may carry its value after "=" (then set in value).
const OptionRow* FindOption(std::string_view arg, std::string_view& value, bool& valued) {
  // Reset here so that a match by plain name leaves no value behind.
  valued = false;
  for (const OptionRow& row : Table) {
    if (arg == row.longName || (!row.shortName.empty() && arg == row.shortName)) return &row;
    // Only a row with a reader matches with "=", so "--json=1" is unknown. The size test guards
    // the index, and "=" must follow the name directly. "--jobs=4" gives the value "4".
    if (row.read != nullptr && arg.size() > row.longName.size() && arg.starts_with(row.longName) &&
        arg[row.longName.size()] == '=') {
      value = arg.substr(row.longName.size() + 1);
      valued = true;
      return &row;
    }
  }
  return nullptr;
}

// The command line with the options among names moved before them, when
// that leaves one name.
const OptionRow* FindOption(std::string_view arg) {
  // For callers that only need to know whether the argument is an option; the value is dropped.
  std::string_view value;
  bool valued = false;
  return FindOption(arg, value, valued);
}

// Builds a suggestion to show, not a list to run. "SAMPLE --json" gives "tevo --json SAMPLE".
// "SAMPLE --jobs 4" gives nothing, because the 4 counts as a second name.
std::string Reordered(const std::vector<std::string>& options,
                      const std::vector<std::string>& names) {
  std::vector<std::string> late;
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    (FindOption(name) != nullptr ? late : kept).push_back(name);
  }
  if (late.empty() || kept.size() != 1) return {};
  std::string command = "tevo";
  for (const std::string& option : options) command.append(" ").append(option);
  for (const std::string& option : late) command.append(" ").append(option);
  return command.append(" ").append(kept.front());
}

}  // namespace

// The table is static, so the span stays valid for the whole run.
std::span<const OptionRow> OptionTable() { return Table; }

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::size_t i = 0;
  bool ended = false;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The mark itself is skipped. Setting ended turns off the suggestion below, as whatever
    // follows is meant as a name.
    if (arg == EndOfOptions) {
      ++i;
      ended = true;
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') break;  // the case name
    std::string_view value;
    bool valued = false;
    const OptionRow* row = FindOption(arg, value, valued);
    if (row == nullptr) {
      // Returns with cases still empty, whatever names follow.
      options.unknown = arg;
      return options;
    }
    // Set before the value is read, so the flag can be on while invalid holds a message.
    if (row->setting != nullptr) options.*(row->setting) = true;
    if (row->read == nullptr) continue;
    // The next argument is taken as the value even when it starts with "-": in "--jobs --json" the
    // reader gets "--json" and refuses it. An optional value never takes the next argument, which
    // may be the case name.
    if (!valued && !row->optionalValue) {
      if (i + 1 == args.size()) {
        options.invalid = "Option " + std::string(row->longName) + " needs a value: " +
                          std::string(row->longName) + " " + std::string(row->value) + ".";
        return options;
      }
      value = args[++i];
      valued = true;
    }
    // Without its optional value the reader is not called and the defaults hold, so plain
    // --contingencies studies branches only.
    if (valued) options.invalid = row->read(options, value);
    if (!options.invalid.empty()) return options;
  }
  options.cases.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  if (!ended) {
    // The arguments before i are the options and values already read, kept in the order typed.
    options.reordered =
        Reordered(std::vector<std::string>(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i)),
                  options.cases);
  }
  return options;
}

std::vector<std::string> OptionHelpLines() {
  std::vector<std::string> lines{"Options, before <filename>:"};
  for (const OptionRow& row : Table) {
    // Four blanks take the place of "-q, ", so that the long names line up.
    std::string names = row.shortName.empty() ? "    " : std::string(row.shortName) + ", ";
    names.append(row.longName);
    if (!row.value.empty()) {
      names.append(row.optionalValue ? "[=" : " ").append(row.value).append(row.optionalValue ? "]" : "");
    }
    // A name too long for the column has its help on a line of its own.
    if (names.size() >= NameWidth) {
      lines.push_back("  " + names);
      names.clear();
    }
    // Pads the name, or after the clear above makes a blank column, so that the help text starts
    // at the same place in both cases.
    names.resize(NameWidth, ' ');
    lines.push_back("  " + names + std::string(row.help));
  }
  std::string end(EndOfOptions);
  end.resize(NameWidth, ' ');
  lines.push_back("  " + end + "ends the options (for a case name that starts with -)");
  return lines;
}

}  // namespace tevo
