/*
 * Converts the parsed rows of a case into the per-unit, zero-indexed network, and refuses cases
 * that cannot be solved. Buses are placed first, since generators and branches find their bus
 * index through the number map filled there. Once all rows are in, the bus kinds are settled from
 * the generators in service, the set points are copied to the buses, and a union-find over the
 * in-service branches checks that each island has a swing bus. That check reads the kinds, so it
 * must follow their choice.
 */
#include "grid/build_grid.h"

#include <cmath>
#include <numbers>
#include <numeric>
#include <string>
#include <unordered_map>

#include "casefile/case_file_error.h"

namespace tevo::grid {

namespace {

using casefile::Refuse;
using casefile::SourceBusType;
using casefile::SourceCase;
using casefile::SourceFormat;

double Radians(double degrees) { return degrees * (std::numbers::pi / 180.0); }

// Islands by union-find over the branches in service.
struct Islands {
  std::vector<int> parent;
  explicit Islands(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  // Path halving: each element visited is pointed at its grandparent on the way up, so a lookup
  // changes parent and later walks get shorter. In the chain 0, 1, 2, 3 with 3 as root, Root(0)
  // points 0 at 2, steps to 2, then reaches 3 and returns it.
  int Root(int k) {
    while (parent[static_cast<std::size_t>(k)] != k) {
      int& up = parent[static_cast<std::size_t>(k)];
      up = parent[static_cast<std::size_t>(up)];
      k = up;
    }
    return k;
  }
  void Join(int a, int b) { parent[static_cast<std::size_t>(Root(a))] = Root(b); }
};

std::string BusText(const GridBus& bus) { return "bus " + std::to_string(bus.number); }

// A generator or swing bus without a generator in service is a load bus;
// every swing bus with one stays a swing bus, and where none remains the
// first generator bus becomes the swing.
void ChooseKinds(Grid& grid) {
  std::vector<bool> generating(grid.buses.size(), false);
  for (const GridGenerator& g : grid.generators) {
    if (g.inService) generating[static_cast<std::size_t>(g.bus)] = true;
  }
  bool swing = false;
  for (std::size_t k = 0; k < grid.buses.size(); ++k) {
    GridBus& bus = grid.buses[k];
    // This comes before the swing test, so that a swing bus without a generator in service does
    // not count as one. It overwrites fileKind, so the type the file gave is not kept for such a
    // bus.
    if (!generating[k]) bus.fileKind = BusKind::Load;
    bus.kind = bus.fileKind;
    swing = swing || bus.kind == BusKind::Swing;
  }
  if (swing) return;
  // One bus is promoted for the whole grid, not one per island; another island with generator
  // buses but no swing is left for CheckIslands to refuse.
  for (GridBus& bus : grid.buses) {
    if (bus.kind == BusKind::Generator) {
      bus.kind = BusKind::Swing;
      return;
    }
  }
}

// Every island of buses joined by branches in service needs a swing bus.
void CheckIslands(const Grid& grid) {
  Islands islands(grid.buses.size());
  for (const GridBranch& b : grid.branches) {
    if (b.inService) islands.Join(b.from, b.to);
  }
  // All joins are done by now and Root only shortens paths, so the roots no longer change and can
  // index held.
  std::vector<bool> held(grid.buses.size(), false);
  for (std::size_t k = 0; k < grid.buses.size(); ++k) {
    if (grid.buses[k].kind == BusKind::Swing) held[static_cast<std::size_t>(islands.Root(static_cast<int>(k)))] = true;
  }
  for (std::size_t k = 0; k < grid.buses.size(); ++k) {
    const int root = islands.Root(static_cast<int>(k));
    if (held[static_cast<std::size_t>(root)]) continue;
    int size = 0;
    bool generating = false;
    for (std::size_t j = 0; j < grid.buses.size(); ++j) {
      if (islands.Root(static_cast<int>(j)) != root) continue;
      ++size;
      generating = generating || grid.buses[j].kind == BusKind::Generator;
    }
    const GridBus& bus = grid.buses[k];
    Refuse(grid.source, bus.line,
           BusText(bus) + (size == 1 ? " is connected to no swing bus"
                                     : " and " + std::to_string(size - 1) +
                                           (size == 2 ? " other bus" : " other buses") +
                                           " form an island without a swing bus") +
               (generating ? " (none of its generator buses is a swing bus)"
                           : " (no generator in service there)") +
               "; the load flow cannot solve it.");
  }
}

}  // namespace

Grid BuildGrid(const SourceCase& source) {
  Grid grid;
  grid.source = source.source;
  grid.baseMva = source.baseMva;
  const double base = source.baseMva;
  // The Common Data Format gives the shunts in per unit, case files in MW
  // and Mvar at 1 p.u.
  const double shuntBase = source.format == SourceFormat::Matpower ? base : 1.0;

  std::unordered_map<long long, int> index;
  index.reserve(source.buses.size());
  for (const casefile::SourceBus& b : source.buses) {
    if (b.type == SourceBusType::Isolated) {
      ++grid.isolatedBuses;
      continue;
    }
    GridBus bus;
    bus.number = b.number;
    bus.name = b.name;
    bus.line = b.line;
    bus.fileKind = b.type == SourceBusType::Reference ? BusKind::Swing
                   : b.type == SourceBusType::Generator ? BusKind::Generator
                                                        : BusKind::Load;
    bus.pd = b.pd / base;
    bus.qd = b.qd / base;
    // On a base of 100, a case-file shunt of 19 Mvar becomes 0.19 p.u.; a Common Data Format value
    // of 0.19 is divided by 1 and stays as it is.
    bus.gs = b.gs / shuntBase;
    bus.bs = b.bs / shuntBase;
    bus.vm = b.vm;
    bus.va = Radians(b.va);
    bus.vmax = b.vmax;
    bus.vmin = b.vmin;
    bus.baseKv = b.baseKv;
    // The index is the size before the push. Isolated buses get no entry, so at() gives -1 for
    // them; if a number repeats, emplace keeps the first index.
    index.emplace(b.number, static_cast<int>(grid.buses.size()));
    grid.buses.push_back(std::move(bus));
  }
  const auto at = [&](long long number) {
    const auto found = index.find(number);
    return found == index.end() ? -1 : found->second;
  };

  for (const casefile::SourceGenerator& g : source.generators) {
    GridGenerator gen;
    gen.row = g.row;
    gen.line = g.line;
    gen.bus = at(g.bus);
    gen.busNumber = g.bus;
    gen.pg = g.pg / base;
    gen.qg = g.qg / base;
    gen.qmax = g.qmax / base;
    gen.qmin = g.qmin / base;
    gen.pmax = g.pmax / base;
    gen.pmin = g.pmin / base;
    gen.vg = g.vg;
    gen.inService = g.inService && gen.bus >= 0;
    if (gen.bus < 0) gen.bus = 0;  // at an isolated bus: out of service, its bus unused
    grid.generators.push_back(gen);
  }

  for (const casefile::SourceBranch& b : source.branches) {
    GridBranch branch;
    branch.row = b.row;
    branch.line = b.line;
    branch.fromNumber = b.from;
    branch.toNumber = b.to;
    branch.from = at(b.from);
    branch.to = at(b.to);
    branch.r = b.r;
    branch.x = b.x;
    branch.b = b.b;
    // Ratio 0 becomes 1 because PiModel divides by the tap. A written ratio of 1 still marks the
    // branch as a transformer.
    branch.tap = b.ratio == 0 ? 1.0 : b.ratio;
    branch.shift = Radians(b.angle);
    branch.transformer = b.ratio != 0 || b.angle != 0;
    branch.rateA = b.rateA / base;
    branch.rateB = b.rateB / base;
    branch.rateC = b.rateC / base;
    branch.inService = b.inService && branch.from >= 0 && branch.to >= 0;
    // PiModel inverts r + jx, which must not be zero. A branch out of service may have zero
    // impedance, as BuildAdmittance skips it.
    if (branch.inService && branch.r == 0 && branch.x == 0) {
      Refuse(grid.source, b.line,
             "branch " + std::to_string(b.row) + " (bus " + std::to_string(b.from) + " to " +
                 std::to_string(b.to) + ") has zero impedance.");
    }
    grid.branches.push_back(branch);
  }

  // This also makes index 0 valid for generators at isolated buses: the set-point loop below looks
  // up their bus before it tests inService.
  if (grid.buses.empty()) Refuse(grid.source, source.lastLine, "the case has no bus in service.");
  ChooseKinds(grid);
  // A generator bus holds its generators' set point (the last in-service
  // generator's where they differ, as the field's tools take it).
  for (const GridGenerator& g : grid.generators) {
    GridBus& bus = grid.buses[static_cast<std::size_t>(g.bus)];
    if (g.inService) bus.vg = g.vg;
  }
  CheckIslands(grid);
  return grid;
}

}  // namespace tevo::grid
