// The result files for other tools that the options ask for (--json, --csv,
// --svg): their names beside the report, the check at the start of the run
// that each can be written, and their writing once the report is in place.
// Each is written whole to a temporary file and renamed over the old one, as
// the report is, and only once all are written, so a failed run or write
// leaves the earlier ones as they were.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "network/large_network.h"
#include "network/network.h"
#include "platform/case_files.h"
#include "platform/console.h"
#include "report/run_stamp.h"

namespace tevo {

class ResultFiles {
 public:
  enum class Content { Json, Buses, Links, Generators, Picture };

  // The files the options ask for, in the report's folder, named after the
  // report (reportName as formed, ending in ".SOL") by its rules: an existing
  // file whose name differs only in case is replaced. A full case has a
  // table of generators besides. The folder must outlive this.
  ResultFiles(const Options& options, const CaseFolder& folder, std::string_view reportName,
              bool fullCase = false);
  // Files of other contents, the report's name with each suffix in place
  // of its extension, written by Write with their bytes in that order.
  ResultFiles(const CaseFolder& folder, std::string_view reportName,
              const std::vector<std::string>& suffixes);

  // At the start of the run: stops it with a worded message when a name
  // cannot be formed whole, a file cannot be created or is the input.
  void Check(Console& console, const InputFile& input) const;

  // After the report: writes every file, of either set of tables, each
  // with the run's stamp, and then replaces the earlier ones in the order of
  // the files (JSON, buses, links, picture); a failed write stops the run
  // with a worded message.
  void Write(Console& console, const Network& net, std::string_view inputPath,
             const InputFile& input, const RunStamp& stamp) const;
  void Write(Console& console, const LargeNetwork& net, std::string_view inputPath,
             const InputFile& input, const RunStamp& stamp) const;
  // The same for any results: bytes gives each file's content.
  void Write(Console& console, const std::function<std::string(Content)>& bytes,
             const InputFile& input) const;
  // The files of the suffixes, each with its bytes.
  void Write(Console& console, const std::vector<std::string>& bytes, const InputFile& input) const;

  // The files written, for the closing screen.
  std::vector<std::string> Paths() const;

 private:
  struct File {
    std::string name;      // as formed from the report's name
    std::string fileName;  // the file to replace or create, in the folder
    bool whole;            // false when the name would be too long for a file
    Content content;
  };
  // Adds the file of the report's name with suffix for its extension.
  void Add(std::string_view reportName, std::string_view suffix, Content content);
  // Creates out for file, stopping the run with a worded message on failure.
  void Create(Console& console, OutputFile& out, const File& file, const InputFile& input) const;
  void WriteEach(Console& console, const std::function<std::string(std::size_t)>& bytesOf,
                 const InputFile& input) const;

  const CaseFolder& folder_;
  std::vector<File> files_;
};

}  // namespace tevo
