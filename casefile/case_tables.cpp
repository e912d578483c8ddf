/*
 * Turns the finished matrices into typed buses, generators and branches, checking on the way.
 * Presence and width of the tables come first, because the row loops then pick values by fixed
 * position without testing the length. Each row keeps its source line, so that a refused value can
 * be traced to it. The references between the records are checked last, and a refusal throws, so a
 * caller gets a whole SourceCase or none.
 */
#include "casefile/case_tables.h"

#include "casefile/case_file_error.h"
#include "casefile/source_checks.h"

namespace tevo::casefile {

namespace {

// The reference points into tables.matrices, so it holds only as long as tables does. What is
// missing has no line of its own, so the file's last line is named.
const Matrix& Required(const CaseTables& tables, const std::string& field,
                       const std::string& source, int lastLine) {
  const auto found = tables.matrices.find(field);
  if (found == tables.matrices.end()) {
    Refuse(source, lastLine,
           "the file ends without mpc." + field +
               "; a case file needs mpc.baseMVA, mpc.bus, mpc.gen and mpc.branch.");
  }
  return found->second;
}

void RequireColumns(const Matrix& matrix, const std::string& field, std::size_t columns,
                    const char* names, const std::string& source) {
  // All rows share one length, so the first row's line stands for the matrix. A table without rows
  // passes, and columns beyond the required ones are accepted and ignored.
  if (matrix.Rows() != 0 && matrix.columns < columns) {
    Refuse(source, matrix.rowLines.front(),
           "this row of mpc." + field + " has " + std::to_string(matrix.columns) +
               " numbers; a " + field + " row needs at least " + std::to_string(columns) + " (" +
               names + ").");
  }
}

}  // namespace

SourceCase AssembleCase(const CaseTables& tables, const std::string& source, int lastLine) {
  if (!tables.baseMva) {
    Refuse(source, lastLine,
           "the file ends without mpc.baseMVA; a case file needs mpc.baseMVA, mpc.bus, "
           "mpc.gen and mpc.branch.");
  }
  const Matrix& bus = Required(tables, "bus", source, lastLine);
  const Matrix& gen = Required(tables, "gen", source, lastLine);
  const Matrix& branch = Required(tables, "branch", source, lastLine);
  RequireColumns(bus, "bus", 13, "bus_i, type, Pd, Qd, Gs, Bs, area, Vm, Va, baseKV, zone, Vmax, Vmin",
                 source);
  RequireColumns(gen, "gen", 10, "bus, Pg, Qg, Qmax, Qmin, Vg, mBase, status, Pmax, Pmin", source);
  RequireColumns(branch, "branch", 11,
                 "fbus, tbus, r, x, b, rateA, rateB, rateC, ratio, angle, status", source);

  SourceCase c;
  c.source = source;
  c.format = SourceFormat::Matpower;
  c.lastLine = lastLine;
  c.baseMva = CheckBase(source, tables.baseLine, *tables.baseMva);
  const ValueCheck check{source};
  c.buses.reserve(bus.Rows());
  c.generators.reserve(gen.Rows());
  c.branches.reserve(branch.Rows());
  // The width check makes v[12] reachable. Positions 6 and 10, area and zone, are skipped, so the
  // indices below are not consecutive.
  for (std::size_t r = 0; r < bus.Rows(); ++r) {
    const MatrixRow row = bus.Row(r);
    const auto& v = row.values;
    SourceBus b;
    b.line = row.line;
    b.number = check.BusNumber(row.line, "bus_i", v[0]);
    b.type = check.BusType(row.line, v[1]);
    b.pd = check.Finite(row.line, "Pd", v[2]);
    b.qd = check.Finite(row.line, "Qd", v[3]);
    b.gs = check.Finite(row.line, "Gs", v[4]);
    b.bs = check.Finite(row.line, "Bs", v[5]);
    b.vm = check.Finite(row.line, "Vm", v[7]);
    b.va = check.Finite(row.line, "Va", v[8]);
    b.baseKv = check.Finite(row.line, "baseKV", v[9]);
    b.vmax = check.NotNaN(row.line, "Vmax", v[11]);
    b.vmin = check.NotNaN(row.line, "Vmin", v[12]);
    c.buses.push_back(b);
  }
  if (const auto& names = tables.names) {
    // Names belong to buses by position alone, so the counts must match before the loop below
    // pairs them up. Without mpc.bus_name the names keep their default.
    if (names->names.size() != c.buses.size()) {
      Refuse(source, names->line,
             "mpc.bus_name has " + std::to_string(names->names.size()) + " names for " +
                 std::to_string(c.buses.size()) + " rows of mpc.bus.");
    }
    for (std::size_t k = 0; k < c.buses.size(); ++k) c.buses[k].name = names->names[k].second;
  }
  int genRow = 0;
  for (std::size_t r = 0; r < gen.Rows(); ++r) {
    const MatrixRow row = gen.Row(r);
    const auto& v = row.values;
    SourceGenerator g;
    g.line = row.line;
    // Rows are numbered from 1, whereas r counts from 0.
    g.row = ++genRow;
    g.bus = check.BusNumber(row.line, "bus", v[0]);
    g.pg = check.Finite(row.line, "Pg", v[1]);
    g.qg = check.Finite(row.line, "Qg", v[2]);
    g.qmax = check.NotNaN(row.line, "Qmax", v[3]);
    g.qmin = check.NotNaN(row.line, "Qmin", v[4]);
    g.vg = check.Finite(row.line, "Vg", v[5]);
    g.mbase = check.NotNaN(row.line, "mBase", v[6]);
    g.pmax = check.NotNaN(row.line, "Pmax", v[8]);
    g.pmin = check.NotNaN(row.line, "Pmin", v[9]);
    // Any status above 0 is in service; 0 and negative values are not. Such a generator is still
    // checked and kept, so row numbers match the file's table.
    g.inService = check.NotNaN(row.line, "status", v[7]) > 0;
    c.generators.push_back(g);
  }
  int branchRow = 0;
  for (std::size_t r = 0; r < branch.Rows(); ++r) {
    const MatrixRow row = branch.Row(r);
    const auto& v = row.values;
    SourceBranch br;
    br.line = row.line;
    br.row = ++branchRow;
    br.from = check.BusNumber(row.line, "fbus", v[0]);
    br.to = check.BusNumber(row.line, "tbus", v[1]);
    br.r = check.Finite(row.line, "r", v[2]);
    br.x = check.Finite(row.line, "x", v[3]);
    br.b = check.Finite(row.line, "b", v[4]);
    br.rateA = check.NotNaN(row.line, "rateA", v[5]);
    br.rateB = check.NotNaN(row.line, "rateB", v[6]);
    br.rateC = check.NotNaN(row.line, "rateC", v[7]);
    br.ratio = check.Finite(row.line, "ratio", v[8]);
    br.angle = check.Finite(row.line, "angle", v[9]);
    br.inService = check.NotNaN(row.line, "status", v[10]) > 0;
    c.branches.push_back(br);
  }
  // Has to wait until all three lists are filled, as generators and branches name buses by number.
  CheckReferences(c);
  return c;
}

}  // namespace tevo::casefile
