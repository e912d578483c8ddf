/*
 * Turns a parsed source case into the rows of a PRN case on a 100 MVA base, together with maps
 * from source buses and branches to the new numbers and a list of what was lost on the way. Buses
 * are numbered first, then generator output is summed onto them and a swing bus is chosen, and the
 * bus and link rows are built from that shared per-bus state. Size and connection to the swing bus
 * are checked on the finished rows, so what was left out does not count. Losses are gathered per
 * kind during these steps and become summary entries at the end, which DropLine and StrictLine
 * word as sentences.
 */
#include "importer/case_mapping.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <set>
#include <unordered_map>

#include "casefile/case_file_error.h"
#include "casefile/source_checks.h"
#include "importer/exact_decimal.h"
#include "network/network.h"

namespace tevo::import {

using casefile::ShowNumber;

namespace {

constexpr double PrnBaseMva = 100.0;
// Must agree with PrnBaseMva (10^2 = 100): exact decimals are re-based with this power, the
// factors in doubles with the other.
constexpr int PrnBasePower = 2;  // 100 MVA: powers are MW and Mvar / 10^2
constexpr std::size_t ListedItems = 10;  // items a summary line names; the rows' remarks name all

// A name as the table can hold it: letters, digits and "_.+-" kept, any
// other byte "_", at most 20 characters.
std::string TableName(const std::string& name) {
  // Works byte by byte, so a UTF-8 letter of two bytes becomes two underscores: "Zürich" gives
  // "Z__rich". An empty name stays empty, which callers test for.
  std::string out;
  for (const char c : name) {
    if (out.size() == MaxNameLength) break;
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '.' || c == '+' || c == '-';
    out.push_back(kept ? c : '_');
  }
  return out;
}

std::string Plural(std::size_t n, const std::string& one, const std::string& many) {
  return n == 1 ? one : many;
}

// "branches 8, 9, 10: 0.978, 0.969, 0.932"; beyond ten items the first ten
// and "...".
std::string ListDetail(const std::string& idOne, const std::string& idMany,
                       const std::vector<std::string>& ids, const std::vector<std::string>& values,
                       const std::string& unit) {
  // Cuts ids and values at the same item, so the two lists still match one to one when shortened.
  const auto list = [](const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size() && i < ListedItems; ++i) {
      if (i > 0) out += ", ";
      out += items[i];
    }
    if (items.size() > ListedItems) out += ", ...";
    return out;
  };
  std::string detail = Plural(ids.size(), idOne, idMany) + " " + list(ids);
  // The unit is written once, after the last value or the "...", and not per item.
  if (!values.empty()) detail += ": " + list(values) + unit;
  return detail;
}

// Collects the items of one kind of loss while rows are built, then yields one summary entry. The
// defaults suit data that is dropped and alters the result; the kinds for parts left out pass
// false and "left out" instead.
struct DropList {
  DropList(std::string one_, std::string many_, std::string idOne_, std::string idMany_,
           std::string unit_, std::string consequence_, bool changesSolution_ = true,
           std::string verb_ = "dropped")
      : one(std::move(one_)), many(std::move(many_)), idOne(std::move(idOne_)),
        idMany(std::move(idMany_)), unit(std::move(unit_)), consequence(std::move(consequence_)),
        changesSolution(changesSolution_), verb(std::move(verb_)) {}

  std::string one, many;      // "transformer tap", "transformer taps"
  std::string idOne, idMany;  // "branch", "branches"
  std::string unit;
  std::string consequence;
  bool changesSolution;
  std::string verb;
  std::vector<std::string> ids, values;

