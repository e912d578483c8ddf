// A solved network against an independent reference solution (the JSON of
// tests/data/cases): bus voltages and injections, link ends and flows, and
// the losses, to 1e-6 p.u. and 1e-4 degrees.
#pragma once

#include <nlohmann/json.hpp>

#include "network/large_network.h"
#include "network/network.h"

namespace tevo::testing {

constexpr double ReferencePowerTol = 1e-6;  // per unit
constexpr double ReferenceAngleTol = 1e-4;  // degrees

void ExpectReferenceSolution(const Network& net, const nlohmann::json& ref);

// Its bus values alone (|V|, the angle, P and Q), of either set of tables.
void ExpectReferenceBuses(const Network& net, const nlohmann::json& ref);
void ExpectReferenceBuses(const LargeNetwork& net, const nlohmann::json& ref);

}  // namespace tevo::testing
