// Solving a case in-process the way the program does (read, Gauss-Seidel
// start, Newton-Raphson), with either set of tables.
#pragma once

#include <filesystem>

#include <string>

#include "network/large_network.h"
#include "network/network.h"

namespace tevo::testing {

// Solves the case in prn into net; returns the number of Gauss-Seidel sweeps
// (the dots the start showed).
int SolveCaseFile(Network& net, const std::filesystem::path& prn);

// The same for the text of a case.
int SolveCaseText(Network& net, const std::string& text);
int SolveCaseText(LargeNetwork& net, const std::string& text);

}  // namespace tevo::testing
