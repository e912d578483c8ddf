#include "driver/options.h"

#include <array>

namespace tevo {

namespace {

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
};

constexpr std::string_view EndOfOptions = "--";
// The column of the help texts: the longest option name and a blank.
constexpr std::size_t NameWidth = 17;

const OptionRow* FindOption(std::string_view arg) {
  for (const OptionRow& row : Table) {
    if (arg == row.longName || (!row.shortName.empty() && arg == row.shortName)) return &row;
  }
  return nullptr;
}

// The command line with the options among names moved before them, when
// that leaves one name.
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

std::span<const OptionRow> OptionTable() { return Table; }

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::size_t i = 0;
  bool ended = false;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == EndOfOptions) {
      ++i;
      ended = true;
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') break;  // the case name
    const OptionRow* row = FindOption(arg);
    if (row == nullptr) {
      options.unknown = arg;
      return options;
    }
    options.*(row->setting) = true;
  }
  options.cases.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  if (!ended) {
    options.reordered =
        Reordered(std::vector<std::string>(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i)),
                  options.cases);
  }
  return options;
}

std::vector<std::string> OptionHelpLines() {
  std::vector<std::string> lines{"Options, before <filename>:"};
  for (const OptionRow& row : Table) {
    std::string names = row.shortName.empty() ? "    " : std::string(row.shortName) + ", ";
    names.append(row.longName);
    names.resize(NameWidth, ' ');
    lines.push_back("  " + names + std::string(row.help));
  }
  std::string end(EndOfOptions);
  end.resize(NameWidth, ' ');
  lines.push_back("  " + end + "ends the options (for a case name that starts with -)");
  return lines;
}

}  // namespace tevo
