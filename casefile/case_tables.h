// CaseTables: what a case file's statements build, in file order, before
// it becomes a SourceCase: the base, the tables as matrices of numbers (so
// that later statements can change their columns) and the bus names.
// AssembleCase turns them into a SourceCase once every statement ran.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "casefile/source_case.h"

namespace tevo::casefile {

// One row of a Matrix: a view of its numbers.
struct MatrixRow {
  int line = 0;
  std::span<const double> values;
};

// A matrix's numbers row after row in one block, with the line each row
// starts on: one allocation for a table rather than one per row.
struct Matrix {
  int line = 0;  // where its assignment is
  std::size_t columns = 0;     // every row's length; 0 for a matrix without rows
  std::vector<double> values;  // rows() * columns numbers, and those of a row being read
  std::vector<int> rowLines;

  std::size_t Rows() const { return rowLines.size(); }
  double At(std::size_t row, std::size_t column) const { return values[row * columns + column]; }
  double& At(std::size_t row, std::size_t column) { return values[row * columns + column]; }
  MatrixRow Row(std::size_t row) const {
    return {rowLines[row], {values.data() + row * columns, columns}};
  }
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
