// Running the real tevo binary in end-to-end tests: a scratch folder per test
// and a child process with chosen arguments, standard input and environment.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tevo::testing {

struct RunResult {
  int exitCode = -1;   // the exit status, or 128 + signal number
  std::string out;     // standard output
  std::string err;     // standard error
};

struct RunOptions {
  // Text fed to standard input; nullopt gives /dev/null, and closedStdin
  // starts the program with descriptor 0 closed.
  std::optional<std::string> stdinText;
  bool closedStdin = false;
  // Standard output a pipe that this side reads to its end, instead of a
  // file; or a pipe whose reading end is already closed.
  bool pipeStdout = false;
  bool brokenPipeStdout = false;
  // Shell commands run before exec (for example "ulimit -f 1"); when set the
  // program is started through /bin/sh.
  std::string shellPrefix;
  // A user and group id to run as (the caller must be the superuser).
  std::optional<uid_t> asUser;
  // The program to run; empty gives this build's tevo.
  std::string program;
  // Called with the child's process id once it runs, before this side waits
  // for it (to signal it at a chosen point, say).
  std::function<void(pid_t)> whileRunning;
};
// Runs the tevo binary of this build (or options.program) in cwd.
RunResult RunTevo(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                  const RunOptions& options = {});

// A fresh empty folder below the test temporary folder, removed on exit.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // Writes a file below the folder (binary, exactly these bytes).
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Names of the entries of the folder (or a subfolder), sorted.
  std::vector<std::string> List(const std::string& sub = "") const;

 private:
  std::filesystem::path path_;
};

// Reads a whole file (binary).
std::string ReadFile(const std::filesystem::path& path);

}  // namespace tevo::testing
