// A world brought to life in the stand-in game: the focus object walks, the loading screen
// comes and goes, and the game calls that name a door land in that door's record.

#include "living_world.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "game/builds/known_builds.hpp"
#include "standin/game_layout.hpp"

namespace ravelhatch::sim {
namespace {

constexpr std::uint64_t listed = 0x88f8e77793317ce0;
namespace layout = standin::game_layout;

World small_world() {
  World world;
  world.width = 20;
  world.height = 10;
  world.focus_path = {{0, {0, 0}}, {2, {10, 0}}};
  world.loading_screens = {{0, 0.5}};
  standin::DoorSpec swinging;
  swinging.behaviour = standin::DoorBehaviour::swinging();
  world.entities = {{'a', "here", {12, 0}, listed, swinging},
                    {'b', "there", {19, 9}, listed, swinging},
                    {'e', "frame", {1, 1}, listed, std::nullopt}};
  return world;
}

template <typename T>
T read_at(std::uint64_t address) {
  T value{};
  std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof value);
  return value;
}

// The game function of the supported build's `row` at its place in the image, to be called as
// the plug-in calls it.
template <typename Row>
typename Row::Call game_function(const LivingWorld& living, const Row& row) {
  return reinterpret_cast<typename Row::Call>(living.image_base() + row.rva);
}

TEST(LivingWorld, TheFocusObjectAndTheGateFollowTheWorldFrameByFrame) {
  const World world = small_world();
  LivingWorld living(world, 0.97f);
  const std::uint64_t base = living.image_base();
  EXPECT_EQ(read_at<std::uint32_t>(base + layout::gate_word_rva), 1u) << "loading at first";
  for (int frame = 0; frame < 60; ++frame) living.advance(1.0 / 60);
  EXPECT_NEAR(living.game_seconds(), 1.0, 1e-9);
  EXPECT_EQ(read_at<std::uint32_t>(base + layout::gate_word_rva), 0u);
  const auto focus = read_at<std::uint64_t>(base + layout::focus_object_pointer_rva);
  const auto position =
      read_at<standin::CellPosition>(focus + layout::objects.focus_object.position);
  EXPECT_NEAR(position.cell_x * 32.0f + position.local_x, 5.0f, 1e-3);
  const RunRecord record = living.record();
  EXPECT_FALSE(record.loading);
  EXPECT_NEAR(record.focus.x, 5.0f, 1e-3);
  EXPECT_NEAR(record.entities[0].closest_distance, 7.0f, 1e-3);
  EXPECT_NEAR(record.entities[2].closest_distance, 1.0f, 1e-3) << "at the start, 1 unit away";
}

TEST(LivingWorld, CallsThatNameADoorLandInItsRecordAtTheTimeOfTheirTick) {
  const World world = small_world();
  LivingWorld living(world, 0.97f);
  for (int frame = 0; frame < 30; ++frame) living.advance(0.1);  // 3 s

  // What the plug-in would do for door a in a tick at 3 s: look, set a flag layer, open.
  const std::uint64_t base = living.image_base();
  const game::GameFunctions& functions = game::supported_build.functions;
  const auto door_comp = game_function(living, functions.get_door_comp);
  const auto set_flag = game_function(living, functions.door_set_flag_layer);
  const auto set_ratio = game_function(living, functions.door_set_open_ratio);
  const RunRecord before = living.record();
  ASSERT_FALSE(before.entities[0].first_seen_at.has_value());

  // The pool's element of door a holds its component id; the component holds the lock.
  const auto pool = read_at<std::uint64_t>(base + layout::object_pool_pointer_rva);
  const auto data = read_at<std::uint64_t>(pool + layout::objects.object_pool.data);
  const auto elem = read_at<std::uint32_t>(pool + layout::objects.object_pool.elem);
  std::uint32_t id_of_a = 0;
  for (std::uint32_t slot = 0; slot < 256 && id_of_a == 0; ++slot) {
    const std::uint64_t entity = data + std::uint64_t{slot} * elem;
    const auto position = read_at<standin::CellPosition>(entity + layout::objects.entity.position);
    if (read_at<std::uint64_t>(entity) > 0x10000 && position.local_x == 12.0f) {
      id_of_a = read_at<std::uint32_t>(entity + layout::objects.entity.door_component_id);
    }
  }
  ASSERT_NE(id_of_a, 0u);
  const std::uint64_t component = door_comp(id_of_a);
  const auto lock = read_at<std::uint64_t>(component + layout::objects.door_component.lock_object);
  const std::uint64_t zero = 0;
  set_flag(lock, 0, &zero, 0);
  set_ratio(lock, 1.0f, 0, 7);

  for (int frame = 0; frame < 10; ++frame) living.advance(0.1);  // 1 s more
  living.finish();
  const RunRecord record = living.record();
  const EntityRecord& a = record.entities[0];
  ASSERT_TRUE(a.first_seen_at.has_value());
  EXPECT_NEAR(*a.first_seen_at, 3.0, 1e-9);
  ASSERT_EQ(a.attempts.size(), 1u);
  EXPECT_NEAR(a.attempts[0].at_seconds, 3.0, 1e-9);
  EXPECT_EQ(a.attempts[0].target_ratio, 1.0f);
  EXPECT_EQ(a.attempts[0].force_flag, 0u);
  EXPECT_TRUE(a.changed_by_call);
  // It swings open over half a second of game time from the frame after the call.
  ASSERT_TRUE(a.fully_open_at.has_value());
  EXPECT_NEAR(*a.fully_open_at, 3.5, 1e-6);
  EXPECT_EQ(a.last_ratio(), 1.0f);
  EXPECT_EQ(a.ratios.front().ratio, 0.0f);
  EXPECT_NEAR(a.ratios.back().at_seconds, 4.0, 1e-9) << "the trace runs to the latest frame";
  // Between the start and the first change, the trace holds the frame before the change.
  EXPECT_NEAR(a.ratios[1].at_seconds, 3.0, 1e-9);
  EXPECT_EQ(a.ratios[1].ratio, 0.0f);

  // The other door and the frame saw nothing.
  EXPECT_FALSE(record.entities[1].changed_by_call);
  EXPECT_FALSE(record.entities[1].ratio_ever_changed());
  EXPECT_TRUE(record.entities[1].attempts.empty());
  EXPECT_FALSE(record.entities[2].first_seen_at.has_value());
}

}  // namespace
}  // namespace ravelhatch::sim

