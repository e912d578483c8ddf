// Grid: the network of a standard case file as the full model solves it.
// Buses are numbered from 0 in the file's row order (isolated buses left
// out), every quantity is per unit on the case's base and every angle is in
// radians; the file's own numbers and rows are kept for the reports.
#pragma once

#include <string>
#include <vector>

namespace tevo::grid {

// What a bus holds fixed in the solve: P and Q (load), P and |V|
// (generator), or |V| and the angle (swing).
enum class BusKind { Load, Generator, Swing };

struct GridBus {
  long long number = 0;  // the file's bus number
  std::string name;      // empty where the file names no buses
  int line = 0;          // the source line of its row, for messages
  BusKind fileKind = BusKind::Load;  // as the file types it (2 or 3 without a generator: Load)
  BusKind kind = BusKind::Load;      // as solved (the first generator bus may become the swing)
  double pd = 0, qd = 0;  // load
  double gs = 0, bs = 0;  // shunt admittance at 1 p.u.
  double vm = 1, va = 0;  // the file's voltage: magnitude, angle
  double vg = 1;          // |V| held at a generator or swing bus: its generators' set point
  double vmax = 1.06, vmin = 0.94;
  double baseKv = 0;      // 0 where the file gives none
};

struct GridGenerator {
  int row = 0;       // 1-based row of the file's generator table (or bus card)
  int line = 0;
  int bus = 0;       // index into Grid::buses
  long long busNumber = 0;  // the file's bus number (also of an isolated bus)
  double pg = 0, qg = 0;
  double qmax = 0, qmin = 0;  // may be infinite
  double pmax = 0, pmin = 0;
  double vg = 1;     // voltage set point
  bool inService = true;  // false also for a generator at an isolated bus
};

struct GridBranch {
  int row = 0;       // 1-based row of the file's branch table, counting every row
  int line = 0;
  long long fromNumber = 0, toNumber = 0;  // the file's bus numbers
  int from = -1, to = -1;  // indices into Grid::buses; -1 at an isolated bus
  double r = 0, x = 0, b = 0;  // series impedance, total line charging
  double tap = 1;    // off-nominal ratio at the from end (the file's 0 read as 1)
  double shift = 0;  // phase shift
  bool transformer = false;  // the file gives a ratio or a shift
  double rateA = 0, rateB = 0, rateC = 0;  // 0 where unrated
  bool inService = true;  // false also for a branch at an isolated bus
};

struct Grid {
  std::string source;   // the name messages use
  double baseMva = 100;
  std::vector<GridBus> buses;
  std::vector<GridGenerator> generators;  // every row of the file's table
  std::vector<GridBranch> branches;       // every row of the file's table
  int isolatedBuses = 0;  // type-4 buses left out
};

}  // namespace tevo::grid
