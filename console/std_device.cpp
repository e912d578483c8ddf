#include "console/std_device.h"

#include "console/run_stop.h"
#include "platform/descriptors.h"
#include "platform/key_reader.h"

namespace tevo {

namespace {

// Large enough that a whole run usually leaves in one write.
constexpr std::size_t BufferLimit = 1 << 16;

}  // namespace

StdDevice::StdDevice() : StdDevice(1, 2, 0, tevo::IsTerminal(1)) {}

StdDevice::StdDevice(int outFd, int errFd, int inFd, bool terminal)
    : outFd_(outFd),
      errFd_(errFd),
      inFd_(inFd),
      terminal_(terminal),
      answerable_(tevo::IsTerminal(inFd) && tevo::IsTerminal(outFd)) {}

void StdDevice::Out(std::string_view bytes) {
  pending_.append(bytes);
  if (terminal_ || pending_.size() >= BufferLimit) Flush();
}

void StdDevice::Flush() {
  if (pending_.empty()) return;
  const int code = WriteAll(outFd_, pending_);
  // Dropped either way: after a failure nothing more is tried with it.
  pending_.clear();
  if (code != 0) IoErrorStop(code);
}

void StdDevice::Err(std::string_view bytes) {
  Flush();
  const int code = WriteAll(errFd_, bytes);
  if (code != 0) IoErrorStop(code);
}

// Without a terminal on both sides the prompt is shown all the same and the
// run goes on: a pipe or a file would otherwise hold it for a key nobody
// sees asked for.
void StdDevice::ReadKey() {
  Flush();
  if (answerable_) ReadOneKey(inFd_);
}

void StdDevice::ReadLine() {
  Flush();
  if (answerable_) ReadOneLine(inFd_);
}

}  // namespace tevo
