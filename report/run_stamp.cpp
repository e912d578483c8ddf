/*
 * Formats a time as zero-padded ISO 8601 text, in room enough for any six ints.
 */
#include "report/run_stamp.h"

#include <cstdio>

namespace tevo {

std::string RunTimeText(const DateTime& t) {
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return text;
}

}  // namespace tevo
