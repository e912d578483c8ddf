/*
 * Plans and writes the extra files that go beside the report. The constructors turn the wanted
 * options, or a list of suffixes, into a list of names, and that list fixes the order for
 * checking, writing and showing the paths. Check is meant to run before the solve and tries each
 * name without placing anything. The Write overloads differ only in where the texts come from;
 * they meet in WriteEach, which fills all files before it puts the first in place.
 */
#include "driver/result_files.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "console/console_routines.h"
#include "console/run_stop.h"
#include "driver/case_argument.h"
#include "platform/case_files.h"
#include "platform/case_names.h"
#include "report/csv_results.h"
#include "report/json_results.h"
#include "report/svg_picture.h"

namespace tevo {

namespace {

// One possible file: the option that asks for it, what replaces the report's extension, and the
// content to request. An option may own several rows, as --csv does.
struct Kind {
  bool Options::*wanted;
  std::string_view suffix;
  ResultFiles::Content content;
  bool fullCaseOnly;
};

// In the order they are written.
constexpr Kind Kinds[] = {
    {&Options::json, ".JSON", ResultFiles::Content::Json, false},
    {&Options::csv, "-BUSES.CSV", ResultFiles::Content::Buses, false},
    {&Options::csv, "-LINKS.CSV", ResultFiles::Content::Links, false},
    {&Options::csv, "-GENERATORS.CSV", ResultFiles::Content::Generators, true},
    {&Options::svg, ".SVG", ResultFiles::Content::Picture, false},
};

// Serves both network types; the overload of each writer is chosen by the type of net.
template <typename Net>
std::string Bytes(ResultFiles::Content content, const Net& net, std::string_view inputPath,
                  const RunStamp& stamp) {
  switch (content) {
    case ResultFiles::Content::Json: return JsonResults(net, inputPath, stamp);
    case ResultFiles::Content::Buses: return BusesCsv(net, stamp.id);
    case ResultFiles::Content::Links: return LinksCsv(net, stamp.id);
    case ResultFiles::Content::Picture: return SvgPicture(net, stamp);
    case ResultFiles::Content::Generators: break;  // full cases only
  }
  return {};
}

// A failure has shown its message already.
void StopIfFailed(bool ok) {
  if (!ok) throw RunStop("");
}

}  // namespace

// The list is settled here, so Check, Write and Paths agree on the same files. With --csv alone it
// has two entries, or three for a full case.
ResultFiles::ResultFiles(const Options& options, const CaseFolder& folder,
                         std::string_view reportName, bool fullCase)
    : folder_(folder) {
  for (const Kind& kind : Kinds) {
    if (!(options.*kind.wanted) || (kind.fullCaseOnly && !fullCase)) continue;
    Add(reportName, kind.suffix, kind.content);
  }
}

ResultFiles::ResultFiles(const CaseFolder& folder, std::string_view reportName,
                         const std::vector<std::string>& suffixes)
    : folder_(folder) {
  // The content given here is only a filler: these files are written from a vector of texts,
  // matched by position, and that path does not read it.
  for (const std::string& suffix : suffixes) Add(reportName, suffix, Content::Json);
}

void ResultFiles::Add(std::string_view reportName, std::string_view suffix, Content content) {
  // A report name cut to the longest a file may have has lost its extension.
  const bool cut = !reportName.ends_with(ReportExtension);
  // Used only when the extension is there. For a cut name the length may even wrap below zero,
  // which substr limits to the whole name.
  const std::string_view base = reportName.substr(0, reportName.size() - ReportExtension.size());
  std::string name(cut ? reportName : base);
  name.append(suffix);
  // The limit is applied to the full name, folder part included.
  const bool whole = !cut && name.size() <= MaxFileNameLength;
  const std::string fileName = FilePart(name);
  // The folder is searched only for a whole name. Another one is kept as formed, for the message,
  // and Create refuses it.
  files_.push_back({name, whole ? FindCaseFile(folder_.Fd(), fileName) : fileName, whole, content});
}

std::vector<std::string> ResultFiles::Paths() const {
  std::vector<std::string> paths;
  for (const File& file : files_) paths.push_back(folder_.Name() + file.fileName);
  return paths;
}

// Shared by Check and WriteEach, so a name that passes the first is tried under the same rules
// again when it is written.
void ResultFiles::Create(Console& console, OutputFile& out, const File& file,
                         const InputFile& input) const {
  // A name that cannot be formed whole is refused: cut, it could even be
  // the input's.
  const int code = file.whole ? out.Create(folder_, file.fileName, input) : ENAMETOOLONG;
  // Handled before CheckIo because this result has its own message, which names the path in the
  // middle.
  if (code == OutputIsTheInput) {
    throw RunStop(TextWithName("Cannot Create Output File: ", out.Path(), " is the input file."));
  }
  bool ok = false;
  CheckIo(console, code, ok, "Cannot Create Output File ", file.name, "");
  StopIfFailed(ok);
}

void ResultFiles::Check(Console& console, const InputFile& input) const {
  for (const File& file : files_) {
    // A new object for each file, gone at the end of the round. It is neither filled nor placed,
    // so an existing file of that name is not replaced.
    OutputFile probe;
    Create(console, probe, file, input);
  }
}

void ResultFiles::Write(Console& console, const std::function<std::string(Content)>& bytesOf,
                        const InputFile& input) const {
  WriteEach(console, [&](std::size_t i) { return bytesOf(files_[i].content); }, input);
}

// The texts go by position: bytes must hold one for each file, in the order of the suffixes given
// to the constructor.
void ResultFiles::Write(Console& console, const std::vector<std::string>& bytes,
                        const InputFile& input) const {
  WriteEach(console, [&](std::size_t i) { return bytes[i]; }, input);
}

void ResultFiles::WriteEach(Console& console, const std::function<std::string(std::size_t)>& bytesOf,
                            const InputFile& input) const {
  // Every file written first, then all put in place: a write that fails
  // leaves every earlier file as it was.
  bool ok = false;
  // Pointers let the vector grow without moving an OutputFile that holds an unfinished file.
  std::vector<std::unique_ptr<OutputFile>> written;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const File& file = files_[i];
    // Made before the file is created and dropped at the end of the round, so only one text is
    // held here at a time.
    const std::string bytes = bytesOf(i);
    auto out = std::make_unique<OutputFile>();
    Create(console, *out, file, input);
    CheckIo(console, out->Fill(bytes), ok, "Error Writing ", file.name, ". Check output disk.");
    StopIfFailed(ok);
    // Keeps the filled file alive for the second loop; a stop before that loop places none of
    // them.
    written.push_back(std::move(out));
  }
  // Both lists have the same length and order here, because the first loop adds one entry per file
  // or throws. A failure in this loop leaves the files before it already replaced.
  for (std::size_t i = 0; i < written.size(); ++i) {
    CheckIo(console, written[i]->Place(), ok, "Error Writing ", files_[i].name,
            ". Check output disk.");
    StopIfFailed(ok);
  }
}

// Wraps the network in a callback, so that each text is built only when its turn comes.
void ResultFiles::Write(Console& console, const Network& net, std::string_view inputPath,
                        const InputFile& input, const RunStamp& stamp) const {
  Write(console, [&](Content content) { return Bytes(content, net, inputPath, stamp); }, input);
}

void ResultFiles::Write(Console& console, const LargeNetwork& net, std::string_view inputPath,
                        const InputFile& input, const RunStamp& stamp) const {
  Write(console, [&](Content content) { return Bytes(content, net, inputPath, stamp); }, input);
}

}  // namespace tevo
