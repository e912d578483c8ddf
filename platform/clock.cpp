#include "platform/clock.h"

#include <ctime>

namespace tevo {

DateTime ReadSystemDateTime() {
  // std::time reads the kernel's coarse clock, which lags the real time by
  // up to a scheduler tick: read near a second's turn it gives the second
  // before, a stamp earlier than a precise clock read just before the call.
  std::timespec precise{};
  if (::clock_gettime(CLOCK_REALTIME, &precise) != 0) return DateTime{};
  const std::time_t now = precise.tv_sec;
  std::tm local{};
  DateTime result;
  if (::localtime_r(&now, &local) == nullptr) return result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  result.second = local.tm_sec;
  return result;
}

}  // namespace tevo
