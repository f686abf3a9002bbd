/*
 * Checks the time between two clock readings, given as seconds and nanoseconds, and its conversion
 * to whole units.
 */
#include "platform/instant.hpp"

#include <gtest/gtest.h>

namespace ravelhatch::platform {
namespace {

TEST(Elapsed, CarriesNanosecondsAcrossASecond) {
  // From 10.9 s to 12.1 s the nanoseconds fall, so one second is borrowed: 2 s less 0.8 s leaves
  // 1.2 s.
  const Elapsed elapsed = elapsed_between({10, 900'000'000}, {12, 100'000'000});
  EXPECT_EQ(elapsed.seconds, 1u);
  EXPECT_EQ(elapsed.nanoseconds, 200'000'000u);
  EXPECT_DOUBLE_EQ(elapsed.in_seconds(), 1.2);
}

TEST(Elapsed, IsZeroWhenTheClockReadsEarlier) {
  const Elapsed elapsed = elapsed_between({12, 5}, {12, 4});
  EXPECT_EQ(elapsed.seconds, 0u);
  EXPECT_EQ(elapsed.nanoseconds, 0u);
  // The seconds run backwards though the nanoseconds grow, and the result is still zero.
  EXPECT_EQ(elapsed_between({12, 0}, {11, 999'999'999}).whole_milliseconds(), 0u);
}

TEST(Elapsed, WholeUnitsDropTheRemainder) {
  const Elapsed almost_sixteen = elapsed_between({0, 0}, {0, 15'999'999});
  EXPECT_EQ(almost_sixteen.whole_milliseconds(), 15u);
  EXPECT_EQ(elapsed_between({0, 0}, {0, 16'000'000}).whole_milliseconds(), 16u);
  EXPECT_EQ(elapsed_between({5, 0}, {35, 0}).whole_seconds(), 30u);
  // One nanosecond short of 30 seconds counts as 29.
  EXPECT_EQ(elapsed_between({5, 1}, {35, 0}).whole_seconds(), 29u);
  EXPECT_EQ(elapsed_between({0, 0}, {0, 3'000'999}).whole_microseconds(), 3000u);
}

}  // namespace
}  // namespace ravelhatch::platform
