// World coordinates from the game's position record, formed as the game forms them.

#include "doors/cell_position.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "game/builds/known_builds.hpp"

namespace ravelhatch::doors {
namespace {

// Checks that usable_world_position forms x and y as cell times 32 plus the local offset, passes z
// through, and gives no position when a coordinate is not finite or reaches one million in size.
// The table varies one position at a time and looks at x; a separate test covers y and z. The last
// test fixes the order of additions in squared_distance, where rounding makes the order visible.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct PositionCase {
  const char* what;
  CellPosition position;
  std::optional<float> world_x;  // none: the position is not usable
};
void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.what; }

class WorldPositionOf : public ::testing::TestWithParam<PositionCase> {};

TEST_P(WorldPositionOf, FormsCellTimes32PlusLocalOrRefuses) {
  const PositionCase& c = GetParam();
  const std::optional<WorldPosition> world =
      usable_world_position(c.position, game::supported_build);
  // Stops the test on a mismatch, so that the expected x below is read just when there is one.
  ASSERT_EQ(world.has_value(), c.world_x.has_value());
  if (world) {
    EXPECT_EQ(world->x, *c.world_x);
  }
}

// The bound applies to the formed coordinate and is itself refused: 31249 * 32 = 999968 passes,
// and 32 more gives exactly 1000000, which does not. An unusable y or z refuses the whole position
// even when x is good.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldPositionOf,
    ::testing::Values(PositionCase{"cell_minus_one", {31.5f, 0, 0, -1, 0}, -0.5f},
                      PositionCase{"cell_three", {1.25f, 0, 0, 3, 0}, 97.25f},
                      PositionCase{"below_the_bound", {0, 0, 0, 31249, 0}, 999968.0f},
                      PositionCase{"at_the_bound", {32.0f, 0, 0, 31249, 0}, std::nullopt},
                      PositionCase{"largest_cell", {0, 0, 0, 32767, 0}, std::nullopt},
                      PositionCase{"negative_bound", {-32.0f, 0, 0, -31249, 0}, std::nullopt},
                      PositionCase{"nan_x", {nan, 0, 0, 0, 0}, std::nullopt},
                      PositionCase{"infinite_y", {0, inf, 0, 0, 0}, std::nullopt},
                      PositionCase{"nan_z", {0, 0, nan, 0, 0}, std::nullopt},
                      PositionCase{"z_at_the_bound", {0, 0, -1'000'000.0f, 0, 0}, std::nullopt}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(WorldPositionOf, FormsYFromItsOwnCellAndKeepsZ) {
  const std::optional<WorldPosition> world =
      usable_world_position({0, 31.5f, -7.0f, 2, -1}, game::supported_build);
  ASSERT_TRUE(world.has_value());
  // x is 2 * 32 + 0 = 64 and y is -1 * 32 + 31.5 = -0.5, so swapped cells would show.
  EXPECT_EQ(world->x, 64.0f);
  EXPECT_EQ(world->y, -0.5f);
  EXPECT_EQ(world->z, -7.0f);
}

TEST(SquaredDistance, AddsInSinglePrecisionXYFirstThenZ) {
  // 4096² = 2^24, where a float's spacing is 2: (2^24 + 1) + 1 rounds back to 2^24 twice, while
  // 2^24 + (1 + 1) would give 2^24 + 2.
  EXPECT_EQ(squared_distance({0, 0, 0}, {4096.0f, 1.0f, 1.0f}), 16777216.0f);
  // 3² + 4² + 0² = 25; the sign of a difference does not matter.
  EXPECT_EQ(squared_distance({1, 2, 3}, {4, -2, 3}), 25.0f);
}

}  // namespace
}  // namespace ravelhatch::doors
