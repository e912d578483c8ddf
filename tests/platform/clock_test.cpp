#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace tevo {
namespace {

// The fields are the local calendar ones: the year in full, months from 1.
TEST(ReadSystemDateTime, GivesTheLocalDateAndTime) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t before = std::time(nullptr);
    const DateTime now = ReadSystemDateTime();
    if (std::time(nullptr) != before) continue;  // a second turned over: again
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

}  // namespace
}  // namespace tevo
