/*
 * Compares the solver's tables, which count from 1, with JSON arrays, which count from 0. One
 * template checks the buses for both network types, and ExpectReferenceSolution adds the links and
 * losses for Network. Sizes are asserted before any indexing, while values use EXPECT so that one
 * run reports every mismatch.
 */
#include "support/reference_solution.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace tevo::testing {

namespace {

// A template because Network and LargeNetwork are separate types that share these member names.
template <typename Net>
void ExpectBuses(const Net& net, const nlohmann::json& ref) {
  const nlohmann::json& buses = ref.at("buses");
  // A failed ASSERT leaves only this function; the caller goes on with its own checks.
  ASSERT_EQ(static_cast<int>(buses.size()), net.NBus);
  for (int k = 1; k <= net.NBus; ++k) {
    const nlohmann::json& bus = buses[static_cast<std::size_t>(k - 1)];
    EXPECT_NEAR(net.Vmag[k], bus.at("Vm").get<double>(), ReferencePowerTol) << "Vm of bus " << k;
    // Vang is measured from the swing bus, and the reference holds the full angle: with a swing
    // angle of 10, a Vang of -3 is compared with 7.
    EXPECT_NEAR(net.Vang[k] + net.SwingAngle, bus.at("Va").get<double>(), ReferenceAngleTol)
        << "Va of bus " << k;
    EXPECT_NEAR(net.Pcalc[k], bus.at("P").get<double>(), ReferencePowerTol) << "P of bus " << k;
    EXPECT_NEAR(net.Qcalc[k], bus.at("Q").get<double>(), ReferencePowerTol) << "Q of bus " << k;
  }
}

}  // namespace

void ExpectReferenceBuses(const Network& net, const nlohmann::json& ref) { ExpectBuses(net, ref); }

void ExpectReferenceBuses(const LargeNetwork& net, const nlohmann::json& ref) {
  ExpectBuses(net, ref);
}

void ExpectReferenceSolution(const Network& net, const nlohmann::json& ref) {
  ExpectBuses(net, ref);
  const nlohmann::json& links = ref.at("links");
  ASSERT_EQ(static_cast<int>(links.size()), net.NLink);
  for (int l = 1; l <= net.NLink; ++l) {
    const nlohmann::json& link = links[static_cast<std::size_t>(l - 1)];
    // The ends must match in order, because Sij and Sji would trade places if a link were listed
    // the other way round.
    ASSERT_EQ(net.LinkFrom[l], link.at("i").get<int>()) << "link " << l;
    ASSERT_EQ(net.LinkTo[l], link.at("j").get<int>()) << "link " << l;
    const LinkFlowRecord& flow = net.LinkFlow[l];
    EXPECT_NEAR(flow.Sij.re, link.at("Pij").get<double>(), ReferencePowerTol) << "Pij of link " << l;
    EXPECT_NEAR(flow.Sij.im, link.at("Qij").get<double>(), ReferencePowerTol) << "Qij of link " << l;
    EXPECT_NEAR(flow.Sji.re, link.at("Pji").get<double>(), ReferencePowerTol) << "Pji of link " << l;
    EXPECT_NEAR(flow.Sji.im, link.at("Qji").get<double>(), ReferencePowerTol) << "Qji of link " << l;
  }
  EXPECT_NEAR(net.Losses.re, ref.at("losses").at("P").get<double>(), ReferencePowerTol);
  EXPECT_NEAR(net.Losses.im, ref.at("losses").at("Q").get<double>(), ReferencePowerTol);
}

}  // namespace tevo::testing
