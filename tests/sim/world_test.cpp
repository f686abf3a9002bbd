// A world's path, its loading screens, and what it expects of the plug-in for each kind of
// entity under the settings the plug-in runs with.

#include "world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "example_ini.hpp"
#include "expectation.hpp"
#include "run_settings.hpp"
#include "standin/temp_folder.hpp"
#include "support/settings_printer.hpp"
#include "worlds.hpp"

namespace ravelhatch::sim {
namespace {

// Each path point pairs a time in seconds with a position. Two successive points at the same place
// make a wait, and between points that differ the position is interpolated linearly by time.
TEST(World, TheFocusObjectWaitsThenWalksEvenlyAndStopsAtTheEnd) {
  World world;
  world.focus_path = {{0, {2, 2}}, {4, {2, 2}}, {6, {12, 2}}, {8, {12, 10}}};
  const auto at = [&](double seconds) { return focus_position(world, seconds); };
  // A time before the first point gives the first position, and likewise any time past the last
  // point gives the last one.
  EXPECT_EQ(at(-1).x, 2.0f);
  EXPECT_EQ(at(3.9).x, 2.0f);
  // Second 5 is halfway from second 4 to second 6, so x is halfway from 2 to 12, which is 7. At
  // second 7 only y is moving, halfway from 2 to 10, which is 6.
  EXPECT_FLOAT_EQ(at(5).x, 7.0f);
  EXPECT_FLOAT_EQ(at(7).x, 12.0f);
  EXPECT_FLOAT_EQ(at(7).y, 6.0f);
  EXPECT_EQ(at(100).y, 10.0f);
}

// A loading screen includes its start and excludes its end: {0, 1} covers 0 and 0.999, and the
// world is ready again at exactly 1.
TEST(World, TheGateReadsNotReadyOnlyWithinALoadingScreen) {
  World world;
  world.loading_screens = {{0, 1}, {10, 12.5}};
  EXPECT_FALSE(world_ready(world, 0));
  EXPECT_FALSE(world_ready(world, 0.999));
  EXPECT_TRUE(world_ready(world, 1));
  EXPECT_TRUE(world_ready(world, 9.99));
  EXPECT_FALSE(world_ready(world, 12.4));
  EXPECT_TRUE(world_ready(world, 12.5));
}

TEST(Worlds, EachHasItsOwnNameAndTheDefaultComesFirst) {
  const std::vector<World>& worlds = built_in_worlds();
  // This has to be an ASSERT, because front() on an empty vector is undefined behaviour.
  ASSERT_GE(worlds.size(), 3u);
  EXPECT_EQ(worlds.front().name, "default");
  for (const World& world : worlds) {
    // Comparing addresses also proves that names are unique: if two worlds shared a name, the
    // lookup could return only one of them and the check would fail for the other.
    EXPECT_EQ(find_world(world.name), &world);
    EXPECT_FALSE(world.summary.empty());
  }
  EXPECT_EQ(find_world("no-such-world"), nullptr);
  // An unknown name gives a null pointer, so the names dereferenced here have to stay in the list
  // of worlds.
  EXPECT_FALSE(find_world("wrong-build")->supported_build());
  EXPECT_TRUE(find_world("default")->supported_build());
}

// The default world holds every kind of entity that the plug-in may meet.
TEST(Worlds, TheDefaultWorldHoldsEveryPathAPlayerMeets) {
  const World& world = *find_world("default");
  const config::Settings settings = config::default_settings();
  // Expectation and reason must both match, so a door left alone for some other reason is not
  // counted. A door that opens carries an empty reason.
  const auto count = [&](Expectation expectation, const std::string& reason) {
    return std::count_if(world.entities.begin(), world.entities.end(), [&](const WorldEntity& e) {
      const ExpectedOutcome outcome = expected_outcome(world, e, settings);
      return outcome.expectation == expectation && outcome.reason == reason;
    });
  };
  EXPECT_GE(count(Expectation::opens, ""), 4);
  // Exactly one entity per reason: adding a second one of such a kind to the default world means
  // changing these counts.
  EXPECT_EQ(count(Expectation::stays_shut, "needs force_flag 1"), 1);
  EXPECT_EQ(count(Expectation::left_alone, "already open"), 1);
  EXPECT_EQ(count(Expectation::left_alone, "not hinged"), 1);
  EXPECT_EQ(count(Expectation::left_alone, "model not listed"), 1);
  EXPECT_EQ(count(Expectation::not_a_door, "no door component"), 1);
  EXPECT_TRUE(std::any_of(world.entities.begin(), world.entities.end(), [](const WorldEntity& e) {
    return e.door.has_value() && e.door->behaviour.stuck_attempts > 0;
  }));
  EXPECT_FALSE(world_ready(world, 0.5)) << "the first second is a loading screen";
  EXPECT_TRUE(world_ready(world, 1.0));
}

// The crowded world: a large pool, a crowd of a dozen models within the radius, and more doors
// of the listed models in range than one scan may handle, of every kind.
TEST(Worlds, TheCrowdedWorldHasMoreDoorsInRangeThanMaxDoorsAndACrowd) {
  const World& world = *find_world("crowded");
  const config::Settings settings = config::default_settings();
  EXPECT_GE(world.pool_slots, 16384u);
  const std::size_t all = world.entities.size() + world.passers_by.size();
  // The formula takes slot 7 for the first and slot_spacing more for each one after it. With 10 of
  // them spaced 3 apart the last would be at 7 + 9 * 3 = 34, which must be below pool_slots.
  EXPECT_LT(7 + (all - 1) * world.slot_spacing, world.pool_slots) << "every one has a slot";

  const Point focus = focus_position(world, 0);
  // Distance is measured in x and y from where the focus object stands at second 0, and a point
  // exactly on the radius counts as in range.
  const auto in_range = [&](Point p) {
    return std::hypot(p.x - focus.x, p.y - focus.y) <= settings.radius;
  };
  // This counts entities of every kind, doors or not. The cast keeps the comparison between signed
  // numbers, as count_if returns a signed count.
  EXPECT_GT(std::count_if(world.entities.begin(), world.entities.end(),
                          [&](const WorldEntity& e) { return in_range(e.position); }),
            static_cast<long>(settings.max_doors));
  const auto count = [&](Expectation expectation, const std::string& reason) {
    return std::count_if(world.entities.begin(), world.entities.end(), [&](const WorldEntity& e) {
      const ExpectedOutcome outcome = expected_outcome(world, e, settings);
      return outcome.expectation == expectation && outcome.reason == reason;
    });
  };
  // Entities that merely stand in range are not enough: those expected to open must by themselves
  // outnumber max_doors, counted over the whole world.
  EXPECT_GT(count(Expectation::opens, ""), static_cast<long>(settings.max_doors));
  EXPECT_GE(count(Expectation::left_alone, "already open"), 1);
  EXPECT_GE(count(Expectation::left_alone, "not hinged"), 1);
  EXPECT_TRUE(std::any_of(world.entities.begin(), world.entities.end(), [](const WorldEntity& e) {
    return e.door.has_value() && e.door->behaviour.stuck_attempts > 0;
  }));

  // The set drops repeats, so its size is the number of different models in the crowd, however
  // many walkers share one.
  std::set<std::uint64_t> models;
  long walking_in_range = 0;
  for (const PasserBy& walker : world.passers_by) {
    models.insert(walker.model_hash);
    // Walkers move, so their positions are taken at second 10, while the focus stays the one from
    // second 0.
    if (in_range(passer_by_position(walker, 10))) ++walking_in_range;
    EXPECT_FALSE(std::count(settings.models.begin(), settings.models.end(), walker.model_hash));
  }
  EXPECT_EQ(models.size(), 12u);
  EXPECT_GE(walking_in_range, 100);
}

// One row of the table below. The settings are complete rather than a list of changes, and the
// name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct ExpectationCase {
  std::string name;
  standin::DoorSpec door;
  std::uint64_t model;
  config::Settings settings;
  Expectation expected;
};

// The parameter is a plain function pointer, so only lambdas without captures fit. They can still
// use the constants below, which need no capture.
config::Settings with(void (*change)(config::Settings&)) {
  config::Settings settings = config::default_settings();
  change(settings);
  return settings;
}

standin::DoorSpec door_with(void (*change)(standin::DoorSpec&)) {
  standin::DoorSpec door;
  change(door);
  return door;
}

// Must be one of the default settings' models, as the cases that open under those settings rely on
// it; the other constant must not be.
constexpr std::uint64_t listed = 0x88f8e77793317ce0;
constexpr std::uint64_t unlisted = 0x1234;

class Expectations : public ::testing::TestWithParam<ExpectationCase> {};

TEST_P(Expectations, FollowTheRulesThePlugInDecidesBy) {
  World world;
  const ExpectationCase& c = GetParam();
  // The door is always present here, so an entity without one needs a test of its own.
  const WorldEntity entity{'x', "here", {}, c.model, c.door};
  EXPECT_EQ(expected_outcome(world, entity, c.settings).expectation, c.expected);
}

// Most rows differ from the shut, hinged, listed door in one thing, and some are paired with a
// setting that reverses the result: a door that needs force stays shut until force_flag is 1. A
// ratio of -0.97 counts as open despite its sign, while 0.5 is still to be opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, Expectations,
    ::testing::Values(
        ExpectationCase{"shut_hinged", {}, listed, config::default_settings(), Expectation::opens},
        ExpectationCase{
            "unlisted_model", {}, unlisted, config::default_settings(), Expectation::left_alone},
        ExpectationCase{"model_listed_in_the_ini",
                        {},
                        unlisted,
                        with([](config::Settings& s) { s.models.push_back(unlisted); }),
                        Expectation::opens},
        ExpectationCase{"not_hinged", door_with([](standin::DoorSpec& d) { d.component_type = 1; }),
                        listed, config::default_settings(), Expectation::left_alone},
        ExpectationCase{"not_hinged_when_not_required",
                        door_with([](standin::DoorSpec& d) { d.component_type = 1; }), listed,
                        with([](config::Settings& s) { s.require_hinged = false; }),
                        Expectation::opens},
        ExpectationCase{"open_at_full_open",
                        door_with([](standin::DoorSpec& d) { d.open_ratio = -0.97f; }), listed,
                        config::default_settings(), Expectation::left_alone},
        ExpectationCase{"partly_open", door_with([](standin::DoorSpec& d) { d.open_ratio = 0.5f; }),
                        listed, config::default_settings(), Expectation::opens},
        ExpectationCase{"needs_force",
                        door_with([](standin::DoorSpec& d) { d.behaviour.needs_force = true; }),
                        listed, config::default_settings(), Expectation::stays_shut},
        ExpectationCase{"needs_force_given",
                        door_with([](standin::DoorSpec& d) { d.behaviour.needs_force = true; }),
                        listed, with([](config::Settings& s) { s.force_flag = 1; }),
                        Expectation::opens},
        ExpectationCase{"disabled",
                        {},
                        listed,
                        with([](config::Settings& s) { s.enabled = false; }),
                        Expectation::left_alone}),
    [](const ::testing::TestParamInfo<ExpectationCase>& param) { return param.param.name; });