  // An empty value is not stored, so a list should give a value with all of its items or with
  // none; a mixture would shift values against their ids.
  void Add(std::string id, std::string value = "") {
    ids.push_back(std::move(id));
    if (!value.empty()) values.push_back(std::move(value));
  }
  // Adds nothing for a kind that never occurred, so the summary holds no "0 ..." entries.
  void AppendTo(std::vector<DropKind>& drops) const {
    if (ids.empty()) return;
    drops.push_back({std::to_string(ids.size()) + " " + Plural(ids.size(), one, many), verb,
                     ListDetail(idOne, idMany, ids, values, unit), consequence, changesSolution});
  }
};

const char* const DiffersNote = "results will differ from the source's network";

// Serves a single conversion: Run moves the result out. The source case and options are held by
// reference, and the bus states point into the case's own buses and generators, so both must
// outlive the mapper.
class Mapper {
 public:
  Mapper(const SourceCase& c, const MapOptions& options) : c_(c), options_(options) {}

  // The order matters. Generators and branches find their bus through the index KeepBuses fills,
  // BuildBusRows must know the swing bus, BuildLinkRows needs the new numbers, and NameBuses
  // writes into rows that already exist. CheckSize comes before CheckConnected, so an oversized
  // case is refused before its adjacency lists are built.
  Conversion Run() {
    KeepBuses();
    SumGenerators();
    ChooseSwing();
    BuildBusRows();
    BuildLinkRows();
    CheckSize();
    CheckConnected();
    NameBuses();
    CollectDrops();
    out_.prn.problemName = TableName(options_.problemName);
    if (out_.prn.problemName.empty()) out_.prn.problemName = "case";
    return std::move(out_);
  }

 private:
  struct BusState {
    const SourceBus* bus = nullptr;
    int prn = 0;  // 0: left out
    ExactDecimal pg, qg;  // summed exactly, MW and Mvar
    std::vector<const SourceGenerator*> generators;  // in service, in source order
  };

  // generation - load, MW or Mvar, per unit on 100 MVA: exact in decimals,
  // then the nearest double.
  static double PerUnit(const ExactDecimal& generation, double load) {
    return (generation - ExactDecimal::Of(load)).Shifted(-PrnBasePower).ToDouble();
  }

  // The number must belong to a bus of the case: at() throws std::out_of_range for any other.
  BusState& StateOf(long long number) { return state_[index_.at(number)]; }

  bool Kept(long long number) { return StateOf(number).prn != 0; }

  // Numbers the kept buses 1, 2, 3... in source order, with no gap for isolated ones. Buses 10, 20
  // (isolated) and 30 become 1, 0 and 2. An isolated bus still gets a state, so that generators
  // and branches at it can be looked up and reported.
  void KeepBuses() {
    int prn = 0;
    for (const SourceBus& bus : c_.buses) {
      // Taken before the push_back below, when the size is the position the new state will get.
      index_[bus.number] = state_.size();
      BusState s;
      s.bus = &bus;
      if (bus.type == SourceBusType::Isolated) {
        isolated_.Add(std::to_string(bus.number));
        out_.busMap.push_back({bus.number, 0, "left out: isolated"});
      } else {
        s.prn = ++prn;
        out_.busMap.push_back({bus.number, prn, ""});
      }
      state_.push_back(s);
    }
  }

  // A MATPOWER generator is named by its table row, others by their bus, so in the latter case
  // several units at one bus share an id.
  std::string GeneratorId(const SourceGenerator& g) const {
    return std::to_string(c_.format == SourceFormat::Matpower ? g.row : g.bus);
  }

  // One finite bound is enough; a generator whose bounds are both infinite or NaN has nothing to
  // drop.
  static bool HasLimits(const SourceGenerator& g) {
    return std::isfinite(g.qmax) || std::isfinite(g.qmin);
  }
  static std::string LimitText(const SourceGenerator& g) {
    return ShowNumber(g.qmin) + ".." + ShowNumber(g.qmax);
  }

