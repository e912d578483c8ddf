// The two files of a run: the input, read whole into memory, and the report,
// which is first a temporary file beside it and takes the report's name only
// once the whole report is in it, so a failed run never spoils an earlier
// report nor leaves an empty one.
#pragma once

#include <string>
#include <string_view>

namespace tevo {

// The input file: opened at the start of the run, read whole when the case is
// read, closed at the end.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens path for reading; 0 or the errno of the failure (a directory fails
  // with EISDIR).
  int Open(const std::string& path);

  // The bytes from the present position to the end; 0 or the errno.
  int ReadAll(std::string& bytes);

  // 0 or the errno of the close; closing a file that is not open does nothing.
  int Close();

 private:
  int fd_ = -1;
};

class ReportFile {
 public:
  ReportFile() = default;
  ~ReportFile();  // removes a temporary file that was not committed
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Checks that the report at path can be written (an existing entry must
  // open for writing; it is not changed) and creates the temporary file in
  // its directory. 0 or the errno of the failure.
  int Create(const std::string& path);

  // Writes text to the temporary file, flushes and closes it, gives it the
  // permissions of a newly created file and renames it to the report's name.
  // 0 or the errno of the failure, after which the temporary file is gone.
  int Commit(std::string_view text);

  // Removes the temporary file, if there is one.
  void Discard();

  const std::string& Path() const { return path_; }
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  int Fail(int code);

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace tevo