// The stamp alone makes the build unsupported. The door would otherwise open, so the build is the
// only reason to leave it, and the missing door component takes precedence over the build.
TEST(Expectations, OnABuildThePlugInRefusesEveryDoorIsLeftAloneAndANonDoorIsNoDoor) {
  World world;
  world.time_date_stamp = 1;
  const config::Settings settings = config::default_settings();
  EXPECT_EQ(expected_outcome(world, {'x', "", {}, listed, standin::DoorSpec{}}, settings).reason,
            "unsupported game build");
  EXPECT_EQ(expected_outcome(world, {'x', "", {}, listed, std::nullopt}, settings).expectation,
            Expectation::not_a_door);
}

// A run without --ini uses the repository's example INI, built into the simulator.
TEST(ExampleIni, IsTheRepositorysFileByteForByteAndChangesNothing) {
  const std::optional<std::string> file =
      standin::read_bytes(standin::path_of_utf8(RAVELHATCH_EXAMPLE_INI));
  // Stops here when the file cannot be read, so that a missing file is not reported as differing
  // text.
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(example_ini_text(), file);
  EXPECT_EQ(settings_for_run(example_ini_text()), config::default_settings());
}

TEST(RunSettings, AreTheDefaultsChangedByTheIniAsThePlugInReadsIt) {
  EXPECT_EQ(settings_for_run(std::nullopt), config::default_settings());
  // Shows that a word is accepted for a number: yes is read as force_flag 1.
  const config::Settings settings = settings_for_run("radius = 4\nforce_flag = yes\n");
  EXPECT_EQ(settings.radius, 4.0f);
  EXPECT_EQ(settings.force_flag, 1u);
  // A file the plug-in passes over (not UTF-8, or too long) leaves the defaults.
  EXPECT_EQ(settings_for_run("radius = 4\n\xff\n"), config::default_settings());
  // The text is 11 + 65536 = 65547 bytes long. Its first line is valid by itself, so getting the
  // defaults shows that the whole file is passed over, not just its tail.
  EXPECT_EQ(settings_for_run("radius = 4\n" + std::string(65536, ';')), config::default_settings());
}

}  // namespace
}  // namespace ravelhatch::sim
