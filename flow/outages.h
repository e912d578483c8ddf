// The N-1 study of a solved grid: the list of outages (each branch or
// generator in service taken out in turn, or a list read from a file), the
// outages that split the network, and the solve of every other outage from
// the base case's voltages, on any number of threads that share the
// admittance pattern and KLU's analysis of the Newton system. Each outage
// gives one summary row; the rows do not depend on the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flow/grid_solution.h"
#include "grid/admittance_matrix.h"
#include "grid/grid.h"

namespace tevo::flow {

enum class OutageKind { Branch, Generator };

struct Outage {
  OutageKind kind = OutageKind::Branch;
  int row = 0;  // 1-based row of the file's branch or generator table
  bool operator==(const Outage&) const = default;
};

// Every branch in service, in row order, where branches; then every
// generator in service, where generators.
std::vector<Outage> AllOutages(const grid::Grid& grid, bool branches, bool generators);

// Why the outage cannot be studied on grid, worded ("branch 900 is not a row
// of the case's branch table (rows 1 to 186)."); fault None where it can.
enum class OutageFault { None, NoSuchRow, OutOfService };
struct OutageCheck {
  OutageFault fault = OutageFault::None;
  std::string reason;
};
OutageCheck CheckOutage(const Outage& outage, const grid::Grid& grid);

// The rows of a list file: "branch 7" or "generator 3", one a line, "#"
// starting a comment, blank lines skipped. A row that is none of these, a row
// number outside the table, an element out of service or a list of no
// outage is a casefile::CaseFileError naming the list and the line.
std::vector<Outage> ReadOutageList(std::string_view text, const std::string& name,
                                   const grid::Grid& grid);

// Slice index (1-based) of shards fixed slices of count positions: the
// positions [begin, end), by position alone, so stable for a given list.
struct Slice {
  std::size_t begin = 0, end = 0;
};
Slice ShardSlice(std::size_t count, int index, int shards);

// Fingerprints that tell the slices of one study from those of another: of
// the grid's every value and the options that change the rows, and of an
// outage list.
std::uint64_t CaseDigest(const grid::Grid& grid, bool qLimits, bool flatStart);
std::uint64_t ListDigest(const std::vector<Outage>& outages);

struct BusViolation {
  long long bus = 0;  // the file's number
  double vm = 0, vmin = 0, vmax = 0;
};

struct BranchViolation {
  int row = 0;          // the branch's row
  double loading = 0;   // % of RATE_A, the larger end's MVA
};

// One outage's summary, in the file's numbers and rows.
struct OutageRow {
  Outage outage;
  long long from = 0, to = 0;  // a branch's buses; a generator's bus in from
  bool islanding = false;
  std::vector<long long> cutOff;  // where islanding: the buses cut off, in bus order
  bool converged = false;         // false also where islanding
  int iterations = 0;             // Newton steps over every limit round
  // Where converged: the lowest |V| and its bus; the highest loading and
  // its branch's row (NaN and 0 where no branch in service is rated).
  double minVm = std::numeric_limits<double>::quiet_NaN();
  long long minVmBus = 0;
  double maxLoading = std::numeric_limits<double>::quiet_NaN();
  int maxLoadingRow = 0;
  // Beyond a margin of 1e-6 (p.u., or of the rating), as the report's:
  std::vector<BusViolation> voltages;     // |V| outside [VMIN, VMAX], bus order
  std::vector<BranchViolation> ratings;   // loading over 100 %, row order
};

// What the study of each outage keeps of the base case.
struct StudyOptions {
  bool qLimits = false;  // the reactive limits, as in the base case
  FlowSettings settings;
};

class OutageStudy {
 public:
  // The grid, its admittance matrix and its converged base solution must
  // outlive the study.
  OutageStudy(const grid::Grid& grid, const grid::AdmittanceMatrix& ybus,
              const GridSolution& base, const StudyOptions& options);
  ~OutageStudy();
  OutageStudy(const OutageStudy&) = delete;
  OutageStudy& operator=(const OutageStudy&) = delete;

  // Solves outages on jobs threads (at least 1); rows in the outages' order.
  std::vector<OutageRow> Solve(const std::vector<Outage>& outages, int jobs) const;
  // The whole solution of one outage (voltages, kinds and outputs as solved;
  // the angles as the solve left them), and its row; no solution where the
  // outage splits the network or leaves an island without a generator.
  OutageRow SolveWhole(const Outage& outage, GridSolution* solution) const;
  // The grid as an outage leaves it, of which its whole solution is: the
  // element out of service and the bus kinds the outage starts from (a
  // generator bus that lost its last generator a load bus, the swing handed
  // on as the solve hands it).
  grid::Grid OutageGrid(const Outage& outage) const;

 private:
  struct Worker;
  OutageRow SolveOne(const Outage& outage, Worker& worker, GridSolution* whole) const;
  void Summarise(const Outage& outage, const std::vector<Complex>& v, OutageRow& row) const;
  // Takes generator index out of grid, a copy of the study's: where it was
  // its bus's last, the bus becomes a load bus, and a swing bus hands the
  // swing to its island's first generator bus. The bus that took the swing,
  // otherwise the generator's own.
  std::size_t TakeOutGenerator(grid::Grid& grid, std::size_t index) const;

  const grid::Grid& grid_;
  const grid::AdmittanceMatrix& ybus_;
  StudyOptions options_;
  std::vector<Complex> start_;                    // the base voltages, set points held
  std::vector<Complex> sbus_;                     // the base case's scheduled injections
  std::vector<grid::BusKind> baseKind_;           // its bus kinds at the start
  std::vector<double> baseJacobian_;              // its Jacobian at start_
  std::vector<int> island_;                       // per bus: its island in the base grid
  std::vector<int> bridgeChild_;                  // per branch: the cut-off side's root, or -1
  std::vector<int> enter_, leave_;                // per bus: the search's order, for subtrees
  std::vector<grid::BranchAdmittance> branch_;    // per branch: its pi model
  struct Shared;
  std::unique_ptr<Shared> shared_;                // the Newton system of the base kinds
};

}  // namespace tevo::flow
