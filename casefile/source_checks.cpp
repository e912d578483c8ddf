/*
 * Judges single values as they are read, and then the finished case as a whole. The value checks
 * hand a good value back unchanged or converted, so a reader can use them inside an assignment,
 * while a bad one goes to Refuse, which does not come back. CheckReferences needs the bus,
 * generator and branch tables complete, since it looks bus numbers up across them.
 */
#include "casefile/source_checks.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <unordered_map>

#include "casefile/case_file_error.h"

namespace tevo::casefile {

std::string ShowNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  if (result.ec != std::errc{}) return "(a number too long to show)";
  return std::string(text, result.ptr);
}

long long ValueCheck::BusNumber(int line, const char* column, double value) const {
  // The range is tested in negated form because NaN fails both comparisons and is thus refused. It
  // also comes before the cast, which is undefined for a value that long long cannot hold. 2.5 is
  // within the range, but floor gives 2, so it is refused as well.
  if (!(value >= 1 && value <= 2147483647.0) || value != std::floor(value)) {
    Refuse(source, line,
           std::string(column) + " is " + ShowNumber(value) +
               "; a bus number is a whole number from 1 to 2147483647.");
  }
  return static_cast<long long>(value);
}

SourceBusType ValueCheck::BusType(int line, double value) const {
  if (value == 1) return SourceBusType::Load;
  if (value == 2) return SourceBusType::Generator;
  if (value == 3) return SourceBusType::Reference;
  if (value == 4) return SourceBusType::Isolated;
  Refuse(source, line,
         "the bus type is " + ShowNumber(value) +
             "; a bus is of type 1 (PQ), 2 (PV), 3 (reference) or 4 (isolated).");
}

double ValueCheck::Finite(int line, const char* column, double value) const {
  if (!std::isfinite(value)) {
    Refuse(source, line, std::string(column) + " is " + ShowNumber(value) + ", not a finite number.");
  }
  return value;
}

double ValueCheck::NotNaN(int line, const char* column, double value) const {
  if (std::isnan(value)) Refuse(source, line, std::string(column) + " is NaN, not a number.");
  return value;
}

double CheckBase(const std::string& source, int line, double base) {
  if (!(std::isfinite(base) && base > 0)) {
    Refuse(source, line, "the base power is " + ShowNumber(base) + " MVA; it must be above 0.");
  }
  return base;
}

void CheckReferences(const SourceCase& c) {
  std::unordered_map<long long, int> lineOf;
  lineOf.reserve(c.buses.size());
  for (const SourceBus& bus : c.buses) {
    const auto [found, fresh] = lineOf.emplace(bus.number, bus.line);
    if (!fresh) {
      Refuse(c.source, bus.line,
             "bus " + std::to_string(bus.number) + " is defined twice (first at line " +
                 std::to_string(found->second) + ").");
    }
  }
  // Asked only after the loop above has entered every bus, so the order of rows does not matter.
  const auto known = [&](long long bus) { return lineOf.count(bus) != 0; };
  for (const SourceGenerator& g : c.generators) {
    if (!known(g.bus)) {
      Refuse(c.source, g.line,
             "generator " + std::to_string(g.row) + " is at bus " + std::to_string(g.bus) +
                 ", which is not a bus of the case.");
    }
  }
  for (const SourceBranch& b : c.branches) {
    for (const long long end : {b.from, b.to}) {
      if (!known(end)) {
        Refuse(c.source, b.line,
               "branch " + std::to_string(b.row) + " joins bus " + std::to_string(end) +
                   ", which is not a bus of the case.");
      }
    }
  }
}

}  // namespace tevo::casefile
