// The local date and time of day, for the report heading.
#pragma once

namespace tevo {

struct DateTime {
  int year = 0;    // in full, e.g. 1994
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;
  int second = 0;
};

DateTime ReadSystemDateTime();

}  // namespace tevo
