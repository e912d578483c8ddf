// A deliberate upward include, for the test of the checker; the line before
// it holds the characters a CMake list treats specially.
int a[2]; int b;  // ;; [ \
#include "network/network.h"
  #  include "report/report_writer.h"