namespace ravelhatch::sim {
namespace {

// Passers-by live in the pool among the world's entities, walk frame by frame, and stay out of
// the run's record.
TEST(LivingWorld, PassersByFillThePoolAndWalkButAreNotRecorded) {
  World world = small_world();
  world.pool_slots = 1024;
  world.slot_spacing = 100;
  for (int n = 0; n < 6; ++n) {
    world.passers_by.push_back(PasserBy{{5, 5}, 2, 4, n / 6.0, 0x1234});
  }
  LivingWorld living(world, 0.97f);
  const auto pool = read_at<std::uint64_t>(living.image_base() + layout::object_pool_pointer_rva);
  ASSERT_EQ(read_at<std::uint32_t>(pool + layout::objects.object_pool.count), 1024u);
  const auto data = read_at<std::uint64_t>(pool + layout::objects.object_pool.data);
  const auto flags = read_at<std::uint64_t>(pool + layout::objects.object_pool.flags);
  const auto x_of = [&](std::uint32_t slot) {
    const auto position =
        read_at<standin::CellPosition>(data + slot * 0x100 + layout::objects.entity.position);
    return static_cast<float>(position.cell_x) * 32.0f + position.local_x;
  };
  // Nine in all, 100 slots apart from slot 7; the three entities spread among them.
  std::vector<std::uint32_t> live;
  for (std::uint32_t slot = 0; slot < 1024; ++slot) {
    if (read_at<std::uint32_t>(flags + slot * 4) != 0) live.push_back(slot);
  }
  EXPECT_EQ(live, (std::vector<std::uint32_t>{7, 107, 207, 307, 407, 507, 607, 707, 807}));
  EXPECT_NEAR(x_of(7), 12.0f, 1e-3) << "entity a";
  EXPECT_NEAR(x_of(107), 7.0f, 1e-3) << "the first passer-by, at phase 0";

  for (int frame = 0; frame < 10; ++frame) living.advance(0.1);  // a quarter of its round
  EXPECT_NEAR(x_of(107), 5.0f, 1e-3);
  EXPECT_EQ(living.record().entities.size(), world.entities.size());
}

TEST(LivingWorld, AWorldWhoseEntitiesDoNotFitItsPoolIsRefused) {
  World world = small_world();
  world.pool_slots = 64;
  world.slot_spacing = 20;
  world.passers_by.push_back(PasserBy{{5, 5}, 2, 4, 0, 0x1234});
  EXPECT_THROW(LivingWorld(world, 0.97f), std::runtime_error);  // slot 67 is past the end
  world.slot_spacing = 18;
  EXPECT_NO_THROW(LivingWorld(world, 0.97f));  // slot 61
}

TEST(World, APasserByWalksRoundItsCircleOncePerPeriod) {
  const PasserBy walker{{10, 20}, 3, 8, 0.25, 0};
  const auto at = [&](double seconds) { return passer_by_position(walker, seconds); };
  EXPECT_NEAR(at(0).x, 10.0f, 1e-4);
  EXPECT_NEAR(at(0).y, 23.0f, 1e-4);
  EXPECT_NEAR(at(2).x, 7.0f, 1e-4);
  EXPECT_NEAR(at(8).y, 23.0f, 1e-4);
  EXPECT_NEAR(at(1000.5).x, at(0.5).x, 1e-3);
}

}  // namespace
}  // namespace ravelhatch::sim