  // Out of service is tested first, so such a generator at an isolated bus is reported once, under
  // that kind. Neither kind adds to the sums or to the list that later decides whether a bus can
  // hold its voltage.
  void SumGenerators() {
    for (const SourceGenerator& g : c_.generators) {
      BusState& s = StateOf(g.bus);
      if (!g.inService) {
        outOfServiceGens_.Add(GeneratorId(g));
      } else if (s.prn == 0) {
        genAtIsolated_.Add(GeneratorId(g));
      } else {
        s.pg = s.pg + ExactDecimal::Of(g.pg);
        s.qg = s.qg + ExactDecimal::Of(g.qg);
        s.generators.push_back(&g);
        if (HasLimits(g)) limits_.Add(GeneratorId(g), LimitText(g));
      }
    }
  }

  // The first reference bus with an in-service generator; without one, the
  // first generator (PV) bus with one, which the user is told of.
  void ChooseSwing() {
    // The type is the outer loop, so a reference bus late in the file still wins over a generator
    // bus at its start.
    for (const SourceBusType type : {SourceBusType::Reference, SourceBusType::Generator}) {
      for (const BusState& s : state_) {
        if (s.prn != 0 && s.bus->type == type && !s.generators.empty()) {
          // Points into state_, which must not grow from here on: a reallocation would leave the
          // pointer dangling.
          swing_ = &s;
          if (type == SourceBusType::Generator) {
            out_.notes.push_back("no reference bus has an in-service generator; bus " +
                                 std::to_string(s.bus->number) +
                                 ", the first generator (PV) bus with one, is the swing bus.");
          }
          return;
        }
      }
    }
    // Later steps use swing_ and its last generator without a check, so they depend on Refuse not
    // returning.
    Refuse(c_.source, 0,
           "no generator bus: no reference or generator (PV) bus has an in-service generator "
           "to be the swing bus.");
  }

  static double SetPoint(const std::string& source, const SourceGenerator& g) {
    // Written as a negation so that a NaN set point is refused too.
    if (!(g.vg > 0)) {
      Refuse(source, g.line,
             "the voltage set point of this generator is " + ShowNumber(g.vg) +
                 " p.u.; a generator bus needs one above 0.");
    }
    return g.vg;
  }

  // A case file gives a shunt as the MW and Mvar it takes at 1 p.u., the
  // Common Data Format in per unit.
  std::string ShuntText(const SourceBus& bus) const {
    const bool perUnit = c_.format == SourceFormat::CommonData;
    return "Gs " + ShowNumber(bus.gs) + (perUnit ? " p.u." : " MW") + " Bs " + ShowNumber(bus.bs) +
           (perUnit ? " p.u." : " Mvar");
  }

  void BuildBusRows() {
    for (const BusState& s : state_) {
      if (s.prn == 0) continue;
      PrnBusRow row;
      row.sourceLine = s.bus->line;
      row.p = PerUnit(s.pg, s.bus->pd);
      // A reference or generator bus whose generators are all out of service cannot hold its
      // voltage, so it falls to the last branch below and gets a fixed Q instead.
      const bool regulated = s.bus->type == SourceBusType::Reference ||
                             s.bus->type == SourceBusType::Generator;
      // Compares addresses, so the loop must go over state_ by reference. Other reference buses
      // with a generator in service become 'G' rows.
      if (&s == swing_) {
        if (s.bus->type != SourceBusType::Reference) {
          row.remarks.push_back("swing bus, as no reference bus has an in-service generator");
        }
        out_.prn.swingBus = s.prn;
        // Where several generators share the bus, the set point of the last one in service, in
        // source order, is used; the 'G' rows below do the same.
        out_.prn.swingV = SetPoint(c_.source, *s.generators.back());
        out_.prn.swingAngle = s.bus->va;
        row.qOrV = PerUnit(s.qg, s.bus->qd);
      } else if (regulated && !s.generators.empty()) {
        row.type = 'G';
        row.qOrV = SetPoint(c_.source, *s.generators.back());
      } else {
        row.qOrV = PerUnit(s.qg, s.bus->qd);
      }
      if (s.bus->gs != 0 || s.bus->bs != 0) {
        const std::string text = ShuntText(*s.bus);
        shunts_.Add(std::to_string(s.bus->number), text);
        row.remarks.push_back("shunt " + text + " dropped");
      }
      for (const SourceGenerator* g : s.generators) {
        if (HasLimits(*g)) row.remarks.push_back("Q limits " + LimitText(*g) + " Mvar dropped");
      }
      if (s.bus->area != 0 || s.bus->zone != 0) {
        ++areaBuses_;
        row.remarks.push_back("area " + std::to_string(s.bus->area) + " zone " +
                              std::to_string(s.bus->zone) + " dropped");
      }
      // Rows are added in the order the buses were numbered, so bus k stands at position k - 1;
      // NameBuses relies on this.
      out_.prn.buses.push_back(std::move(row));
    }
  }

