#include "vocab/time.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace ravelhatch::vocab {
namespace {

using namespace std::chrono_literals;

constexpr MonotonicTime at(std::chrono::nanoseconds since_start) {
  return MonotonicTime(since_start);
}

TEST(ElapsedBetween, IsTheWholeTimeFromTheEarlierReadingToTheLater) {
  EXPECT_EQ(elapsed_between(at(10s + 900ms), at(12s + 100ms)), 1200ms);
  EXPECT_EQ(elapsed_between(at(5s), at(5s)), 0ns);
  // Whole milliseconds drop the rest, as the scan's time in the log does.
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(
                elapsed_between(at(0ns), at(15'999'999ns))),
            15ms);
}

TEST(ElapsedBetween, IsZeroWhenTheClockReadsEarlier) {
  EXPECT_EQ(elapsed_between(at(12s + 5ns), at(12s + 4ns)), 0ns);
  // One nanosecond backwards across a whole second: 12 s to 11.999999999 s must still give zero.
  EXPECT_EQ(elapsed_between(at(12s), at(11s + 999'999'999ns)), 0ns);
}

TEST(ElapsedForward, IsTheTimeFromTheEarlierReadingOrNoneWhenTheClockWentBack) {
  EXPECT_EQ(elapsed_forward(at(10s + 900ms), at(12s + 100ms)), 1200ms);
  EXPECT_EQ(elapsed_forward(at(5s), at(5s)), 0ns);
  EXPECT_EQ(elapsed_forward(at(12s + 5ns), at(12s + 4ns)), std::nullopt);
  EXPECT_EQ(elapsed_forward(at(3600s), at(0s)), std::nullopt);
}

}  // namespace
}  // namespace ravelhatch::vocab
