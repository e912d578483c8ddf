// The mapping of a source's network onto a .PRN case: buses renumbered in
// row order, generators summed per bus, the swing bus chosen, values per unit
// on 100 MVA; what the table cannot hold is dropped and listed; a network the
// program cannot solve is refused.
#pragma once

#include <string>
#include <vector>

#include "casefile/case_file_error.h"
#include "casefile/source_case.h"

namespace tevo::import {

// The importer reads case files through the shared readers.
using casefile::CaseFileError;
using casefile::Refuse;
using casefile::SourceBranch;
using casefile::SourceBus;
using casefile::SourceBusType;
using casefile::SourceCase;
using casefile::SourceFormat;
using casefile::SourceGenerator;

struct PrnBusRow {
  char type = 'L';      // 'L' (P and Q) or 'G' (P and |V|); the swing bus's row is 'L'
  std::string name;
  double p = 0;
  double qOrV = 0;
  std::vector<std::string> remarks;  // what was dropped from this row, or chosen for it
  int sourceLine = 0;
};

struct PrnLinkRow {
  std::string name;
  int from = 0, to = 0;
  double r = 0, x = 0, bHalf = 0;
  std::vector<std::string> remarks;
  int sourceLine = 0;
};

struct PrnCase {
  std::string problemName;
  int swingBus = 0;
  double swingV = 0;
  double swingAngle = 0;  // degrees
  std::vector<PrnBusRow> buses;
  std::vector<PrnLinkRow> links;
};

// One kind of loss, for one summary line on standard error.
struct DropKind {
  std::string what;         // "3 transformer taps"
  std::string verb;         // "dropped", or "left out" for what is not in service
  std::string detail;       // "branches 8, 9, 10: 0.978, 0.969, 0.932"
  std::string consequence;  // "results will differ from the source's network"; may be empty
  // False for what leaves the load flow of the network as written as it is:
  // what is out of service, reactive limits (a load flow holds no generator
  // to them), areas and zones. --strict refuses only the others.
  bool changesSolution = true;
};

// Where each source bus and branch went: a .PRN number, or 0 and why not.
struct MapEntry {
  long long source = 0;  // bus number or branch row
  int prn = 0;
  std::string note;
};

struct Conversion {
  PrnCase prn;
  // What the mapping chose where the source says nothing, for standard
  // error: "no reference bus has an in-service generator; ...".
  std::vector<std::string> notes;
  std::vector<DropKind> drops;
  std::vector<MapEntry> busMap;
  std::vector<MapEntry> branchMap;
};

struct MapOptions {
  bool large = false;      // lifts the limits of 50 buses and 200 links
  std::string problemName; // made a table name ("case" if nothing is left)
};

// The counts a case for the large-network mode may have (the limits of an
// ordinary case are the program's MaxBus and MaxLink).
inline constexpr long long LargeCaseLimit = 10'000'000;

// Maps c; a refused network is a CaseFileError.
Conversion MapCase(const SourceCase& c, const MapOptions& options);

// The summary line of a drop: "case14.m: 3 transformer taps dropped (...); ...".
std::string DropLine(const std::string& source, const DropKind& drop);

// The line that --strict shows instead: "case14.m: 3 transformer taps would
// be dropped (...).".
std::string StrictLine(const std::string& source, const DropKind& drop);

}  // namespace tevo::import