  // A base that is a power of ten re-bases by moving the decimal point of
  // the source's values; any other by the factors, in doubles.
  void Rebase(const SourceBranch& b, PrnLinkRow& l) const {
    // Impedance scales with 100 / base and charging with its inverse. On a base of 1000 MVA the
    // power is 3, so r = 0.05 moves one place down to 0.005, and b = 0.2 moves one place up to 2,
    // halved to 1.
    int basePower = 0;
    if (ExactDecimal::Of(c_.baseMva).IsPowerOfTen(basePower)) {
      l.r = ExactDecimal::Of(b.r).Shifted(PrnBasePower - basePower).ToDouble();
      l.x = ExactDecimal::Of(b.x).Shifted(PrnBasePower - basePower).ToDouble();
      l.bHalf = ExactDecimal::Of(b.b).Shifted(basePower - PrnBasePower).Halved().ToDouble();
      return;
    }
    // For example, on 50 MVA the factors are 2 and 0.5: r = 0.02 becomes 0.04, and b = 0.1 becomes
    // 0.05, halved to 0.025.
    const double impedanceFactor = PrnBaseMva / c_.baseMva;
    const double chargingFactor = c_.baseMva / PrnBaseMva;
    l.r = b.r * impedanceFactor;
    l.x = b.x * impedanceFactor;
    l.bHalf = b.b * chargingFactor / 2;
  }

  void BuildLinkRows() {
    int link = 0;
    for (const SourceBranch& b : c_.branches) {
      const std::string row = std::to_string(b.row);
      // Branches left out are passed over before the checks below, so a self-loop or zero
      // impedance refuses the case only on a branch that would be written.
      if (!b.inService) {
        outOfServiceBranches_.Add(row);
        out_.branchMap.push_back({b.row, 0, "left out: out of service"});
        continue;
      }
      if (!Kept(b.from) || !Kept(b.to)) {
        branchAtIsolated_.Add(row);
        out_.branchMap.push_back({b.row, 0, "left out: at an isolated bus"});
        continue;
      }
      if (b.from == b.to) {
        Refuse(c_.source, b.line,
               "branch " + row + " joins bus " + std::to_string(b.from) + " to itself.");
      }
      PrnLinkRow l;
      l.sourceLine = b.line;
      Rebase(b, l);
      // Judged on the values written, which the program checks the same way.
      if (l.r == 0 && l.x == 0) {
        Refuse(c_.source, b.line,
               "branch " + row + " (bus " + std::to_string(b.from) + " to bus " +
                   std::to_string(b.to) + ") has zero impedance; a link needs R or X.");
      }
      // Counted after the refusals and omissions, so links run 1, 2, 3... without gaps while
      // branchMap keeps the source row beside each.
      l.name = "Link_" + std::to_string(++link);
      l.from = StateOf(b.from).prn;
      l.to = StateOf(b.to).prn;
      // Ratios 0 and 1 both count as no tap, so neither is reported as a loss.
      if (b.ratio != 0 && b.ratio != 1) {
        taps_.Add(row, ShowNumber(b.ratio));
        l.remarks.push_back("tap " + ShowNumber(b.ratio) + " dropped");
      }
      if (b.angle != 0) {
        shifts_.Add(row, ShowNumber(b.angle));
        l.remarks.push_back("shift " + ShowNumber(b.angle) + " degrees dropped");
      }
      if (b.area != 0 || b.zone != 0) {
        ++areaBranches_;
        l.remarks.push_back("area " + std::to_string(b.area) + " zone " + std::to_string(b.zone) +
                            " dropped");
      }
      out_.branchMap.push_back({b.row, link, ""});
      out_.prn.links.push_back(std::move(l));
    }
  }

