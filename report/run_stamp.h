// The stamp that every result file of one run carries (JSON, CSV, SVG), so
// that a reader can tell the files of one run from those of another, as a
// run killed between their renames may leave them: the time of the report's
// heading and the run's id.
#pragma once

#include <string>

#include "platform/clock.h"

namespace tevo {

struct RunStamp {
  DateTime time;   // the report heading's
  std::string id;  // platform/run_id.h
};

// "1994-03-07T09:05:02", the local time of the heading.
std::string RunTimeText(const DateTime& time);

}  // namespace tevo
