/*
 * Carries one conversion from the arguments to the written table, collecting what is to be printed
 * in strings. RunImport wraps RunImportTexts, which answers usage errors, --help and --version
 * itself and leaves the rest to Convert. Convert reads the source, forms the target's name, then
 * parses, maps and formats the whole table in memory before it starts on the output, so a refusal
 * up to that point leaves an existing table alone. Refusals travel as CaseFileError and become a
 * message and an exit status in one place.
 */
#include "importer/import_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "casefile/case_format.h"
#include "casefile/case_file_error.h"
#include "importer/import_options.h"
#include "importer/prn_text.h"
#include "platform/case_files.h"
#include "platform/case_names.h"
#include "platform/text_bytes.h"
#include "platform/whole_file.h"
#include "tevo_version.h"

namespace tevo::import {

namespace {

constexpr const char* Program = "tevo-import";

// SOURCE's file name without its folder and its last extension.
std::string BaseName(const std::string& source) {
  std::string name = source.substr(DirectoryPart(source).size());
  const std::size_t dot = name.rfind('.');
  // Only the last extension goes: "a.b.m" gives "a.b". A name whose only dot comes first, such as
  // ".m", is kept whole.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// CASE may carry the table's extension, in any case ("out/case14.prn").
std::string WithoutTableExtension(std::string name) {
  const std::size_t file = DirectoryPart(name).size();
  // Needs at least one character before the extension, so a file name that is just ".prn" stays as
  // it is.
  if (name.size() > file + 4) {
    std::string tail = name.substr(name.size() - 4);
    // Folds ASCII letters only, whatever the locale, and in a copy: the name itself keeps its
    // case.
    for (char& c : tail) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (tail == ".PRN") name.erase(name.size() - 4);
  }
  return name;
}

std::string ErrnoText(int code) { return std::strerror(code); }

// Pads on the left; a text wider than the column is kept whole, and the test keeps the unsigned
// difference from wrapping.
std::string Padded(const std::string& text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

// The table written as tevo writes its report: an unnamed file in the
// table's folder that takes its name only when complete (so a kill leaves
// nothing behind, and the longest name has room), an earlier file's mode
// and owner kept, and never the source itself, whatever the links.
void WriteTable(const std::string& target, const std::string& prn, const std::string& source,
                FileIdentity sourceFile, bool force) {
  CaseFolder folder;
  OutputFile table;
  // Each step runs only while code is 0, so the first failure is the one that the messages below
  // report.
  int code = folder.Open(DirectoryPart(target));
  if (code == 0) {
    code = table.Create(folder, FilePart(target), sourceFile,
                        force ? Existing::Replace : Existing::Keep);
  }
  if (code == 0) code = table.Commit(prn);
  // Tested without regard to force: --force does not permit replacing the source.
  if (code == OutputIsTheInput) {
    throw CaseFileError(std::string(Program) + ": " + target + " would replace the source " +
                        source + "; nothing written.");
  }
  if (code == EEXIST && !force) {
    throw CaseFileError(std::string(Program) + ": " + target +
                        " exists; nothing written (--force replaces it).");
  }
  if (code != 0) {
    throw CaseFileError(std::string(Program) + ": cannot write " + target + ": " +
                        ErrnoText(code) + "; nothing written.");
  }
}

// The order matters: whatever can refuse the network runs before WriteTable, and the notes, drop
// lines and "wrote" line are added only after it has succeeded.
void Convert(const ImportOptions& options, std::string& out, std::string& err) {
  const std::string& source = options.source;
  std::string text;
  FileIdentity sourceFile;
  // The file's identity is taken along with its text, for WriteTable to compare with the target
  // later.
  if (const int code = ReadWholeFile(source, MaxSourceBytes, text, sourceFile); code != 0) {
    if (code == EFBIG) {
      throw CaseFileError(std::string(Program) + ": " + source + " is larger than " +
                          std::to_string(MaxSourceBytes >> 20) + " MiB; nothing written.");
    }
    throw CaseFileError(std::string(Program) + ": cannot read " + source + ": " + ErrnoText(code) +
                        "; nothing written.");
  }
  const std::string base = BaseName(source);
  const std::string caseArgument =
      options.caseGiven ? WithoutTableExtension(options.caseName) : base;
  // Tested after the extension is removed. Without a CASE the name comes from SOURCE, so this
  // message would not fit.
  if (options.caseGiven && caseArgument.empty()) {
    throw CaseFileError(std::string(Program) + ": CASE is empty; nothing written.");
  }
  // A folder is no case: the table would be its hidden ".PRN".
  if (NamesAFolder(caseArgument)) {
    throw CaseFileError(std::string(Program) + ": \"" + caseArgument +
                        "\" names a folder, not a case; nothing written.");
  }
  if (caseArgument.size() + 4 > MaxFileNameLength) {
    throw CaseFileError(std::string(Program) + ": \"" + caseArgument +
                        "\" cannot name a case (1 to 251 characters); nothing written.");
  }
  const std::string target = FormCaseName(caseArgument, ".PRN");

  const SourceCase c = ReadSourceCase(text, source);
  // The problem name comes from SOURCE's base name even when CASE names the table differently.
  const Conversion conversion = MapCase(c, {options.large, base});
  // Formatted before the strict check and the write, because a number the table cannot hold is
  // refused here.
  const std::string prn = PrnText(conversion.prn, source);

  if (options.strict) {
    // Collects all the offending drops, so that one run shows the user the full list. Drops that
    // leave the solution unchanged do not count. The final line gets no newline here, as the
    // handler in RunImportTexts adds it.
    std::string lines;
    for (const DropKind& drop : conversion.drops) {
      if (drop.changesSolution) lines += StrictLine(source, drop) + "\n";
    }
    if (!lines.empty()) {
      throw CaseFileError(lines + source +
                          ": nothing written: --strict refuses a conversion that drops part of "
                          "the network.");
    }
  }
  // Added before the write, so the mapping is still shown when the target exists or cannot be
  // written; a --strict refusal comes earlier and shows none.
  if (options.report) out += MappingTable(conversion);

  WriteTable(target, prn, source, sourceFile, options.force);
  for (const std::string& note : conversion.notes) err += source + ": " + note + "\n";
  for (const DropKind& drop : conversion.drops) err += DropLine(source, drop) + "\n";
  out += source + ": wrote " + target + " (" + std::to_string(conversion.prn.buses.size()) +
         " buses, " + std::to_string(conversion.prn.links.size()) + " links).\n";
}

}  // namespace

SourceCase ReadSourceCase(std::string_view text, const std::string& source) {
  return casefile::ReadCase(text, source);
}

// A nonzero prn is a row number counted from 1, hence the - 1 when indexing; 0 marks an entry that
// was left out, and its note takes the place of the name or the bus pair. The padding widths equal
// the lengths of the headings, such as 10 for "source bus".
std::string MappingTable(const Conversion& conversion) {
  std::string table = "source bus  .PRN bus  name\n";
  const auto& buses = conversion.prn.buses;
  for (const MapEntry& e : conversion.busMap) {
    table += Padded(std::to_string(e.source), 10) + "  ";
    if (e.prn == 0) {
      table += Padded("-", 8) + "  " + e.note + "\n";
    } else {
      table += Padded(std::to_string(e.prn), 8) + "  " +
               buses[static_cast<std::size_t>(e.prn - 1)].name +
               (e.prn == conversion.prn.swingBus ? " (swing bus)" : "") + "\n";
    }
  }
  table += "branch row  .PRN link  buses\n";
  const auto& links = conversion.prn.links;
  for (const MapEntry& e : conversion.branchMap) {
    table += Padded(std::to_string(e.source), 10) + "  ";
    if (e.prn == 0) {
      table += Padded("-", 9) + "  " + e.note + "\n";
    } else {
      const PrnLinkRow& l = links[static_cast<std::size_t>(e.prn - 1)];
      table += Padded(std::to_string(e.prn), 9) + "  " + std::to_string(l.from) + "-" +
               std::to_string(l.to) + "\n";
    }
  }
  return table;
}

namespace {

// Turns each outcome into an exit status and adds its text to out or err. Only CaseFileError and
// bad_alloc are caught; another exception goes on to the caller.
int RunImportTexts(const std::vector<std::string>& args, std::string& out, std::string& err) {
  ImportOptions options;
  std::string usageError;
  if (!ParseImportArguments(args, options, usageError)) {
    err += std::string(Program) + ": " + usageError + "\n" + ImportUsageLine +
           "Try 'tevo-import --help' for more.\n";
    return ImportUsage;
  }
  // Wins over --version when both are given. The status is ImportWritten, that is 0, though no
  // table is written.
  if (options.help) {
    out += ImportHelpText;
    return ImportWritten;
  }
  if (options.version) {
    out += std::string(Program) + " " + TEVO_VERSION + "\n";
    return ImportWritten;
  }
  try {
    Convert(options, out, err);
    return ImportWritten;
  } catch (const CaseFileError& failure) {
    err += failure.Message() + "\n";
  } catch (const std::bad_alloc&) {
    err += std::string(Program) + ": not enough memory; nothing written.\n";
  }
  return ImportFailed;
}

}  // namespace

int RunImport(const std::vector<std::string>& args, std::string& out, std::string& err) {
  // Every message shows the bytes that would control a terminal as \xNN:
  // names and fields of a source may hold any byte.
  std::string texts[2];
  // The run gets strings of its own, so the escaping covers just this run's text and not what the
  // caller already had in out and err.
  const int status = RunImportTexts(args, texts[0], texts[1]);
  out += LinesWithControlBytesShown(texts[0]);
  err += LinesWithControlBytesShown(texts[1]);
  return status;
}

}  // namespace tevo::import