  // Counts the rows to be written, not those of the source: isolated buses and omitted branches
  // use up none of the limit.
  void CheckSize() const {
    const auto buses = static_cast<long long>(out_.prn.buses.size());
    const auto links = static_cast<long long>(out_.prn.links.size());
    const std::string counts = std::to_string(buses) + " buses and " + std::to_string(links) + " links";
    if (!options_.large && (buses > MaxBus || links > MaxLink)) {
      Refuse(c_.source, 0,
             counts + " are more than a case holds (" + std::to_string(MaxBus) + " buses, " +
                 std::to_string(MaxLink) + " links); --large converts it for tevo --large.");
    }
    if (buses > LargeCaseLimit || links > LargeCaseLimit) {
      Refuse(c_.source, 0,
             counts + " are more than a case for tevo --large holds (10000000 of each).");
    }
  }

  // Every bus joined to the swing bus by in-service branches; else the first
  // one that is not, by its row.
  void CheckConnected() const {
    const std::size_t n = out_.prn.buses.size();
    // Bus numbers start at 1, so slot 0 stays unused.
    std::vector<std::vector<int>> next(n + 1);
    for (const PrnLinkRow& l : out_.prn.links) {
      next[static_cast<std::size_t>(l.from)].push_back(l.to);
      next[static_cast<std::size_t>(l.to)].push_back(l.from);
    }
    std::vector<bool> reached(n + 1, false);
    std::vector<int> todo{out_.prn.swingBus};
    reached[static_cast<std::size_t>(out_.prn.swingBus)] = true;
    // Walks the network with a stack of its own instead of recursion, so a long chain of buses
    // cannot exhaust the call stack. A bus is marked when pushed and so enters the stack once,
    // even with parallel links or loops.
    while (!todo.empty()) {
      const int k = todo.back();
      todo.pop_back();
      for (const int j : next[static_cast<std::size_t>(k)]) {
        if (!reached[static_cast<std::size_t>(j)]) {
          reached[static_cast<std::size_t>(j)] = true;
          todo.push_back(j);
        }
      }
    }
    for (const BusState& s : state_) {
      if (s.prn != 0 && !reached[static_cast<std::size_t>(s.prn)]) {
        Refuse(c_.source, s.bus->line,
               "bus " + std::to_string(s.bus->number) + " is not connected to the swing bus (bus " +
                   std::to_string(swing_->bus->number) + ") by in-service branches.");
      }
    }
  }

  // The source's names where every bus has one and no two are alike in the
  // table; otherwise Bus_<number> for all.
  void NameBuses() {
    std::set<std::string> seen;
    bool own = true;
    for (const BusState& s : state_) {
      if (s.prn == 0) continue;
      // Compared as the table will hold them: "BUS 1" and "BUS_1" differ in the source but both
      // become "BUS_1", and a single such clash or empty name switches all buses to their numbers.
      const std::string name = TableName(s.bus->name);
      if (name.empty() || !seen.insert(name).second) own = false;
    }
    for (const BusState& s : state_) {
      if (s.prn == 0) continue;
      out_.prn.buses[static_cast<std::size_t>(s.prn - 1)].name =
          own ? TableName(s.bus->name) : "Bus_" + std::to_string(s.bus->number);
    }
  }

