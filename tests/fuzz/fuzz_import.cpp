// Feeds arbitrary bytes to both readers of tevo-import. A source either is
// refused with a CaseFileError or becomes a .PRN table that the program's
// own reader reads back to exactly the mapped values; anything else (a crash,
// a sanitizer report, another exception, a value that does not read back) is
// a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "console/run_stop.h"
#include "importer/case_mapping.h"
#include "casefile/cdf_reader.h"
#include "casefile/case_file_error.h"
#include "casefile/matpower_reader.h"
#include "importer/prn_text.h"
#include "network/large_network.h"
#include "network/reader.h"
#include "support/bits.h"
#include "support/memory_device.h"

namespace {

using namespace tevo;
using namespace tevo::import;
using namespace tevo::casefile;
using tevo::testing::SameBits;

void Require(bool promise) {
  if (!promise) std::abort();
}

// The table read back by the program's reader holds the mapped case: the
// fixed tables' reader up to their size, the large tables' one beyond it.
template <typename Tables>
void CheckReadBack(const PrnCase& prn, const std::string& text) {
  auto net = std::make_unique<Tables>();
  testing::MemoryDevice device;
  Console console(device);
  InputText in(text);
  try {
    ReadNetwork(*net, in, console);
  } catch (const RunStop&) {
    std::abort();  // a converted case the program refuses
  }
  Require(net->NBus == static_cast<int>(prn.buses.size()));
  Require(net->NLink == static_cast<int>(prn.links.size()));
  Require(net->ProblemName == prn.problemName);
  Require(net->SwingBus == prn.swingBus);
  Require(SameBits(net->V[prn.swingBus].re, prn.swingV) && SameBits(net->SwingAngle, prn.swingAngle));
  for (int k = 1; k <= net->NBus; ++k) {
    const PrnBusRow& b = prn.buses[static_cast<std::size_t>(k - 1)];
    Require(net->BusName[k] == b.name);
    Require(SameBits(net->Sspec[k].re, b.p));
    if (b.type == 'G') {
      Require(SameBits(net->V[k].re, b.qOrV));
    } else {
      Require(SameBits(net->Sspec[k].im, b.qOrV));
    }
  }
  for (int l = 1; l <= net->NLink; ++l) {
    const PrnLinkRow& r = prn.links[static_cast<std::size_t>(l - 1)];
    Require(net->LinkFrom[l] == r.from && net->LinkTo[l] == r.to);
    Require(SameBits(net->LinkR[l], r.r) && SameBits(net->LinkX[l], r.x) && SameBits(net->LinkB[l], r.bHalf));
  }
}

void Convert(const SourceCase& c) {
  Conversion conversion;
  std::string text;
  try {
    conversion = MapCase(c, {true, "fuzz"});
    text = PrnText(conversion.prn, c.source);
  } catch (const CaseFileError&) {
    return;
  }
  const PrnCase& prn = conversion.prn;
  if (prn.buses.size() <= MaxBus && prn.links.size() <= MaxLink) {
    CheckReadBack<Network>(prn, text);
  } else {
    CheckReadBack<LargeNetwork>(prn, text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string source = "fuzz";
  try {
    Convert(ReadMatpowerCase(text, source));
  } catch (const CaseFileError&) {
  }
  try {
    Convert(ReadCommonDataCase(text, source));
  } catch (const CaseFileError&) {
  }
  return 0;
}
