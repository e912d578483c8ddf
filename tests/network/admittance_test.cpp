// The admittance matrix: the sample's entries, single links entered into a
// cleared matrix, and parallel links.
#include "network/admittance.h"

#include <gtest/gtest.h>

#include <memory>

#include "network/read_case.h"
#include "support/bits.h"
#include "support/run_tevo.h"

namespace tevo {
namespace {

using testing::ReadCase;
using testing::SampleText;
using testing::SameBits;

void ExpectNear(Complex got, double re, double im, double tolerance) {
  EXPECT_NEAR(got.re, re, tolerance);
  EXPECT_NEAR(got.im, im, tolerance);
}

// A network of n buses with a cleared matrix, to enter links by hand.
std::unique_ptr<Network> Cleared(int n) {
  auto net = std::make_unique<Network>();
  net->NBus = n;
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) net->Ybus(r, c) = Complex{};
  }
  return net;
}

void SetLink(Network& net, int l, int i, int j, double r, double x, double b) {
  net.LinkFrom[l] = i;
  net.LinkTo[l] = j;
  net.LinkR[l] = r;
  net.LinkX[l] = x;
  net.LinkB[l] = b;
}

TEST(AddLinkToYbus, SampleEntries) {
  const auto r = ReadCase(SampleText());
  ASSERT_FALSE(r->Stopped()) << r->Shown();
  const Network& net = *r->net;
  ExpectNear(net.Ybus(1, 2), -2.0, 4.0, 1e-12);
  ExpectNear(net.Ybus(2, 1), -2.0, 4.0, 1e-12);
  ExpectNear(net.Ybus(1, 4), -1.17647, 4.70588, 5e-6);
  ExpectNear(net.Ybus(1, 1), 4.00635, -11.74792, 5e-6);
  ExpectNear(net.Ybus(4, 4), 6.17647, -14.63588, 5e-6);
  // No link joins buses 1 and 3.
  EXPECT_EQ(net.Ybus(1, 3).re, 0.0);
  EXPECT_EQ(net.Ybus(1, 3).im, 0.0);
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) {
      EXPECT_TRUE(SameBits(net.Ybus(i, j).re, net.Ybus(j, i).re)) << i << "," << j;
      EXPECT_TRUE(SameBits(net.Ybus(i, j).im, net.Ybus(j, i).im)) << i << "," << j;
    }
  }
  EXPECT_EQ(net.LinkShunt[3].re, 0.0);
  EXPECT_EQ(net.LinkShunt[3].im, 0.03);
}

TEST(AddLinkToYbus, SingleLinkIsThePlainPiModel) {
  // Entered into a cleared matrix, the entries are exactly the quotient and
  // its negation plus the charging, as with an assigned off-diagonal pair.
  auto net = Cleared(3);
  SetLink(*net, 1, 1, 3, 0.05, 0.2, 0.02);
  AddLinkToYbus(*net, 1);
  const Complex series = ComplexDiv(ComplexMinusOne, {0.05, 0.2});
  for (const Complex y : {net->Ybus(1, 3), net->Ybus(3, 1), net->LinkSeries[1]}) {
    EXPECT_TRUE(SameBits(y.re, series.re));
    EXPECT_TRUE(SameBits(y.im, series.im));
  }
  const Complex diagonal = ComplexAdd(ComplexSub({}, series), {0.0, 0.02});
  for (const Complex y : {net->Ybus(1, 1), net->Ybus(3, 3)}) {
    EXPECT_TRUE(SameBits(y.re, diagonal.re));
    EXPECT_TRUE(SameBits(y.im, diagonal.im));
  }
  // Bus 2 has no link: its row stays zero.
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(net->Ybus(2, c).re, 0.0);
    EXPECT_EQ(net->Ybus(2, c).im, 0.0);
  }
}

TEST(AddLinkToYbus, ChargingAndPureReactance) {
  auto net = Cleared(2);
  SetLink(*net, 1, 1, 2, 0.0, 0.1, 0.0);
  AddLinkToYbus(*net, 1);
  ExpectNear(net->Ybus(1, 2), 0.0, 10.0, 1e-12);
  ExpectNear(net->Ybus(1, 1), 0.0, -10.0, 1e-12);
  ExpectNear(net->Ybus(2, 2), 0.0, -10.0, 1e-12);
  EXPECT_EQ(net->Ybus(1, 2).re, 0.0);
}

TEST(AddLinkToYbus, ParallelLinksAddUp) {
  // Two circuits between buses 1 and 2, the second one written 2 to 1.
  auto net = Cleared(2);
  SetLink(*net, 1, 1, 2, 0.1, 0.2, 0.02);
  SetLink(*net, 2, 2, 1, 0.05, 0.1, 0.01);
  AddLinkToYbus(*net, 1);
  AddLinkToYbus(*net, 2);
  ExpectNear(net->LinkSeries[1], -2.0, 4.0, 1e-12);
  ExpectNear(net->LinkSeries[2], -4.0, 8.0, 1e-12);
  ExpectNear(net->Ybus(1, 2), -6.0, 12.0, 1e-12);
  ExpectNear(net->Ybus(2, 1), -6.0, 12.0, 1e-12);
  ExpectNear(net->Ybus(1, 1), 6.0, -12.0 + 0.03, 1e-12);
  ExpectNear(net->Ybus(2, 2), 6.0, -12.0 + 0.03, 1e-12);
  // Each row sums to its charging alone, as a network without shunts must.
  ExpectNear(ComplexAdd(net->Ybus(1, 1), net->Ybus(1, 2)), 0.0, 0.03, 1e-12);
}

TEST(AddLinkToYbus, ParallelLinksOfAReferenceCase) {
  // Links 5, 12 and 14 all join buses 2 and 4.
  const std::string text = testing::ReadFile(std::string(TEVO_TEST_DATA) + "/cases/SYNTHPAR6.PRN");
  const auto r = ReadCase(text);
  ASSERT_FALSE(r->Stopped()) << r->Shown();
  const Network& net = *r->net;
  ASSERT_EQ(net.LinkFrom[14], 4);
  ASSERT_EQ(net.LinkTo[14], 2);
  const Complex sum = ComplexAdd(ComplexAdd(net.LinkSeries[5], net.LinkSeries[12]), net.LinkSeries[14]);
  EXPECT_TRUE(SameBits(net.Ybus(2, 4).re, sum.re));
  EXPECT_TRUE(SameBits(net.Ybus(2, 4).im, sum.im));
  EXPECT_TRUE(SameBits(net.Ybus(4, 2).re, sum.re));
  EXPECT_TRUE(SameBits(net.Ybus(4, 2).im, sum.im));
  // Every row of Ybus sums to the charging of the links at its bus.
  for (int i = 1; i <= net.NBus; ++i) {
    Complex row;
    double charging = 0.0;
    for (int j = 1; j <= net.NBus; ++j) row = ComplexAdd(row, net.Ybus(i, j));
    for (int l = 1; l <= net.NLink; ++l) {
      if (net.LinkFrom[l] == i || net.LinkTo[l] == i) charging += net.LinkB[l];
    }
    EXPECT_NEAR(row.re, 0.0, 1e-12) << i;
    EXPECT_NEAR(row.im, charging, 1e-12) << i;
  }
}

}  // namespace
}  // namespace tevo
