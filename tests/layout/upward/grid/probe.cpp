// A deliberate include across the two towers, for the test of the checker.
#include "grid/grid.h"
#include "solver/newton.h"
