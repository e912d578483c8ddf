// ReadNetwork: the rows of a .PRN table, in their fixed order, into the
// network tables, with the flat start, the solution order and Ybus.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "console/console_routines.h"
#include "network/admittance.h"
#include "network/reader.h"
#include "network/settings.h"
#include "platform/memory_limit.h"
#include "platform/text_bytes.h"

namespace tevo {

namespace {

// Counts and bus numbers are read as numbers and rounded, halves away from
// zero. They stay reals until their range is checked, so that a huge value
// cannot wrap when it becomes an integer.
double ReadRounded(InputText& in, Console& console, ItemName name) {
  return std::round(ReadNumber(in, console, name));
}

// A rounded value as the messages show it: plain decimal digits, and 0 for
// either zero.
std::string Decimal(double rounded) {
  if (rounded == 0.0) return "0";
  char digits[400];  // room for any double in %.0f
  std::snprintf(digits, sizeof digits, "%.0f", rounded);
  return digits;
}

// A bus or link name: its first 20 characters, never half of one.
std::string ReadName(InputText& in, ItemName name) {
  return std::string(CutOnCharacter(ReadWord(in, name), MaxNameLength));
}

template <typename Net>
bool IsBusOf(const Net& net, double bus) {
  return bus >= 1.0 && bus <= net.NBus;
}

template <typename Net>
std::string BusRange(const Net& net) {
  return "buses 1 to " + std::to_string(net.NBus);
}

// Where the count that is too large was read, and the counts themselves.
struct Counts {
  double nBus;
  double nLink;
  ItemSpot nBusSpot;
  ItemSpot nLinkSpot;
};

// The fixed tables hold MaxBus buses and MaxLink links; the message says how
// a larger case is read, where the large tables would take its counts.
void CheckCapacity(Network&, const InputText& in, const Counts& c) {
  if (c.nLink > MaxLink || c.nBus > MaxBus) {
    std::string lines = in.Locate(c.nLink > MaxLink ? c.nLinkSpot : c.nBusSpot);
    if (c.nLink <= MaxLargeCount && c.nBus <= MaxLargeCount) {
      lines += "\n  Use \"tevo --large\" for networks beyond " + std::to_string(MaxBus) +
               " buses and " + std::to_string(MaxLink) + " links.";
    }
    FatalError("Problem has too many elements.", lines);
  }
}

// The large tables are sized from the counts, within MaxLargeCount each and
// the memory the process may take, both checked before anything is allocated.
void CheckCapacity(LargeNetwork&, const InputText& in, const Counts& c) {
  if (c.nLink > MaxLargeCount || c.nBus > MaxLargeCount) {
    FatalError("Problem has too many elements.",
               in.Locate(c.nLink > MaxLargeCount ? c.nLinkSpot : c.nBusSpot));
  }
}

void AllocateTables(Network&) {}

void AllocateTables(LargeNetwork& net) {
  constexpr const char* NoMemory = "Not enough memory for the network matrices.";
  const std::size_t needed = LargeNetwork::TableBytes(static_cast<std::size_t>(net.NBus),
                                                      static_cast<std::size_t>(net.NLink));
  if (needed > AvailableMemory()) FatalError(NoMemory);
  try {
    net.AllocateTables();
  } catch (const std::bad_alloc&) {
    FatalError(NoMemory);
  }
}

// Rows 1 and 2: the keywords, the counts and the review word.
template <typename Net>
void ReadCounts(Net& net, InputText& in, Console& console) {
  std::string word = ReadWord(in, {"keyword NBUS"});
  UpperCase(word);
  if (!word.starts_with("NBUS")) {
    FatalError("First Row Must List Number of Buses", in.Locate(in.LastItem()));
  }
  const double nBus = ReadRounded(in, console, {"number of buses"});
  const ItemSpot nBusSpot = in.LastItem();
  std::string review = ReadWord(in, {"review word"});
  UpperCase(review);
  net.ReviewFlag = review.empty() || review[0] != 'N';
  in.SkipLine();

  word = ReadWord(in, {"keyword NLINK"});
  UpperCase(word);
  if (!word.starts_with("NLINK")) {
    FatalError("Second Row Must List Number of Links", in.Locate(in.LastItem()));
  }
  const double nLink = ReadRounded(in, console, {"number of links"});
  const ItemSpot nLinkSpot = in.LastItem();
  in.SkipLine();

  CheckCapacity(net, in, Counts{nBus, nLink, nBusSpot, nLinkSpot});
  if (nBus < 1.0) FatalError("Problem must have at least one bus.", in.Locate(nBusSpot));
  if (nLink < 0.0) FatalError("Number of links cannot be negative.", in.Locate(nLinkSpot));
  net.NBus = static_cast<int>(nBus);
  net.NLink = static_cast<int>(nLink);
  AllocateTables(net);
}

void ClearAdmittances(Network& net) {
  for (int k = 1; k <= net.NBus; ++k) {
    for (int c = 1; c <= net.NBus; ++c) net.Ybus(k, c) = Complex{0.0, 0.0};
  }
}

// The sparse matrix is built whole after the link rows.
void ClearAdmittances(LargeNetwork&) {}

// The flat start, for the buses and links of this case only.
template <typename Net>
void SetStartingValues(Net& net) {
  net.Losses = Complex{0.0, 0.0};
  for (int k = 1; k <= net.NBus; ++k) {
    net.BusOrder[k] = k;
    net.Vmag[k] = 1.0;
    net.Vang[k] = 0.0;
    net.V[k] = Complex{1.0, 0.0};
    net.Ibus[k] = Complex{1.0, 0.0};
    net.Sspec[k] = Complex{0.0, 0.0};
  }
  ClearAdmittances(net);
  for (int l = 1; l <= net.NLink; ++l) net.LinkFlow[l] = LinkFlowRecord{};
  net.NumGen = 0;
}

template <typename Net>
void ReadSwingRow(Net& net, InputText& in, Console& console) {
  const double swing = ReadRounded(in, console, {"swing bus"});
  const ItemSpot swingSpot = in.LastItem();
  const double vmag = ReadNumber(in, console, {"|V| of the swing bus"});
  net.SwingAngle = ReadNumber(in, console, {"angle of the swing bus"});
  in.SkipLine();
  if (!IsBusOf(net, swing)) {
    FatalError("Swing bus " + Decimal(swing) + " is not one of " + BusRange(net) + ".",
               in.Locate(swingSpot));
  }
  net.SwingBus = static_cast<int>(swing);
  net.V[net.SwingBus].re = vmag;
}

// Where each bus stands in BusOrder, kept beside it so that a move does not
// search the table.
using PositionIndex = std::vector<int>;

// Moves bus to position p of BusOrder; the bus found there takes the
// position that bus held.
template <typename Net>
void MoveToPosition(Net& net, PositionIndex& positionOf, int bus, int p) {
  const int q = positionOf[static_cast<std::size_t>(bus)];
  const int displaced = net.BusOrder[p];
  net.BusOrder[q] = displaced;
  positionOf[static_cast<std::size_t>(displaced)] = q;
  net.BusOrder[p] = bus;
  positionOf[static_cast<std::size_t>(bus)] = p;
}

// Where each bus's row is, for the connection check.
using NameSpots = std::vector<ItemSpot>;

// The type warnings of a run: the first ten each on a line of its own, then
// one line that counts the rest, so that a bus count far above the rows
// cannot fill standard error (or the memory that holds the warnings).
class TypeWarnings {
 public:
  static constexpr int Shown = 10;

