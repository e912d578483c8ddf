// The files of a case, all in one folder that is opened once: every later
// open, creation, rename and removal is relative to it, so a folder renamed
// during the run takes them along. The input is read into memory up to its
// first Ctrl-Z. An output file (the report, or any other result of the run)
// is written into an unnamed file in the folder that gets a name only once it
// is complete and is renamed over the earlier file at once, so a failed or
// killed run never spoils an earlier file nor leaves a temporary one.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tevo {

// The largest input accepted, up to its first Ctrl-Z: a full 50-bus case
// with long remarks is a few tens of KB.
inline constexpr std::size_t MaxInputBytes = std::size_t{64} << 20;
// The same for a case read with tables sized from its counts: a case of
// 10,000,000 buses and as many links takes about 1 GB.
inline constexpr std::size_t MaxLargeInputBytes = std::size_t{4} << 30;

// A file's identity, its device and inode: an output whose name leads to it
// (a link to it, say) is that file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// The folder part of a case name ("sub/" of "sub/CASE1.PRN"; "" is the
// working folder), opened once.
class CaseFolder {
 public:
  CaseFolder() = default;
  ~CaseFolder();
  CaseFolder(const CaseFolder&) = delete;
  CaseFolder& operator=(const CaseFolder&) = delete;

  // Opens folder (its name as given, with its '/'); 0 or the errno.
  int Open(const std::string& folder);
  int Fd() const { return fd_; }
  const std::string& Name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
};

// The input file: opened at the start of the run, read when the case is
// read, closed at the end.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens fileName in folder for reading; 0 or the errno of the failure (a
  // directory fails with EISDIR).
  int Open(const CaseFolder& folder, const std::string& fileName);

  // The bytes from the present position up to the first Ctrl-Z (left out)
  // or the end; 0 or the errno. A regular file of more than maxBytes is
  // EFBIG from its size, unread; a stream that has more than maxBytes before
  // either is EFBIG, found without holding more than maxBytes.
  int ReadAll(std::string& bytes, std::size_t maxBytes = MaxInputBytes);

  // 0 or the errno of the close; closing a file that is not open does nothing.
  int Close();

  // The file's identity, so that no output replaces it.
  FileIdentity Identity() const { return identity_; }

 private:
  int fd_ = -1;
  FileIdentity identity_;
};

// Create's answer when the output's name is the input file itself (a link to
// it, say): it is not an errno.
inline constexpr int OutputIsTheInput = -1;

// Whether an output may replace an existing file of its name.
enum class Existing { Replace, Keep };

// An output file of the run: checked when the run starts, written whole when
// the run has its results. The temporary file lives in the same folder; the
// earlier file's permission bits, owner and group (where allowed) pass to
// the new one.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // discards what was not committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks that fileName in folder can be written and replaced, without
  // changing an existing file (a directory gives EISDIR; the input file
  // gives OutputIsTheInput), and prepares the temporary file. Where the
  // folder does not let the rename replace the earlier file (a sticky folder
  // and a file of another owner) but the file itself may be written, the
  // commit writes it in place. 0 or the errno of the failure. With
  // Existing::Keep an existing entry of that name is EEXIST, now and, decided
  // atomically, when the file takes its name.
  int Create(const CaseFolder& folder, const std::string& fileName, const InputFile& input);
  int Create(const CaseFolder& folder, const std::string& fileName, FileIdentity input,
             Existing existing = Existing::Replace);

  // Writes text, gives the file its permissions and puts it in place under
  // fileName. 0 or the errno of the failure, after which the temporary file
  // is gone and the earlier file untouched (but for an in-place write).
  int Commit(std::string_view text);

  // Commit in two parts, so that several files can all be written before
  // any of them replaces its earlier file: Fill writes text and gives the
  // file its permissions (an in-place write is then done), Place puts it in
  // place. Each gives 0 or the errno of the failure, after which the
  // temporary file is gone.
  int Fill(std::string_view text);
  int Place();

  // Removes the temporary file, if there is one.
  void Discard();

  // The folder's name and the file's, as the messages show it.
  const std::string& Path() const { return path_; }

  // The named temporary file is used even where the unnamed one would work:
  // for the tests of the fallback.
  static void UseNamedTemporaryOnly(bool named = true);

 private:
  enum class Kind { None, Unnamed, Named, InPlace };

  int CreateUnnamed();
  int CreateNamed();
  int SetPermissions();
  int PutInPlace();

  Kind kind_ = Kind::None;
  Existing existing_ = Existing::Replace;
  bool filled_ = false;  // Fill done, Place not yet
  int folderFd_ = -1;
  std::string fileName_;
  std::string path_;
  int fd_ = -1;
  std::string temporary_;  // the named temporary file's name
  int slot_ = -1;          // its slot in the signal cleanup
  bool hadEarlier_ = false;
  mode_t earlierMode_ = 0;
  uid_t earlierOwner_ = 0;
  gid_t earlierGroup_ = 0;
};

}  // namespace tevo
