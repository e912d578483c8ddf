#include "python/prn_case.h"

#include <cstddef>
#include <limits>
#include <string_view>

#include "casefile/case_file_error.h"
#include "console/run_stop.h"
#include "network/large_network.h"
#include "network/reader.h"
#include "platform/console.h"

namespace tevo::python {

namespace {

// The console the reader reports through: nothing is shown, the messages and
// warnings are kept.
class KeptMessages : public ConsoleDevice {
 public:
  bool IsTerminal() const override { return false; }
  void Out(std::string_view) override {}
  void Err(std::string_view bytes) override { err.append(bytes); }
  void Flush() override {}
  void ReadKey() override {}
  void ReadLine() override {}
  std::string err;
};

// The lines of what the console wrote, without its bells and blank lines.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line;
    for (const char c : text.substr(start, end - start)) {
      if (c != '\a') line.push_back(c);
    }
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(text.empty() ? "" : "\n").append(line);
  return text;
}

// The per-unit tables on the format's 100 MVA base, as a case file states
// them: loads in MW and Mvar, the generator buses' P as a generator's output.
casefile::SourceCase AsSourceCase(const LargeNetwork& net, const std::string& name) {
  constexpr double Base = 100.0;
  constexpr double Inf = std::numeric_limits<double>::infinity();
  constexpr double NoLimit = std::numeric_limits<double>::quiet_NaN();
  casefile::SourceCase source;
  source.source = name;
  source.baseMva = Base;
  std::vector<bool> generator(static_cast<std::size_t>(net.NBus) + 1, false);
  for (int p = 2; p <= net.NumGen + 1; ++p) generator[static_cast<std::size_t>(net.BusOrder[p])] = true;
  for (int k = 1; k <= net.NBus; ++k) {
    casefile::SourceBus bus;
    bus.number = k;
    bus.name = net.BusName[k];
    bus.vmin = bus.vmax = NoLimit;  // the format has no voltage limits
    const bool swing = k == net.SwingBus;
    if (swing || generator[static_cast<std::size_t>(k)]) {
      bus.type = swing ? casefile::SourceBusType::Reference : casefile::SourceBusType::Generator;
      bus.vm = net.V[k].re;
      bus.va = swing ? net.SwingAngle : 0.0;
      casefile::SourceGenerator gen;
      gen.row = static_cast<int>(source.generators.size()) + 1;
      gen.bus = k;
      // The swing bus's row is read as a load row; its P is the solve's.
      gen.pg = swing ? 0.0 : net.Sspec[k].re * Base;
      gen.qmax = Inf;
      gen.qmin = -Inf;
      gen.vg = net.V[k].re;
      source.generators.push_back(gen);
    } else {
      bus.pd = -net.Sspec[k].re * Base;
      bus.qd = -net.Sspec[k].im * Base;
    }
    source.buses.push_back(std::move(bus));
  }
  for (int l = 1; l <= net.NLink; ++l) {
    casefile::SourceBranch branch;
    branch.row = l;
    branch.from = net.LinkFrom[l];
    branch.to = net.LinkTo[l];
    branch.r = net.LinkR[l];
    branch.x = net.LinkX[l];
    branch.b = 2.0 * net.LinkB[l];  // the format gives half the charging at each end
    source.branches.push_back(branch);
  }
  return source;
}

}  // namespace

PrnCase ReadPrnCase(std::string bytes, const std::string& name) {
  KeptMessages kept;
  Console console(kept);
  LargeNetwork net;
  InputText in(std::move(bytes), name);
  try {
    ReadNetwork(net, in, console);
  } catch (const RunStop& stop) {
    // The message is the stop's, or was written before it was thrown.
    console.ShowWarnings();
    const std::vector<std::string> lines = Lines(stop.Message().empty() ? kept.err : stop.Message());
    throw casefile::CaseFileError(Joined(lines));
  }
  console.ShowWarnings();
  return {AsSourceCase(net, name), Lines(kept.err)};
}

}  // namespace tevo::python
