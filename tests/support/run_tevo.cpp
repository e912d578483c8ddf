/*
 * Runs a program as a child process and collects its exit status and output, and manages the
 * scratch folders it works in. RunTevo prepares files, arguments and any pipe before the fork, so
 * the child only has to rearrange descriptors, change user if asked and exec. The parent then
 * calls the hook, drains the pipe, waits for the child and reads the output files, in that order.
 */
#include "support/run_tevo.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tevo::testing {

namespace {

// TEST_TMPDIR, when the test runner sets it, wins over the system's temporary folder.
std::filesystem::path TempRoot() {
  if (const char* t = std::getenv("TEST_TMPDIR")) return t;
  return std::filesystem::temp_directory_path();
}

std::atomic<int> scratchCounter{0};

}  // namespace

// A file that cannot be opened gives an empty string, not an exception.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ScratchDir::ScratchDir() {
  // The process id separates test processes running side by side, and the counter separates
  // folders within one process.
  const auto stamp = std::to_string(::getpid()) + "-" + std::to_string(scratchCounter++);
  path_ = TempRoot() / ("tevo-test-" + stamp);
  // Process ids are reused, so a folder left by an earlier run may still have this name.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  // The overload with an error code does not throw; an exception leaving a destructor would end
  // the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  const auto file = path_ / name;
  // The name may hold subfolders, as in "a/b.txt".
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ScratchDir::Read(const std::string& name) const { return ReadFile(path_ / name); }

bool ScratchDir::Exists(const std::string& name) const {
  // symlink_status looks at the link itself, so a dangling symbolic link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name));
}

std::vector<std::string> ScratchDir::List(const std::string& sub) const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_ / sub)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

RunResult RunTevo(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                  const RunOptions& options) {
  // Output goes to files beside the scratch folder, so a large output cannot
  // block the child on a full pipe.
  char outName[] = "/tmp/tevo-out-XXXXXX";
  char errName[] = "/tmp/tevo-err-XXXXXX";
  char inName[] = "/tmp/tevo-in-XXXXXX";
  const int outFd = ::mkstemp(outName);
  const int errFd = ::mkstemp(errName);
  const int inFd = ::mkstemp(inName);
  if (outFd < 0 || errFd < 0 || inFd < 0) throw std::runtime_error("mkstemp failed");
  if (options.stdinText) {
    const std::string& text = *options.stdinText;
    // Writing leaves the file offset at the end, and the child's descriptor shares that offset, so
    // it must go back to 0 or the child would read nothing.
    if (::write(inFd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      throw std::runtime_error("cannot write standard input file");
    }
    ::lseek(inFd, 0, SEEK_SET);
  }

  const std::string program = options.program.empty() ? TEVO_BINARY : options.program;
  std::vector<std::string> argvText;
  if (options.shellPrefix.empty()) {
    argvText.push_back(program);
    argvText.insert(argvText.end(), args.begin(), args.end());
  } else {
    // With sh -c, the word after the command becomes $0. Prefix "ulimit -f 1" and two arguments
    // give: ulimit -f 1; exec "$0" "$1" "$2". The quotes keep spaces in arguments, and exec lets
    // the program take over the shell's process id, so signals and the exit status are its own.
    std::string command = options.shellPrefix + "; exec \"$0\"";
    for (std::size_t i = 0; i < args.size(); ++i) command += " \"$" + std::to_string(i + 1) + "\"";
    argvText = {"/bin/sh", "-c", command, program};
    argvText.insert(argvText.end(), args.begin(), args.end());
  }
  std::vector<char*> argv;
  // These pointers reach into argvText, which must stay unchanged until execv.
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  // -1 marks an end that is not open; the later code tests for it.
  int outPipe[2] = {-1, -1};
  if ((options.pipeStdout || options.brokenPipeStdout) && ::pipe(outPipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (options.brokenPipeStdout) {
    ::close(outPipe[0]);  // before the child exists: no reader is ever left
    outPipe[0] = -1;
  }

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The child leaves by _exit, so it does not flush buffers or run exit handlers copied from the
    // test. Status 126 means the folder change failed, 125 the user change, 127 the exec.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    if (options.closedStdin) {
      ::close(0);
    } else if (options.stdinText) {
      ::dup2(inFd, 0);
    } else {
      const int devNull = ::open("/dev/null", O_RDONLY);
      ::dup2(devNull, 0);
      ::close(devNull);
    }
    ::dup2(outPipe[1] >= 0 ? outPipe[1] : outFd, 1);
    ::dup2(errFd, 2);
    if (outPipe[0] >= 0) ::close(outPipe[0]);
    if (outPipe[1] >= 0) ::close(outPipe[1]);
    ::close(inFd);
    ::close(outFd);
    ::close(errFd);
    // The order matters: once setuid has given up superuser rights, the groups can no longer be
    // changed.
    if (options.asUser && (::setgroups(0, nullptr) != 0 || ::setgid(*options.asUser) != 0 ||
                           ::setuid(*options.asUser) != 0)) {
      ::_exit(125);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  std::string piped;
  // While this side holds a writing end, the read loop below would never see the end of the
  // output.
  if (outPipe[1] >= 0) ::close(outPipe[1]);
  // The pipe is not read until this returns, so a child that fills it blocks meanwhile.
  if (options.whileRunning) options.whileRunning(pid);
  if (outPipe[0] >= 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(outPipe[0], buffer, sizeof buffer)) != 0) {
      // A read interrupted by a signal is tried again; another error ends the loop.
      if (n > 0) piped.append(buffer, static_cast<std::size_t>(n));
      else if (errno != EINTR) break;
    }
    ::close(outPipe[0]);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  ::close(inFd);
  ::close(outFd);
  ::close(errFd);

  RunResult result;
  // A child ended by SIGKILL (9) gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // With brokenPipeStdout alone this reads the unused output file, so out is empty.
  result.out = options.pipeStdout ? piped : ReadFile(outName);
  result.err = ReadFile(errName);
  ::unlink(outName);
  ::unlink(errName);
  ::unlink(inName);
  return result;
}

}  // namespace tevo::testing
