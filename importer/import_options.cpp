/*
 * Holds the two usage screens and sorts the command line into flags and operands. The parser walks
 * the arguments once, setting flags as it meets them and collecting the rest, and counts the
 * operands only afterwards, so options may stand before, between or after SOURCE and CASE. It
 * prints nothing and opens no file: a usage error goes back to the caller as text.
 */
#include "importer/import_options.h"

namespace tevo::import {

// Ends with a newline because the caller appends its hint about --help directly after it.
const char* const ImportUsageLine = "Usage: tevo-import [OPTIONS] SOURCE [CASE]\n";

// The limits, option names and exit statuses are typed into this text, not taken from the
// constants, so a change to any of them has to be made here as well.
const char* const ImportHelpText =
    "Usage: tevo-import [OPTIONS] SOURCE [CASE]\n"
    "Converts a load-flow case file into the .PRN table that tevo reads.\n"
    "\n"
    "SOURCE is a MATPOWER case file (version 2: mpc.baseMVA, mpc.bus, mpc.gen,\n"
    "mpc.branch and, if present, mpc.bus_name; other fields are ignored) or an\n"
    "IEEE Common Data Format file. The format is recognised from the content,\n"
    "not from the extension. The table is written to CASE.PRN: CASE's folder is\n"
    "kept and its file name upper-cased, as tevo does (a .PRN extension of CASE\n"
    "is taken off first). Without CASE it is SOURCE's base name without its\n"
    "extension, upper-cased, in the current folder (case14.m gives CASE14.PRN).\n"
    "The file appears complete or not at all.\n"
    "\n"
    "Options:\n"
    "  --strict    refuse (write nothing) when a part of the network that changes\n"
    "              its load flow would be dropped (taps, phase shifts, shunts)\n"
    "  --force     replace an existing CASE.PRN (otherwise it is left alone)\n"
    "  --report    print the mapping: source bus -> .PRN bus, branch row -> link\n"
    "  --large     convert cases beyond 50 buses or 200 links, for tevo --large\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "The mapping:\n"
    "  - values per unit on 100 MVA: another base is converted (impedances x\n"
    "    100/base, charging x base/100), powers are MW and Mvar / 100; a link\n"
    "    takes half of the source's total line charging B;\n"
    "  - isolated buses (type 4), out-of-service generators and branches, and\n"
    "    branches at isolated buses are left out (and listed);\n"
    "  - buses are numbered 1..n in the order of the source's bus rows; a bus\n"
    "    keeps its name (bytes other than letters, digits and _ . + - become _,\n"
    "    cut to 20) or is Bus_<number>, all of them so when names are missing\n"
    "    or repeat; links are Link_1..Link_m in branch order, parallel branches\n"
    "    kept as parallel links;\n"
    "  - generators at one bus are summed; the last in-service one sets |V|;\n"
    "  - the swing bus is the first reference bus with an in-service generator,\n"
    "    else the first PV bus with one, as standard error then says (|V| its\n"
    "    set point, the angle the bus's angle in the source); other reference and PV buses with an in-service\n"
    "    generator are G rows (P = generation - load, |V|); every other bus is\n"
    "    an L row (P and Q = generation - load);\n"
    "  - what a .PRN cannot hold is dropped: transformer taps, phase shifts,\n"
    "    bus shunts, generator reactive limits, and in the IEEE format area and\n"
    "    loss-zone data. Each affected row gets a remark, e.g. (tap 0.978\n"
    "    dropped), and standard error one line per kind.\n"
    "Refused: a bus not connected to the swing bus, a branch with zero\n"
    "impedance or from a bus to itself, no generator bus, a generator set point\n"
    "of 0, more than 50 buses or 200 links without --large.\n"
    "\n"
    "Exit status: 0 written; 1 failed or refused (nothing written, a message on\n"
    "standard error, with the SOURCE line where it applies); 2 usage error.\n";

// Flags are only ever set, not cleared, so options should come in freshly constructed. After a
// false return it may be partly filled; error is written only in that case.
bool ParseImportArguments(const std::vector<std::string>& args, ImportOptions& options,
                          std::string& error) {
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    // An empty argument and a lone "-" count as operands. After "--" everything does, so "--
    // -net.m" names a source that begins with a dash, and a second "--" is an operand too.
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "--report") {
      options.report = true;
    } else if (arg == "--large") {
      options.large = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      // The first unknown option ends the parse, even after --help. Short options cannot be
      // joined: "-hx" is unknown.
      error = "unknown option " + arg;
      return false;
    }
  }
  // Comes before the operand checks so that --help and --version work without a SOURCE. The caller
  // must test these two flags before using source, which is still empty here.
  if (options.help || options.version) return true;
  if (operands.empty()) {
    error = "no SOURCE given";
    return false;
  }
  if (operands.size() > 2) {
    // Names the first operand too many: for "a b c d" that is c.
    error = "too many arguments (" + operands[2] + ")";
    return false;
  }
  options.source = operands[0];
  if (operands.size() == 2) {
    // Tells a CASE given as empty text, which is refused later, from no CASE at all, where
    // SOURCE's base name is used.
    options.caseName = operands[1];
    options.caseGiven = true;
  }
  return true;
}

}  // namespace tevo::import
