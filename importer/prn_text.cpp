/*
 * Lays out a mapped case as the text of a .PRN table: the counts, the problem name, the swing bus
 * line, then the bus rows and the link rows. Each block of rows is gathered in a Table first,
 * since the column widths are known only after the last row, and then appended. Doubles pass
 * through Number, which refuses the conversion when one has no text the table can hold.
 */
#include "importer/prn_text.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "casefile/case_file_error.h"
#include "importer/prn_number.h"
#include "casefile/source_checks.h"

namespace tevo::import {

using casefile::ShowNumber;

namespace {

constexpr const char* LineEnd = "\r\n";

std::string Number(double value, const std::string& source, int line, const char* what) {
  const std::optional<std::string> text = PrnNumberText(value);
  if (!text) {
    // Relied on not to return, since the line after this block dereferences text.
    Refuse(source, line,
           std::string(what) + " comes to " + ShowNumber(value) +
               ", which a .PRN table cannot hold as a number.");
  }
  return *text;
}

// Cells of one table, padded per column: text columns to the left, numbers
// to the right, two spaces apart.
class Table {
 public:
  void Row(std::vector<std::string> cells, std::vector<std::string> remarks) {
    widths_.resize(std::max(widths_.size(), cells.size()), 0);
    for (std::size_t i = 0; i < cells.size(); ++i) widths_[i] = std::max(widths_[i], cells[i].size());
    rows_.push_back({std::move(cells), std::move(remarks)});
  }

  void AppendTo(std::string& out, std::size_t textColumns) const {
    for (const auto& [cells, remarks] : rows_) {
      std::string line;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        // Row has raised the width to at least this cell's size, so the difference cannot wrap.
        const std::string pad(widths_[i] - cells[i].size(), ' ');
        // One space goes before a text column, two before a number. textColumns must be at least
        // 1, or the subtraction wraps.
        if (i > 0) line += i <= textColumns - 1 ? " " : "  ";
        line += i < textColumns ? cells[i] + pad : pad + cells[i];
      }
      if (!remarks.empty()) {
        std::string joined;
        for (const std::string& r : remarks) joined += (joined.empty() ? "" : "; ") + r;
        line += "  (" + joined + ")";
      }
      out += line + LineEnd;
    }
  }

 private:
  std::vector<std::size_t> widths_;
  std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> rows_;
};

}  // namespace

std::string PrnText(const PrnCase& prn, const std::string& source) {
  std::string out;
  out += "NBUS " + std::to_string(prn.buses.size()) + " N" + LineEnd;
  out += "NLINK " + std::to_string(prn.links.size()) + LineEnd;
  out += prn.problemName + LineEnd;
  // Buses count from 1, so swingBus must already be set to a valid row; its default of 0 would
  // index outside the vector.
  const int swingLine = prn.buses[static_cast<std::size_t>(prn.swingBus - 1)].sourceLine;
  out += std::to_string(prn.swingBus) + " " +
         Number(prn.swingV, source, swingLine, "the swing bus's |V|") + " " +
         Number(prn.swingAngle, source, swingLine, "the swing bus's angle") + LineEnd;

  Table buses;
  for (const PrnBusRow& b : prn.buses) {
    // The last cell is |V| on a 'G' row and Q on an 'L' row; the type changes only the name used
    // in a refusal.
    buses.Row({std::string(1, b.type), b.name, Number(b.p, source, b.sourceLine, "P"),
               Number(b.qOrV, source, b.sourceLine, b.type == 'G' ? "|V|" : "Q")},
              b.remarks);
  }
  buses.AppendTo(out, 2);

  Table links;
  for (const PrnLinkRow& l : prn.links) {
    links.Row({l.name, std::to_string(l.from), std::to_string(l.to),
               Number(l.r, source, l.sourceLine, "R"), Number(l.x, source, l.sourceLine, "X"),
               Number(l.bHalf, source, l.sourceLine, "half the line charging")},
              l.remarks);
  }
  // Only the name is text here; the two bus numbers are aligned to the right like the values.
  links.AppendTo(out, 1);
  return out;
}

}  // namespace tevo::import
