// Solving a case file in-process the way the program does (read, Gauss-Seidel
// start, Newton-Raphson), and the reference cases that have an independent
// solution beside them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "network/network.h"

namespace tevo::testing {

// Solves the case in prn into net; returns the number of Gauss-Seidel sweeps
// (the dots the start showed).
int SolveCaseFile(Network& net, const std::filesystem::path& prn);

// tests/data/cases, and the names of its cases that have a .json solution.
std::filesystem::path ReferenceCasesDir();
std::vector<std::string> ReferenceCaseNames();

}  // namespace tevo::testing
