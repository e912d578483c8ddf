/*
 * Reads a case file whole, in binary so that its line ends reach the parser unchanged, and builds
 * a grid from it.
 */
#include "support/shared_grid.h"

#include <fstream>
#include <sstream>

#include "casefile/matpower_reader.h"
#include "grid/build_grid.h"

namespace tevo::testing {

grid::Grid SharedGrid(const std::string& name) {
  std::ifstream in(std::string(TEVO_TEST_DATA) + "/full/" + name + ".m", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return grid::BuildGrid(casefile::ReadMatpowerCase(text.str(), name + ".m"));
}

}  // namespace tevo::testing