  explicit TypeWarnings(Console& console) : console_(console) {}

  // text() is the warning's line; it is made only for the first ten.
  template <typename Text>
  void Add(Text text) {
    if (++count_ <= Shown) {
      console_.Warn(text());
      return;
    }
    const int more = count_ - Shown;
    line_ = "Warning: ";
    line_.append(std::to_string(more))
        .append(more == 1 ? " more bus row has" : " more bus rows have")
        .append(" a type that is read as a load bus.");
    if (more == 1) {
      summary_ = console_.Warn(line_);
    } else {
      console_.UpdateWarning(summary_, line_);
    }
  }

 private:
  Console& console_;
  int count_ = 0;
  std::size_t summary_ = 0;
  std::string line_;
};

// The large tables are sized from the counts, which may be far above the
// rows: a run says once where the file ends inside the bus or link rows.
// The fixed tables keep the format's messages.
struct RowsEnd {
  bool told = false;
};

void TellWhereRowsEnd(const Network&, RowsEnd&, InputText&, Console&, const char*, int, int) {}

void TellWhereRowsEnd(const LargeNetwork&, RowsEnd& end, InputText& in, Console& console,
                      const char* rows, int row, int count) {
  if (end.told || !in.AtEnd()) return;
  end.told = true;
  console.Warn("Warning: " + in.Name() + " ends before " + rows + " row " + std::to_string(row) +
               " of " + std::to_string(count) + "; the rows from there on are read as empty.");
}

template <typename Net>
void ReadBusRows(Net& net, PositionIndex& positionOf, InputText& in, Console& console,
                 NameSpots& nameSpots, RowsEnd& rowsEnd) {
  TypeWarnings typeWarnings(console);
  for (int k = 1; k <= net.NBus; ++k) {
    TellWhereRowsEnd(net, rowsEnd, in, console, "bus", k, net.NBus);
    // Only an upper-case G makes a generator, and the swing bus's own row
    // always reads as a load row.
    const std::string type = ReadWord(in, {"type of bus", k});
    const ItemSpot typeSpot = in.LastItem();
    const bool generator = !type.empty() && type[0] == 'G' && k != net.SwingBus;
    net.BusName[k] = ReadName(in, {"name of bus", k});
    nameSpots[static_cast<std::size_t>(k)] = in.LastItem();
    // A type word that is neither G nor L (l is taken for L) still gives a
    // load bus, as the format says; the user is told once per bus.
    if (k != net.SwingBus && !type.starts_with('G') && !type.starts_with('L') &&
        !type.starts_with('l')) {
      typeWarnings.Add([&] {
        return "Warning: " + in.Place(typeSpot) + ": bus " + std::to_string(k) + " (" +
               VisibleText(net.BusName[k]) + ") type \"" + VisibleText(type) +
               "\" is read as a load bus; only \"G\" marks a generator bus.";
      });
    }
    net.Sspec[k].re = ReadNumber(in, console, {"P of bus", k});
    if (generator) {
      net.V[k].re = ReadNumber(in, console, {"|V| of bus", k});
      ++net.NumGen;
      MoveToPosition(net, positionOf, k, net.NumGen + 1);
    } else {
      net.Sspec[k].im = ReadNumber(in, console, {"Q of bus", k});
    }
    in.SkipLine();
  }
}

template <typename Net>
void PlaceSwingBus(Net& net, PositionIndex& positionOf) {
  const int s = net.SwingBus;
  net.V[s].im = 0.0;
  net.Vmag[s] = net.V[s].re;
  MoveToPosition(net, positionOf, s, 1);
}

void CompleteYbus(Network&) {}

void CompleteYbus(LargeNetwork& net) { AssembleSparseYbus(net); }

// Each link row is checked once all its items are read, before it enters Ybus.
template <typename Net>
void ReadLinkRows(Net& net, InputText& in, Console& console, RowsEnd& rowsEnd) {
  for (int l = 1; l <= net.NLink; ++l) {
    TellWhereRowsEnd(net, rowsEnd, in, console, "link", l, net.NLink);
    net.LinkName[l] = ReadName(in, {"name of link", l});
    const double from = ReadRounded(in, console, {"i of link", l});
    const ItemSpot fromSpot = in.LastItem();
    const double to = ReadRounded(in, console, {"j of link", l});
    const ItemSpot toSpot = in.LastItem();
    net.LinkR[l] = ReadNumber(in, console, {"R of link", l});
    net.LinkX[l] = ReadNumber(in, console, {"X of link", l});
    const ItemSpot xSpot = in.LastItem();
    net.LinkB[l] = ReadNumber(in, console, {"B of link", l});

    const std::string link = "Link " + std::to_string(l) + " (" + net.LinkName[l] + ")";
    for (const auto& [end, spot] : {std::pair{from, fromSpot}, std::pair{to, toSpot}}) {
      if (!IsBusOf(net, end)) {
        FatalError(link + " joins bus " + Decimal(end) + ", which is not one of " +
                       BusRange(net) + ".",
                   in.Locate(spot));
      }
    }
    if (from == to) {
      FatalError(link + " joins bus " + Decimal(from) + " to itself.", in.Locate(toSpot));
    }
    if (net.LinkR[l] == 0.0 && net.LinkX[l] == 0.0) {
      FatalError(link + " has zero impedance.", in.Locate(xSpot));
    }

    net.LinkFrom[l] = static_cast<int>(from);
    net.LinkTo[l] = static_cast<int>(to);
    AddLinkToYbus(net, l);
    in.SkipLine();
  }
  CompleteYbus(net);
}

// The four trailing sections are read by the same rules and dropped. A count
// below 1 reads no rows, and the rows stop at the end of the file, so no count
// keeps the reader going for long.
void SkipTrailingSections(InputText& in, Console& console) {
  for (int section = 1; section <= 4; ++section) {
    const double count = ReadRounded(in, console, {"row count of section", section});
    in.SkipLine();
    for (double row = 1.0; row <= count && !in.AtEnd(); row += 1.0) {
      ReadRounded(in, console, {"number in section", section});
      if (section <= 2) {
        ReadWord(in, {"word in section", section});
      } else {
        ReadNumber(in, console, {"second number in section", section});
      }
      in.SkipLine();
    }
  }
}

// The group of buses that links join to bus k: a root of the forest, with
// the path halved on the way.
int GroupOf(std::vector<int>& parent, int k) {
  while (parent[static_cast<std::size_t>(k)] != k) {
    int& up = parent[static_cast<std::size_t>(k)];
    up = parent[static_cast<std::size_t>(up)];
    k = up;
  }
  return k;
}

// Every bus must be joined to the swing bus by some chain of links: an
// island has no voltage reference, and a bus without links has a zero
// diagonal that the solution would divide by.
template <typename Net>
void CheckConnected(const Net& net, const InputText& in, const NameSpots& nameSpots) {
  std::vector<int> parent(static_cast<std::size_t>(net.NBus) + 1);
  for (int k = 0; k <= net.NBus; ++k) parent[static_cast<std::size_t>(k)] = k;
  for (int l = 1; l <= net.NLink; ++l) {
    const int i = GroupOf(parent, net.LinkFrom[l]);
    const int j = GroupOf(parent, net.LinkTo[l]);
    if (i != j) parent[static_cast<std::size_t>(i)] = j;
  }
  const int swingGroup = GroupOf(parent, net.SwingBus);
  for (int k = 1; k <= net.NBus; ++k) {
    if (GroupOf(parent, k) != swingGroup) {
      FatalError("Bus " + std::to_string(k) + " (" + net.BusName[k] +
                     ") is not connected to the swing bus.",
                 in.Locate(nameSpots[static_cast<std::size_t>(k)]));
    }
  }
}

template <typename Net>
void ReadNetworkInto(Net& net, InputText& in, Console& console) {
  ReadCounts(net, in, console);
  net.ProblemName = ReadWord(in, {"problem name"});
  in.SkipLine();
  SetStartingValues(net);
  ReadSwingRow(net, in, console);
  const auto tableSize = static_cast<std::size_t>(net.NBus) + 1;
  PositionIndex positionOf(tableSize);
  for (int k = 1; k <= net.NBus; ++k) positionOf[static_cast<std::size_t>(k)] = k;
  NameSpots nameSpots(tableSize);
  RowsEnd rowsEnd;
  ReadBusRows(net, positionOf, in, console, nameSpots, rowsEnd);
  PlaceSwingBus(net, positionOf);
  ReadLinkRows(net, in, console, rowsEnd);
  SkipTrailingSections(in, console);
  CheckConnected(net, in, nameSpots);
  console.ClrScr();
}

}  // namespace

void ReadNetwork(Network& net, InputText& in, Console& console) { ReadNetworkInto(net, in, console); }

void ReadNetwork(LargeNetwork& net, InputText& in, Console& console) {
  ReadNetworkInto(net, in, console);
}

}  // namespace tevo
