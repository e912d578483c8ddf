#include "solver/ybus_pattern.h"

namespace tevo {

namespace {

bool IsZero(Complex y) { return y.re == 0.0 && y.im == 0.0; }

}  // namespace

YbusPattern FindYbusPattern(const Network& net) {
  YbusPattern pattern;
  for (int p = 1; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    int count = 0;
    for (int q = 1; q <= net.NBus; ++q) {
      const int m = net.BusOrder[q];
      if (!IsZero(net.Ybus(k, m)) || !IsZero(net.Ybus(m, k))) pattern.positions[p][count++] = q;
    }
    pattern.count[p] = count;
  }
  return pattern;
}

}  // namespace tevo
