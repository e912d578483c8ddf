// Entry point of tevo-import: runs the conversion and moves its texts to
// standard output and standard error.
#include <unistd.h>

#include <string>
#include <vector>

#include "importer/import_program.h"
#include "platform/process_setup.h"
#include "platform/descriptors.h"

int main(int argc, char** argv) {
  tevo::PrepareProcess();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string out;
  std::string err;
  int status = tevo::import::RunImport(args, out, err);
  tevo::WriteAll(STDERR_FILENO, err);
  // A closed or full output is a failure too, though the file may stand.
  if (tevo::WriteAll(STDOUT_FILENO, out) != 0 && status == tevo::import::ImportWritten) {
    status = tevo::import::ImportFailed;
  }
  return status;
}
