// ReadNetwork: the rows of a .PRN table, in their fixed order, into the
// network tables, with the flat start, the solution order and Ybus.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "console/console_routines.h"
#include "network/admittance.h"
#include "network/reader.h"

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

bool IsBusOf(const Network& net, double bus) { return bus >= 1.0 && bus <= net.NBus; }

std::string BusRange(const Network& net) { return "buses 1 to " + std::to_string(net.NBus); }

// Rows 1 and 2: the keywords, the counts and the review word.
void ReadCounts(Network& net, InputText& in, Console& console) {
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

  if (nLink > MaxLink || nBus > MaxBus) {
    FatalError("Problem has too many elements.", in.Locate(nLink > MaxLink ? nLinkSpot : nBusSpot));
  }
  if (nBus < 1.0) FatalError("Problem must have at least one bus.", in.Locate(nBusSpot));
  if (nLink < 0.0) FatalError("Number of links cannot be negative.", in.Locate(nLinkSpot));
  net.NBus = static_cast<int>(nBus);
  net.NLink = static_cast<int>(nLink);
}

// The flat start, for the buses and links of this case only.
void SetStartingValues(Network& net) {
  net.Losses = Complex{0.0, 0.0};
  for (int k = 1; k <= net.NBus; ++k) {
    net.BusOrder[k] = k;
    net.Vmag[k] = 1.0;
    net.Vang[k] = 0.0;
    net.V[k] = Complex{1.0, 0.0};
    net.Ibus[k] = Complex{1.0, 0.0};
    net.Sspec[k] = Complex{0.0, 0.0};
    for (int c = 1; c <= net.NBus; ++c) net.Ybus(k, c) = Complex{0.0, 0.0};
  }
  for (int l = 1; l <= net.NLink; ++l) net.LinkFlow[l] = LinkFlowRecord{};
  net.NumGen = 0;
}

void ReadSwingRow(Network& net, InputText& in, Console& console) {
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

// Moves bus to position p of BusOrder; the bus found there takes the
// position that bus held.
void MoveToPosition(Network& net, int bus, int p) {
  for (int q = 1; q <= net.NBus; ++q) {
    if (net.BusOrder[q] == bus) {
      net.BusOrder[q] = net.BusOrder[p];
      net.BusOrder[p] = bus;
      return;
    }
  }
}

void ReadBusRows(Network& net, InputText& in, Console& console, BusTable<ItemSpot>& nameSpots) {
  for (int k = 1; k <= net.NBus; ++k) {
    // Only an upper-case G makes a generator, and the swing bus's own row
    // always reads as a load row.
    const std::string type = ReadWord(in, {"type of bus", k});
    const ItemSpot typeSpot = in.LastItem();
    const bool generator = !type.empty() && type[0] == 'G' && k != net.SwingBus;
    net.BusName[k] = ReadWord(in, {"name of bus", k}).substr(0, MaxNameLength);
    nameSpots[k] = in.LastItem();
    // A type word that is neither G nor L (l is taken for L) still gives a
    // load bus, as the format says; the user is told once per bus.
    if (k != net.SwingBus && !type.starts_with('G') && !type.starts_with('L') &&
        !type.starts_with('l')) {
      console.Warn("Warning: " + in.Place(typeSpot) + ": bus " + std::to_string(k) + " (" +
                   VisibleText(net.BusName[k]) + ") type \"" + VisibleText(type) +
                   "\" is read as a load bus; only \"G\" marks a generator bus.");
    }
    net.Sspec[k].re = ReadNumber(in, console, {"P of bus", k});
    if (generator) {
      net.V[k].re = ReadNumber(in, console, {"|V| of bus", k});
      ++net.NumGen;
      MoveToPosition(net, k, net.NumGen + 1);
    } else {
      net.Sspec[k].im = ReadNumber(in, console, {"Q of bus", k});
    }
    in.SkipLine();
  }
}

void PlaceSwingBus(Network& net) {
  const int s = net.SwingBus;
  net.V[s].im = 0.0;
  net.Vmag[s] = net.V[s].re;
  MoveToPosition(net, s, 1);
}

// Each link row is checked once all its items are read, before it enters Ybus.
void ReadLinkRows(Network& net, InputText& in, Console& console) {
  for (int l = 1; l <= net.NLink; ++l) {
    net.LinkName[l] = ReadWord(in, {"name of link", l}).substr(0, MaxNameLength);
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

// Every bus must be joined to the swing bus by some chain of links: an
// island has no voltage reference, and a bus without links has a zero
// diagonal that the solution would divide by.
void CheckConnected(const Network& net, const InputText& in,
                    const BusTable<ItemSpot>& nameSpots) {
  std::vector<bool> reached(static_cast<std::size_t>(net.NBus) + 1, false);
  reached[static_cast<std::size_t>(net.SwingBus)] = true;
  for (bool grew = true; grew;) {
    grew = false;
    for (int l = 1; l <= net.NLink; ++l) {
      const auto i = static_cast<std::size_t>(net.LinkFrom[l]);
      const auto j = static_cast<std::size_t>(net.LinkTo[l]);
      if (reached[i] != reached[j]) {
        reached[i] = true;
        reached[j] = true;
        grew = true;
      }
    }
  }
  for (int k = 1; k <= net.NBus; ++k) {
    if (!reached[static_cast<std::size_t>(k)]) {
      FatalError("Bus " + std::to_string(k) + " (" + net.BusName[k] +
                     ") is not connected to the swing bus.",
                 in.Locate(nameSpots[k]));
    }
  }
}

}  // namespace

void ReadNetwork(Network& net, InputText& in, Console& console) {
  ReadCounts(net, in, console);
  net.ProblemName = ReadWord(in, {"problem name"});
  in.SkipLine();
  SetStartingValues(net);
  ReadSwingRow(net, in, console);
  BusTable<ItemSpot> nameSpots{};  // where each bus's row is, for the connection check
  ReadBusRows(net, in, console, nameSpots);
  PlaceSwingBus(net);
  ReadLinkRows(net, in, console);
  SkipTrailingSections(in, console);
  CheckConnected(net, in, nameSpots);
  console.ClrScr();
}

}  // namespace tevo
