// SourceCase: a network as a case file states it, in the source's own units
// and numbering, whichever of the two formats it came from. Each row keeps
// the line of the source it was read from, for the messages.
#pragma once

#include <string>
#include <vector>

namespace tevo::casefile {

enum class SourceFormat { Matpower, CommonData };

// Bus types of the case file; the Common Data Format's are mapped onto them
// (0 and 1 load, 2 generator, 3 swing).
enum class SourceBusType { Load = 1, Generator = 2, Reference = 3, Isolated = 4 };

struct SourceBus {
  int line = 0;
  long long number = 0;  // the source's bus number
  SourceBusType type = SourceBusType::Load;
  double pd = 0, qd = 0;  // load, MW and Mvar
  double gs = 0, bs = 0;  // shunt, as the source writes it
  double vm = 1, va = 0;  // voltage magnitude (p.u.) and angle (degrees)
  double baseKv = 0;      // 0 when the source gives none
  double vmax = 1.06, vmin = 0.94;  // voltage limits, p.u.
  std::string name;       // empty when the source names no buses
  int area = 0, zone = 0; // Common Data Format only
};

struct SourceGenerator {
  int line = 0;
  int row = 0;  // 1-based row of the generator table (CDF: in bus-card order)
  long long bus = 0;
  double pg = 0, qg = 0;       // MW and Mvar
  double qmax = 0, qmin = 0;   // Mvar; infinite when not limited
  double vg = 1;               // voltage set point, p.u.
  double pmax = 0, pmin = 0;   // MW
  double mbase = 0;            // the machine's base, MVA
  bool inService = true;
};

struct SourceBranch {
  int line = 0;
  int row = 0;  // 1-based row of the branch table (or branch card)
  long long from = 0, to = 0;
  double r = 0, x = 0, b = 0;  // p.u. on the source's base; b the total charging
  double ratio = 0;            // tap ratio; 0 and 1 both mean none
  double angle = 0;            // phase shift, degrees
  double rateA = 0, rateB = 0, rateC = 0;  // MVA ratings; 0 when unrated
  bool inService = true;
  int area = 0, zone = 0;      // Common Data Format only
};

struct SourceCase {
  std::string source;  // the name messages use (as given on the command line)
  SourceFormat format = SourceFormat::Matpower;
  double baseMva = 100;
  std::vector<SourceBus> buses;
  std::vector<SourceGenerator> generators;
  std::vector<SourceBranch> branches;
  int lastLine = 0;           // the source's line count
  int areaSectionRows = 0;    // rows of the skipped area sections (Common Data Format)
};

}  // namespace tevo::casefile
