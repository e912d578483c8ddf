// ReadNetwork: the rows of a .PRN table, in their fixed order, into the
// network tables, with the flat start, the solution order and Ybus.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/console_routines.h"
#include "network/admittance.h"
#include "network/reader.h"

namespace tevo {

namespace {

// Counts and bus numbers are read as numbers and rounded, halves away from
// zero. They stay reals until their range is checked, so that a huge value
// cannot wrap when it becomes an integer.
double ReadRounded(InputText& in, Console& console) { return std::round(ReadNumber(in, console)); }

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
  std::string word = ReadWord(in);
  UpperCase(word);
  if (!word.starts_with("NBUS")) FatalError("First Row Must List Number of Buses");
  const double nBus = ReadRounded(in, console);
  std::string review = ReadWord(in);
  UpperCase(review);
  net.ReviewFlag = review.empty() || review[0] != 'N';
  in.SkipLine();

  word = ReadWord(in);
  UpperCase(word);
  if (!word.starts_with("NLINK")) FatalError("Second Row Must List Number of Links");
  const double nLink = ReadRounded(in, console);
  in.SkipLine();

  if (nLink > MaxLink || nBus > MaxBus) FatalError("Problem has too many elements.");
  if (nBus < 1.0) FatalError("Problem must have at least one bus.");
  if (nLink < 0.0) FatalError("Number of links cannot be negative.");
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
  const double swing = ReadRounded(in, console);
  const double vmag = ReadNumber(in, console);
  net.SwingAngle = ReadNumber(in, console);
  in.SkipLine();
  if (!IsBusOf(net, swing)) {
    FatalError("Swing bus " + Decimal(swing) + " is not one of " + BusRange(net) + ".");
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

void ReadBusRows(Network& net, InputText& in, Console& console) {
  for (int k = 1; k <= net.NBus; ++k) {
    // Only an upper-case G makes a generator, and the swing bus's own row
    // always reads as a load row.
    const std::string type = ReadWord(in);
    const bool generator = !type.empty() && type[0] == 'G' && k != net.SwingBus;
    net.BusName[k] = ReadWord(in).substr(0, MaxNameLength);
    net.Sspec[k].re = ReadNumber(in, console);
    if (generator) {
      net.V[k].re = ReadNumber(in, console);
      ++net.NumGen;
      MoveToPosition(net, k, net.NumGen + 1);
    } else {
      net.Sspec[k].im = ReadNumber(in, console);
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
    net.LinkName[l] = ReadWord(in).substr(0, MaxNameLength);
    const double from = ReadRounded(in, console);
    const double to = ReadRounded(in, console);
    net.LinkR[l] = ReadNumber(in, console);
    net.LinkX[l] = ReadNumber(in, console);
    net.LinkB[l] = ReadNumber(in, console);

    const std::string link = "Link " + std::to_string(l) + " (" + net.LinkName[l] + ")";
    for (const double end : {from, to}) {
      if (!IsBusOf(net, end)) {
        FatalError(link + " joins bus " + Decimal(end) + ", which is not one of " +
                   BusRange(net) + ".");
      }
    }
    if (from == to) FatalError(link + " joins bus " + Decimal(from) + " to itself.");
    if (net.LinkR[l] == 0.0 && net.LinkX[l] == 0.0) FatalError(link + " has zero impedance.");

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
    const double count = ReadRounded(in, console);
    in.SkipLine();
    for (double row = 1.0; row <= count && !in.AtEnd(); row += 1.0) {
      ReadRounded(in, console);
      if (section <= 2) {
        ReadWord(in);
      } else {
        ReadNumber(in, console);
      }
      in.SkipLine();
    }
  }
}

// Every bus must be joined to the swing bus by some chain of links: an
// island has no voltage reference, and a bus without links has a zero
// diagonal that the solution would divide by.
void CheckConnected(const Network& net) {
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
                 ") is not connected to the swing bus.");
    }
  }
}

}  // namespace

void ReadNetwork(Network& net, InputText& in, Console& console) {
  ReadCounts(net, in, console);
  net.ProblemName = ReadWord(in);
  in.SkipLine();
  SetStartingValues(net);
  ReadSwingRow(net, in, console);
  ReadBusRows(net, in, console);
  PlaceSwingBus(net);
  ReadLinkRows(net, in, console);
  SkipTrailingSections(in, console);
  CheckConnected(net);
  console.ClrScr();
}

}  // namespace tevo
