// Checks of the values read from a source, shared by both readers: each
// failed check is a CaseFileError that names the line and the column.
#pragma once

#include <string>

#include "casefile/source_case.h"

namespace tevo::casefile {

struct ValueCheck {
  const std::string& source;

  // A bus number: a whole number from 1 to 2147483647.
  long long BusNumber(int line, const char* column, double value) const;
  // A case-file bus type: 1, 2, 3 or 4.
  SourceBusType BusType(int line, double value) const;
  double Finite(int line, const char* column, double value) const;
  // Finite or infinite, but a number (limits and status flags).
  double NotNaN(int line, const char* column, double value) const;
};

// The base power: finite and above zero.
double CheckBase(const std::string& source, int line, double base);

// Every bus number appears once, and every generator and branch names buses
// that exist.
void CheckReferences(const SourceCase& c);

// A number as the messages show it: the shortest digits that read back to
// the same double, "Inf", "-Inf" or "NaN".
std::string ShowNumber(double value);

}  // namespace tevo::casefile
