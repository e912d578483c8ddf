#include "robustness/network_generator.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/seeded_draw.h"

namespace tevo::testing {

namespace {

struct Bus {
  bool generator = false;
  double p = 0.0;
  double qOrV = 0.0;
};

struct Link {
  int from = 0;
  int to = 0;
  double r = 0.0;
  double x = 0.0;
  double b = 0.0;
};

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::string Render(const std::string& name, int swing, double swingV, double swingAngle,
                   const std::vector<Bus>& buses, const std::vector<Link>& links) {
  std::string t;
  auto row = [&t](const std::string& s) { t += s + "\r\n"; };
  row("NBUS      " + std::to_string(buses.size()) + " N");
  row("NLINK     " + std::to_string(links.size()));
  row(name);
  row(std::to_string(swing) + "   " + Number(swingV) + "   " + Number(swingAngle));
  for (std::size_t k = 0; k < buses.size(); ++k) {
    const Bus& b = buses[k];
    row(std::string(b.generator ? "G" : "L") + " Bus_" + std::to_string(k + 1) + "   " +
        Number(b.p) + "   " + Number(b.qOrV));
  }
  for (std::size_t l = 0; l < links.size(); ++l) {
    const Link& k = links[l];
    row("Link_" + std::to_string(l + 1) + "   " + std::to_string(k.from) + "   " +
        std::to_string(k.to) + "   " + Number(k.r) + "   " + Number(k.x) + "   " + Number(k.b));
  }
  return t;
}

// A link of ordinary overhead-line proportions.
Link LineLink(Draw& d, int from, int to) {
  Link l{from, to, d.Uniform(0.005, 0.08), 0.0, d.Uniform(0.0, 0.03)};
  l.x = l.r * d.Uniform(2.0, 6.0);
  return l;
}

// A random tree joins every bus to the network; the rest of the links join
// random pairs, now and then a pair that already has a link.
std::vector<Link> MeshLinks(Draw& d, int n, int total) {
  std::vector<Link> links;
  for (int k = 2; k <= n; ++k) links.push_back(LineLink(d, d.Int(1, k - 1), k));
  while (static_cast<int>(links.size()) < total) {
    if (!links.empty() && d.Chance(0.15)) {
      const Link& twin = links[static_cast<std::size_t>(d.Int(0, static_cast<int>(links.size()) - 1))];
      links.push_back(LineLink(d, twin.to, twin.from));  // a parallel circuit
      continue;
    }
    const int i = d.Int(1, n);
    const int j = d.Int(1, n);
    if (i != j) links.push_back(LineLink(d, i, j));
  }
  // Shuffled, so that the rows do not come in tree order.
  for (std::size_t l = links.size(); l > 1; --l) {
    std::swap(links[l - 1], links[static_cast<std::size_t>(d.Int(0, static_cast<int>(l) - 1))]);
  }
  return links;
}

std::vector<Bus> MeshBuses(Draw& d, int n, double loadScale) {
  std::vector<Bus> buses(static_cast<std::size_t>(n));
  const double genShare = d.Uniform(0.0, 0.4);
  for (Bus& b : buses) {
    if (d.Chance(genShare)) {
      b.generator = true;
      b.p = d.Uniform(0.0, 0.8) * loadScale;
      b.qOrV = d.Uniform(0.97, 1.07);
    } else {
      b.p = -d.Uniform(0.0, 0.4) * loadScale;
      b.qOrV = -d.Uniform(-0.05, 0.2) * loadScale;
    }
  }
  return buses;
}

GeneratedCase Light(Draw& d) {
  const int n = d.Int(2, 50);
  const int total = d.Int(n - 1, std::min(200, 4 * n));
  auto buses = MeshBuses(d, n, d.Uniform(0.05, 0.6));
  auto links = MeshLinks(d, n, total);
  const int swing = d.Int(1, n);
  // Drawn one by one: the order in which a call's arguments are evaluated
  // differs between compilers.
  const double angle = d.Uniform(-30, 30);
  const double voltage = d.Uniform(1.0, 1.06);
  GeneratedCase c{CaseKind::Light, n, total, Render("Light", swing, voltage, angle, buses, links)};
  return c;
}

GeneratedCase Heavy(Draw& d) {
  const int n = d.Int(3, 50);
  const int total = d.Int(n - 1, std::min(200, 2 * n));
  auto buses = MeshBuses(d, n, d.Uniform(4.0, 40.0));
  auto links = MeshLinks(d, n, total);
  const int swing = d.Int(1, n);
  return {CaseKind::Heavy, n, total,
          Render("Heavy", swing, d.Uniform(1.0, 1.06), 0.0, buses, links)};
}

// A chain of many short links from the swing bus: every sweep carries a
// change only one bus further, so the start converges slowly.
GeneratedCase StiffChain(Draw& d) {
  const int n = d.Int(30, 50);
  std::vector<Bus> buses(static_cast<std::size_t>(n));
  for (Bus& b : buses) {
    b.p = -d.Uniform(0.0, 0.02);
    b.qOrV = -d.Uniform(0.0, 0.01);
  }
  std::vector<Link> links;
  for (int k = 2; k <= n; ++k) {
    const double x = d.Uniform(0.0005, 0.002);
    links.push_back({k - 1, k, x / 10.0, x, d.Uniform(0.0, 0.2)});
  }
  return {CaseKind::StiffChain, n, n - 1, Render("Chain", 1, 1.0, 0.0, buses, links)};
}

GeneratedCase Odd(Draw& d) {
  const int n = d.Int(2, 50);
  const int total = d.Int(n - 1, 199);  // room for the cable below
  auto buses = MeshBuses(d, n, d.Uniform(0.1, 3.0));
  const bool allGenerators = d.Chance(0.25);
  for (Bus& b : buses) {
    if (allGenerators && !b.generator) {
      b.generator = true;
      b.qOrV = d.Uniform(0.95, 1.05);
    }
  }
  auto links = MeshLinks(d, n, total);
  for (Link& l : links) {
    switch (d.Int(0, 5)) {
      case 0: l.r = 0.0; break;                          // lossless
      case 1: l.x = -l.x * d.Uniform(0.1, 0.5); break;   // a series capacitor
      case 2: l.b = d.Uniform(0.2, 2.0); break;          // a long cable's charging
      case 3: l.x = 0.0; break;                          // resistance alone
      default: break;
    }
  }
  // Now and then a cable whose charging cancels its own reactance at a bus it
  // alone reaches: that bus has no self-admittance, and the start divides by
  // zero. X = 0.5 gives 1/X = 2 exactly, so the cancellation is exact.
  if (n >= 3 && d.Chance(0.2)) {
    // The bus's other links move to a neighbour, which keeps the network
    // connected.
    const int lone = d.Int(1, n);
    const int other = lone == 1 ? 2 : 1;
    std::vector<Link> kept;
    for (Link l : links) {
      if (l.from == lone) l.from = other;
      if (l.to == lone) l.to = other;
      if (l.from != l.to) kept.push_back(l);
    }
    kept.push_back({other, lone, 0.0, 0.5, 2.0});
    links = kept;
  }
  const int swing = d.Int(1, n);
  const double angle = d.Uniform(-180, 180);
  const double voltage = d.Uniform(0.9, 1.1);
  return {CaseKind::Odd, n, static_cast<int>(links.size()),
          Render("Odd", swing, voltage, angle, buses, links)};
}

}  // namespace

GeneratedCase GenerateCase(std::uint64_t seed) {
  Draw d(seed * 0x9E3779B97F4A7C15ull + 1);
  const double which = d.Uniform(0.0, 1.0);
  if (which < 0.55) return Light(d);
  if (which < 0.80) return Heavy(d);
  if (which < 0.85) return StiffChain(d);
  return Odd(d);
}

const char* KindName(CaseKind kind) {
  switch (kind) {
    case CaseKind::Light: return "light";
    case CaseKind::Heavy: return "heavy";
    case CaseKind::StiffChain: return "stiff chain";
    case CaseKind::Odd: return "odd";
  }
  return "?";
}

}  // namespace tevo::testing
