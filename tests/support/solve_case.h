// Solving a case file in-process the way the program does (read, Gauss-Seidel
// start, Newton-Raphson).
#pragma once

#include <filesystem>

#include "network/network.h"

namespace tevo::testing {

// Solves the case in prn into net; returns the number of Gauss-Seidel sweeps
// (the dots the start showed).
int SolveCaseFile(Network& net, const std::filesystem::path& prn);

}  // namespace tevo::testing
