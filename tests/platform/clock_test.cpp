#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace tevo {
namespace {

std::time_t PreciseSeconds() {
  return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

// The fields are the local calendar ones: the year in full, months from 1.
// The reference is the precise clock: a coarse one may still show the second
// before, and a stamp must never be earlier than a time read before it.
TEST(ReadSystemDateTime, GivesTheLocalDateAndTime) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t before = PreciseSeconds();
    const DateTime now = ReadSystemDateTime();
    if (PreciseSeconds() != before) continue;  // a second turned over: again
    std::tm local{};
    ASSERT_NE(::localtime_r(&before, &local), nullptr);
    EXPECT_EQ(now.year, local.tm_year + 1900);
    EXPECT_EQ(now.month, local.tm_mon + 1);
    EXPECT_EQ(now.day, local.tm_mday);
    EXPECT_EQ(now.hour, local.tm_hour);
    EXPECT_EQ(now.minute, local.tm_min);
    EXPECT_EQ(now.second, local.tm_sec);
    return;
  }
  GTEST_SKIP() << "the clock kept turning over";
}

// Read across the turn of a second, where a coarse clock lags a precise one
// by up to a scheduler tick: from now until 20 ms past the next turn.
TEST(ReadSystemDateTime, IsNeverEarlierThanAPreciseReadBeforeIt) {
  using std::chrono::steady_clock;
  const std::time_t start = PreciseSeconds();
  steady_clock::time_point stop = steady_clock::time_point::max();
  while (steady_clock::now() < stop) {
    const std::time_t before = PreciseSeconds();
    const DateTime now = ReadSystemDateTime();
    if (before != start && stop == steady_clock::time_point::max()) {
      stop = steady_clock::now() + std::chrono::milliseconds(20);
    }
    std::tm local{};
    ASSERT_NE(::localtime_r(&before, &local), nullptr);
    if (now.minute != local.tm_min) continue;  // the minute turned between the reads
    ASSERT_GE(now.second, local.tm_sec) << "a stamp earlier than the time read before it";
  }
}

}  // namespace
}  // namespace tevo
