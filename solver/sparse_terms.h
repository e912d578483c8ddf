// SparseTerms: a large case's admittances by solution positions, the rows of
// the solution loops. Row p (bus BusOrder[p]) lists the nonzero entries of
// that bus's Ybus row in increasing position, with what each sum reads, so
// the loops take the terms in the same order as a full row would.
#pragma once

#include <cstring>
#include <vector>

#include "network/large_network.h"

namespace tevo {

// Two doubles handled as one (the parts of a complex number, side by side).
typedef double DoublePair __attribute__((vector_size(16)));

struct SparseTerms {
  std::vector<int> first;     // row p is first[p]..first[p + 1] - 1 (size NBus + 2)
  std::vector<int> position;  // q
  std::vector<int> bus;       // BusOrder[q]
  std::vector<int> mirror;    // the entry of (q, p)
  std::vector<int> diagonal;  // the entry of (p, p), by position
  // G + jB = Ybus[BusOrder[p], BusOrder[q]] of each entry, kept as {G, G}
  // and {-B, B}, the factors of the injections' and the updates' sums.
  std::vector<DoublePair> GG;
  std::vector<DoublePair> BB;

  int Entries() const { return static_cast<int>(position.size()); }
  double G(int e) const { return GG[static_cast<std::size_t>(e)][0]; }
  double B(int e) const { return BB[static_cast<std::size_t>(e)][1]; }
  Complex Admittance(int e) const { return Complex{G(e), B(e)}; }
};

SparseTerms FindSparseTerms(const LargeNetwork& net);

// A row of the terms in the form the bus updates and the swing injection
// read: ForEach(p, f) calls f(q, m, y) in increasing position q, ForEachOther
// the same but the diagonal.
struct SparseRow {
  const SparseTerms& terms;

  template <typename F>
  void ForEach(int p, F f) const {
    for (int e = terms.first[p]; e < terms.first[p + 1]; ++e) {
      f(terms.position[e], terms.bus[e], terms.Admittance(e));
    }
  }
  // The entries before the diagonal and those after it, in two loops: a test
  // of each entry for the diagonal missed its branch about once a row.
  template <typename G>
  void ForEachOther(int p, G g) const {
    const int end = terms.first[p + 1];
    const int d = DiagonalOrEnd(p);  // end: no diagonal entry
    for (int e = terms.first[p]; e < d; ++e) g(terms.bus[e], terms.Admittance(e));
    for (int e = (d == end ? end : d + 1); e < end; ++e) g(terms.bus[e], terms.Admittance(e));
  }
  Complex Diagonal(int p) const { return terms.Admittance(terms.diagonal[p]); }

  // The sums of the bus updates over the same entries in the same order, each
  // term y V_m formed in one pair as the injections form it (the same bits
  // as ComplexMul, ComplexSub and ComplexAdd): a - sum of the others' y V_m,
  // and the sum of all from zero.
  Complex SubtractOthers(int p, const Complex* V, Complex a) const {
    DoublePair sum{a.re, a.im};
    const int begin = terms.first[p];
    const int end = terms.first[p + 1];
    const int d = DiagonalOrEnd(p);
    for (int e = begin; e < d; ++e) sum = sum - Term(e, V);
    for (int e = (d == end ? end : d + 1); e < end; ++e) sum = sum - Term(e, V);
    return Complex{sum[0], sum[1]};
  }
  Complex Current(int p, const Complex* V) const {
    DoublePair sum{0.0, 0.0};
    for (int e = terms.first[p]; e < terms.first[p + 1]; ++e) sum = sum + Term(e, V);
    return Complex{sum[0], sum[1]};
  }

 private:
  int DiagonalOrEnd(int p) const {
    const int d = terms.diagonal[p];
    const int end = terms.first[p + 1];
    return (d < terms.first[p] || d >= end || terms.position[d] != p) ? end : d;
  }
  // {G re - B im, G im + B re} as {G, G} {re, im} + {-B, B} {im, re}.
  DoublePair Term(int e, const Complex* V) const {
    DoublePair vm;
    std::memcpy(&vm, &V[terms.bus[e]], sizeof vm);
    return terms.GG[e] * vm + terms.BB[e] * __builtin_shufflevector(vm, vm, 1, 0);
  }
};

// The cosine and sine of each entry's angle difference.
struct AngleFunctions {
  explicit AngleFunctions(const SparseTerms& terms)
      : cosine(terms.position.size()), sine(terms.position.size()) {}
  std::vector<double> cosine;
  std::vector<double> sine;
};

// The bus voltages in rectangular form, by bus number, for the injections:
// the two parts of a bus side by side, as each sum reads them together.
struct RectangularVoltages {
  explicit RectangularVoltages(const LargeNetwork& net)
      : v(static_cast<std::size_t>(net.NBus) + 1) {}
  std::vector<Complex> v;
};// Pcalc and Qcalc of every bus from Vmag, Vang and the terms, as V_k
// conj(sum of Y_km V_m) with the voltages in rectangular form: one cosine
// and sine per bus rather than per linked pair, which the line search's
// trials repeat some twenty times a step. The polar sums of the fixed
// tables give the same values to rounding.
void ComputeInjections(LargeNetwork& net, const SparseTerms& terms, RectangularVoltages& v);

}  // namespace tevo
