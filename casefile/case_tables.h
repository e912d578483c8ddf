// CaseTables: what a case file's statements build, in file order, before
// it becomes a SourceCase: the base, the tables as matrices of numbers (so
// that later statements can change their columns) and the bus names.
// AssembleCase turns them into a SourceCase once every statement ran.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "casefile/source_case.h"

namespace tevo::casefile {

struct MatrixRow {
  int line = 0;
  std::vector<double> values;
};

struct Matrix {
  int line = 0;  // where its assignment is
  std::vector<MatrixRow> rows;

  // Every row has the same length; 0 for a matrix without rows.
  std::size_t Columns() const { return rows.empty() ? 0 : rows.front().values.size(); }
};

struct NameCell {
  int line = 0;
  std::vector<std::pair<int, std::string>> names;
};

struct CaseTables {
  std::optional<double> baseMva;
  int baseLine = 0;
  std::map<std::string, Matrix> matrices;  // "bus", "gen", "branch"
  std::optional<NameCell> names;
};

// The SourceCase the tables state; a missing table, rows too short for
// their columns and values out of their range are refused. lastLine is the
// line the file ends on, for what it lacks.
SourceCase AssembleCase(const CaseTables& tables, const std::string& source, int lastLine);

}  // namespace tevo::casefile