  // The order of these calls is the order of the summary: dropped data first, then the parts left
  // out.
  void CollectDrops() {
    auto& d = out_.drops;
    taps_.AppendTo(d);
    shifts_.AppendTo(d);
    shunts_.AppendTo(d);
    limits_.AppendTo(d);
    // Area data is counted from three places and so has no DropList; one entry covers them all,
    // even where some counts are 0.
    if (areaBuses_ + areaBranches_ + c_.areaSectionRows > 0) {
      d.push_back({"area and loss-zone data", "dropped",
                   std::to_string(areaBuses_) + Plural(areaBuses_, " bus card, ", " bus cards, ") +
                       std::to_string(areaBranches_) +
                       Plural(areaBranches_, " branch card, ", " branch cards, ") +
                       std::to_string(c_.areaSectionRows) +
                       Plural(c_.areaSectionRows, " row", " rows") + " of the area sections",
                   "the load flow does not use them", false});
    }
    isolated_.AppendTo(d);
    genAtIsolated_.AppendTo(d);
    outOfServiceGens_.AppendTo(d);
    branchAtIsolated_.AppendTo(d);
    outOfServiceBranches_.AppendTo(d);
  }

  const SourceCase& c_;
  const MapOptions& options_;
  Conversion out_;
  std::vector<BusState> state_;
  std::unordered_map<long long, std::size_t> index_;
  const BusState* swing_ = nullptr;
  int areaBuses_ = 0;
  int areaBranches_ = 0;

  DropList taps_{"transformer tap", "transformer taps", "branch", "branches", "", DiffersNote};
  DropList shifts_{"phase shift", "phase shifts", "branch", "branches", " degrees", DiffersNote};
  DropList shunts_{"bus shunt", "bus shunts", "bus", "buses", "", DiffersNote};
  // Its wording depends on the source format, read through c_ during construction, so c_ must stay
  // declared above it.
  DropList limits_{"generator reactive limit", "generator reactive limits",
                   c_.format == SourceFormat::Matpower ? "generator" : "generator at bus",
                   c_.format == SourceFormat::Matpower ? "generators" : "generators at buses",
                   " Mvar", "the load flow does not limit reactive output", false};
  DropList isolated_{"isolated bus", "isolated buses", "bus", "buses", "", "", false, "left out"};
  DropList genAtIsolated_{"generator at an isolated bus", "generators at isolated buses",
                          "generator", "generators", "", "", false, "left out"};
  DropList outOfServiceGens_{"out-of-service generator", "out-of-service generators",
                             "generator", "generators", "", "", false, "left out"};
  DropList branchAtIsolated_{"branch at an isolated bus", "branches at isolated buses",
                             "branch", "branches", "", "", false, "left out"};
  DropList outOfServiceBranches_{"out-of-service branch", "out-of-service branches",
                                 "branch", "branches", "", "", false, "left out"};
};

}  // namespace

Conversion MapCase(const SourceCase& c, const MapOptions& options) {
  return Mapper(c, options).Run();
}

// Gives, for example, "x: 3 transformer taps dropped (branches 8, 9, 10: 0.978, 0.969, 0.932);
// results will differ from the source's network." An empty consequence leaves out the semicolon as
// well.
std::string DropLine(const std::string& source, const DropKind& drop) {
  std::string line = source + ": " + drop.what + " " + drop.verb + " (" + drop.detail + ")";
  if (!drop.consequence.empty()) line += "; " + drop.consequence;
  return line + ".";
}

}  // namespace tevo::import

namespace tevo::import {

using casefile::ShowNumber;

// Words the entry as something not yet done; the entry's own verb and consequence are not used.
std::string StrictLine(const std::string& source, const DropKind& drop) {
  return source + ": " + drop.what + " would be dropped (" + drop.detail + ").";
}

}  // namespace tevo::import
