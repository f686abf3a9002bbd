// The stand-in game: calls through its image reach its implementations and are recorded, its
// world lies at the game's offsets, and its doors behave as they are told.

#include "standin/stand_in_game.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/binding.hpp"
#include "game/builds/known_builds.hpp"
#include "game/guarded_read.hpp"
#include "standin/binding_at_once.hpp"
#include "standin/host_os.hpp"
#include "support/captured_log.hpp"
#include "support/hex_text.hpp"
#include "support/unreadable_memory.hpp"
#include "test_pages.hpp"

namespace ravelhatch::testing {
namespace {

using game::GameFunctions;
using game::guarded_read;
using game::LayerFlag;

// Where the plug-in's record of the supported build says the game keeps its world: the stand-in
// writes its world from a copy of the game's layout of its own, and is read back here through the
// record, so that a slip in either shows.
const game::GameBuild& build = game::supported_build;

// Turns records into their printed form, so that a failed comparison shows readable calls. The
// order is that of the calls.
std::vector<std::string> texts_of(const std::vector<standin::GameCall>& calls) {
  std::vector<std::string> texts;
  texts.reserve(calls.size());
  for (const standin::GameCall& call : calls) texts.push_back(call.text());
  return texts;
}

// The bound functions of the stand-in's image, as binding gives them to the plug-in.
game::BoundFunctions bind(const standin::StandInGame&) {
  // Declared before the search, so it is in place for whatever binding logs and goes away when the
  // function returns.
  testing::CapturedLog quiet;
  const std::optional<game::GameBinding> binding =
      standin::bind_game_image({}, game::process_memory());
  // The function returns a value, so gtest's ASSERT macros cannot be used here. The exception ends
  // the calling test as a failure instead.
  if (!binding.has_value()) throw std::runtime_error("the stand-in image does not bind");
  return binding->functions;
}

// Makes ten calls in a fixed order and then checks the records by index, so a call added or moved
// in the first half shifts the indices, the expected texts and the counts further down.
TEST(StandInGame, CallsThroughTheImageReachTheStandInAndAreRecorded) {
  standin::StandInGame game;
  const std::uint32_t slot = game.add_entity(
      {.model_id = 7, .model_hash = 0xABCDEF, .door = standin::DoorSpec{.open_ratio = 0.25f}});
  // Binding must leave no records of its own, or the count of ten below would not hold.
  const game::BoundFunctions functions = bind(game);
  const std::uint32_t id = game.door_component_id(slot);
  const std::uint64_t component = game.door_component_address(slot);
  const std::uint64_t lock = game.lock_object_address(slot);

  EXPECT_EQ(functions.get_door_comp(id), component);
  // No component has this id, so the answer is a null address. The failed lookup is still
  // recorded, as the second of the ten calls.
  EXPECT_EQ(functions.get_door_comp(id + 1000), 0u);
  // The caller names the flag by value, but the game function receives the address of an
  // eight-byte value. That address is picked out of records 2 and 3 below.
  functions.door_set_flag_layer(lock, 3, LayerFlag::zero);
  functions.door_set_flag_layer(lock, 11, LayerFlag::one);
  // 0.25 and -1 are exact in binary floating point, so plain equality is enough for the ratios
  // here.
  EXPECT_EQ(functions.door_comp_get_open_ratio(component), 0.25f);
  functions.door_comp_swing_away(component);
  // A door with the default behaviour takes its new ratio at once, so the next read already gives
  // -1 without any game time passing.
  functions.door_set_open_ratio(lock, -1.0f, 1);
  EXPECT_EQ(functions.door_comp_get_open_ratio(component), -1.0f);
  const std::uint64_t info = functions.get_model_info_by_id(7);
  // The guarded read gives an optional. An unreadable address gives an empty one, which equals no
  // number, so the check fails cleanly instead of crashing the test.
  EXPECT_EQ(guarded_read<std::uint64_t>(info + build.model_info.model_hash, game::process_reader()),
            0xABCDEFu);
  // The one entity has model 7, so model 8 is unknown and the lookup gives 0.
  EXPECT_EQ(functions.get_model_info_by_id(8), 0u);

  const std::vector<standin::GameCall> calls = game.calls();
  // Two component lookups, two flag calls, two ratio reads, one swing, one opening and two model
  // lookups make ten. It is an ASSERT because the lines below index into the vector.
  ASSERT_EQ(calls.size(), 10u);
  // Arguments are variants, so std::get also checks the type: if the flag had been recorded as
  // anything but a 64-bit value, it would throw and fail the test.
  const auto flag_zero = std::get<std::uint64_t>(calls[2].arguments[2]);
  const auto flag_one = std::get<std::uint64_t>(calls[3].arguments[2]);
  // Addresses differ from run to run, so the expected texts are built from the values obtained
  // above. The trailing arguments, such as 1, 1, 7 for the swing, were not passed by this test:
  // the bound functions add them.
  EXPECT_EQ(texts_of(calls),
            (std::vector<std::string>{
                "get_door_comp(" + std::to_string(id) + ") -> " + hex_text(component),
                "get_door_comp(" + std::to_string(id + 1000) + ") -> 0x0",
                "door_set_flag_layer(" + hex_text(lock) + ", 3, " + hex_text(flag_zero) +
                    ", 0) [flag value 0]",
                "door_set_flag_layer(" + hex_text(lock) + ", 11, " + hex_text(flag_one) +
                    ", 0) [flag value 1]",
                "door_comp_get_open_ratio(" + hex_text(component) + ") -> 0.25",
                "door_comp_swing_away(" + hex_text(component) + ", 1, 1, 7)",
                "door_set_open_ratio(" + hex_text(lock) + ", -1, 1, 7)",
                "door_comp_get_open_ratio(" + hex_text(component) + ") -> -1",
                "get_model_info_by_id(7) -> " + hex_text(info),
                "get_model_info_by_id(8) -> 0x0",
            }));
  // The arguments went through with their types: 32-bit integers and floats, 64-bit addresses.
  EXPECT_EQ(calls[5].arguments, (std::vector<standin::CallArgument>{component, 1.0f, 1u, 7u}));
  EXPECT_EQ(calls[6].arguments, (std::vector<standin::CallArgument>{lock, -1.0f, 1u, 7u}));
  // The flag values are eight bytes that stay where they are.
  EXPECT_NE(flag_zero, flag_one);
  // Read long after the calls have returned: a flag passed as the address of a temporary would no
  // longer be sure to hold its value here.
  EXPECT_EQ(guarded_read<std::uint64_t>(flag_zero, game::process_reader()), 0u);
  EXPECT_EQ(guarded_read<std::uint64_t>(flag_one, game::process_reader()), 1u);
  EXPECT_EQ(game.layer_flag(slot, 3), 0u);
  EXPECT_EQ(game.layer_flag(slot, 11), 1u);

  // A watcher that has seen some calls gets the rest, and nothing once it has seen them all.
  const std::vector<std::string> all = texts_of(calls);
  // The argument is the number of calls already seen: after 8 of 10, records 8 and 9 are left, the
  // two model lookups.
  EXPECT_EQ(texts_of(game.calls_since(8)), std::vector<std::string>(all.begin() + 8, all.end()));
  EXPECT_TRUE(game.calls_since(10).empty());
  // A count beyond the number of calls gives an empty list too, not an error or an out-of-range
  // read.
  EXPECT_TRUE(game.calls_since(11).empty());
}

// Calls the lookup straight through its address in the image, since it is not reached through the
// bound functions here.
TEST(StandInGame, TheUncalledLookupIsImplementedBehindItsSlotToo) {
  standin::StandInGame game;
  const std::uint32_t live = game.add_entity({});
  const std::uint32_t dead = game.add_entity({});
  // Clearing the flags word is enough to make a slot count as empty; the entity itself was not
  // removed.
  game.set_slot_flags(dead, 0);
  using Lookup = std::uint64_t (*)(std::uint32_t);
  // The member pointer names the function's slot in the image. The cast has to match the real
  // signature, a 32-bit slot in and a 64-bit address out, as the compiler cannot check it.
  const auto lookup =
      reinterpret_cast<Lookup>(game.image().address_of(&GameFunctions::object_pool_entity_lookup));
  EXPECT_EQ(lookup(live), game.entity_address(live));
  EXPECT_EQ(lookup(dead), 0u);
  EXPECT_EQ(lookup(64), 0u);
  // The two lookups that gave 0 are recorded like the one that succeeded.
  EXPECT_EQ(game.calls().size(), 3u);
}

// Reads a value that the test needs in order to go on. An unreadable address throws with its hex
// text, so a wrong offset ends the test with a message, and a pointer read this way can be used at
// once for the next read.
template <typename T>
T read(std::uint64_t address) {
  const std::optional<T> value = guarded_read<T>(address, game::process_reader());
  if (!value.has_value()) throw std::runtime_error("unreadable at " + hex_text(address));
  return *value;
}

TEST(StandInGame, TheWorldLiesAtTheGamesOffsets) {
  // The values are chosen to tell fields apart: the five gate values all differ, so two swapped
  // offsets would show, and the pool gets a stride and mask of the test's own.
  standin::StandInGame game(standin::GameOptions{
      .pool = {.count = 100, .elem = 0xB0, .mask = 0x6},
      .gate =
          {.gate_word = 9, .gate_byte_1 = 8, .gate_byte_2 = 7, .gate_byte_3 = 6, .gate_byte_4 = 5},
      .focus = standin::CellPosition::at(-0.5f, 64.25f, 3.0f)});
  const std::uint32_t slot =
      game.add_entity({.position = standin::CellPosition::at(10.0f, -40.0f, 1.0f),
                       .model_id = 0x55,
                       .direct_hash = 0x1111,
                       .model_hash = 0x2222,
                       .door = standin::DoorSpec{.component_id = 0x77, .component_type = 2}});
  const std::uint64_t base = game.image_base();

  EXPECT_EQ(read<std::uint32_t>(base + build.world.gate.gate_word), 9u);
  EXPECT_EQ(read<std::uint8_t>(base + build.world.gate.gate_byte_1), 8u);
  EXPECT_EQ(read<std::uint8_t>(base + build.world.gate.gate_byte_2), 7u);
  EXPECT_EQ(read<std::uint8_t>(base + build.world.gate.gate_byte_3), 6u);
  EXPECT_EQ(read<std::uint8_t>(base + build.world.gate.gate_byte_4), 5u);

  const auto focus = read<std::uint64_t>(base + build.world.focus_object.offset);
  EXPECT_EQ(focus, game.focus_object_address());
  const auto focus_position = read<standin::CellPosition>(focus + build.focus_object.position);
  // Positions are split into a cell 32 units wide and a local part that is not negative. -0.5 is
  // cell -1 with 31.5 left (-32 + 31.5), so the cell is rounded down and not towards zero; 64.25
  // is cell 2 with 0.25 left.
  EXPECT_EQ(focus_position.cell_x, -1);
  EXPECT_EQ(focus_position.local_x, 31.5f);
  EXPECT_EQ(focus_position.cell_y, 2);
  EXPECT_EQ(focus_position.local_y, 0.25f);
  EXPECT_EQ(focus_position.z, 3.0f);

  // Two pointers are followed: the image holds the address of the pool descriptor, and the
  // descriptor holds the address of the entity array.
  const auto pool = read<std::uint64_t>(base + build.world.object_pool.offset);
  const auto data = read<std::uint64_t>(pool + build.object_pool.data.offset);
  EXPECT_EQ(read<std::uint32_t>(pool + build.object_pool.elem), 0xB0u);
  EXPECT_EQ(read<std::uint32_t>(pool + build.object_pool.count), 100u);
  const auto flags = read<std::uint64_t>(pool + build.object_pool.flags.offset);
  EXPECT_EQ(read<std::uint32_t>(pool + build.object_pool.mask), 0x6u);
  // Flags are an array of 32-bit words, one for each slot, apart from the entities. A live slot
  // carries the mask's bits, here 0x6, and the unused slot after it has 0.
  EXPECT_EQ(read<std::uint32_t>(flags + 4 * slot), 0x6u);
  EXPECT_EQ(read<std::uint32_t>(flags + 4 * (slot + 1)), 0u);

  // Entities lie one stride apart, so the address follows from the slot number and the 0xB0 given
  // as the element size above.
  const std::uint64_t entity = data + slot * 0xB0;
  EXPECT_EQ(entity, game.entity_address(slot));
  EXPECT_GT(read<std::uint64_t>(entity + build.entity.first_word.offset), 0x10000u);
  EXPECT_EQ(read<standin::CellPosition>(entity + build.entity.position),
            standin::CellPosition::at(10.0f, -40.0f, 1.0f));
  EXPECT_EQ(read<std::uint32_t>(entity + build.entity.door_component_id), 0x77u);
  const auto record = read<std::uint64_t>(entity + build.entity.model_record.offset);
  EXPECT_EQ(read<std::uint32_t>(record + build.model_record.model_id), 0x55u);
  EXPECT_EQ(read<std::uint64_t>(record + build.model_record.direct_hash), 0x1111u);

  const std::uint64_t component = game.door_component_address(slot);
  EXPECT_EQ(read<std::uint64_t>(component + build.door_component.lock_object.offset),
            game.lock_object_address(slot));
  EXPECT_EQ(read<std::uint8_t>(component + build.door_component.component_type), 2u);
  // Checks the full extent of both objects, not just the fields read above. The test of unreadable
  // tails further down shows the opposite case.
  EXPECT_TRUE(
      game::range_readable(component, build.door_component.readable_bytes, game::process_reader()));
  EXPECT_TRUE(game::range_readable(game.lock_object_address(slot), build.lock_object.readable_bytes,
                                   game::process_reader()));
}

// The steps build on each other: the pool address read after the first reshaping is used to the
// end, and the pool's descriptor stays overridden from the middle on.
TEST(StandInGame, KnobsChangeWhatTheGameHolds) {
  standin::StandInGame game;
  const std::uint64_t base = game.image_base();
  // Without a model record the entity holds a null record pointer, which is checked below.
  const std::uint32_t first = game.add_entity({.first_word = 0, .has_model_record = false});
  const std::uint32_t second = game.add_entity({.model_id = 3, .door_component_id = 0x99});
  // Puts an entity into a slot chosen by the test. Slot 40 is the last one that a pool of 41
  // keeps, which the reshaping below relies on.
  game.place_entity(40, {.model_id = 4});
  EXPECT_EQ(read<std::uint64_t>(game.entity_address(first)), 0u);
  EXPECT_EQ(read<std::uint64_t>(game.entity_address(first) + build.entity.model_record.offset), 0u);
  EXPECT_EQ(read<std::uint32_t>(game.entity_address(second) + build.entity.door_component_id),
            0x99u);

  // A new shape keeps the entities in the slots it still has, at their new addresses.
  game.set_pool_shape({.count = 41, .elem = 0x200, .mask = 1});
  const auto pool = read<std::uint64_t>(base + build.world.object_pool.offset);
  EXPECT_EQ(read<std::uint32_t>(pool + build.object_pool.elem), 0x200u);
  EXPECT_EQ(read<std::uint32_t>(pool + build.object_pool.count), 41u);
  // Reads the data pointer from the very start of the descriptor. With the new stride, slot 40
  // lies 40 * 0x200 = 0x5000 bytes into the array.
  EXPECT_EQ(game.entity_address(40), read<std::uint64_t>(pool) + 40 * 0x200);
  const auto record =
      read<std::uint64_t>(game.entity_address(40) + build.entity.model_record.offset);
  EXPECT_EQ(read<std::uint32_t>(record + build.model_record.model_id), 4u);
  // A count of 40 leaves slots 0 to 39, so the entity in slot 40 is dropped and moving it throws.
  game.set_pool_shape({.count = 40, .elem = 0x200, .mask = 1});
  EXPECT_THROW(game.move_entity(40, {}), std::logic_error);

  // Changes what the descriptor says, not the pool behind it, so a test can present a stride or
  // count that does not fit the entities.
  game.override_pool_descriptor({.elem = 159, .count = 0x8001});
  EXPECT_EQ(read<std::uint32_t>(pool + build.object_pool.elem), 159u);
  EXPECT_EQ(read<std::uint32_t>(pool + build.object_pool.count), 0x8001u);
  game.set_pool_pointer(0x1000);
  EXPECT_EQ(read<std::uint64_t>(base + build.world.object_pool.offset), 0x1000u);
  // The same descriptor address comes back, so the pool had stayed where it was while the image
  // pointed elsewhere.
  game.reset_pool_pointer();
  EXPECT_EQ(read<std::uint64_t>(base + build.world.object_pool.offset), pool);
  game.set_focus_pointer(0);
  EXPECT_EQ(read<std::uint64_t>(base + build.world.focus_object.offset), 0u);

  game.set_gate_values(standin::GateValues::loading());
  EXPECT_EQ(read<std::uint32_t>(base + build.world.gate.gate_word), 1u);
  EXPECT_EQ(read<std::uint8_t>(base + build.world.gate.gate_byte_1), 0u);

  game.remove_entity(second);
  const auto flags = read<std::uint64_t>(pool + build.object_pool.flags.offset);
  // Removal clears the flags word and the entity's own memory, so neither the flags nor a stale
  // first word shows an entity there.
  EXPECT_EQ(read<std::uint32_t>(flags + 4 * second), 0u);
  EXPECT_EQ(read<std::uint64_t>(game.entity_address(second)), 0u);
}

TEST(StandInGame, DoorsBehaveAsTheyAreTold) {
  standin::StandInGame game;
  const std::uint32_t plain = game.add_entity({.door = standin::DoorSpec{}});
  const std::uint32_t swinging =
      game.add_entity({.door = standin::DoorSpec{.behaviour = standin::DoorBehaviour::swinging()}});
  const std::uint32_t stuck =
      game.add_entity({.door = standin::DoorSpec{.behaviour = {.stuck_attempts = 2}}});
  const std::uint32_t forced =
      game.add_entity({.door = standin::DoorSpec{.behaviour = {.needs_force = true}}});
  const game::BoundFunctions functions = bind(game);
  // Takes a slot and looks up its lock object, because the opening function works on the lock and
  // not on the door component.
  const auto open = [&](std::uint32_t slot, float target, std::uint32_t force) {
    functions.door_set_open_ratio(game.lock_object_address(slot), target, force);
  };

  open(plain, 1.0f, 0);
  EXPECT_EQ(game.open_ratio(plain), 1.0f);

  // The request alone moves nothing; the ratio changes as game time is advanced.
  open(swinging, 1.0f, 0);
  EXPECT_EQ(game.open_ratio(swinging), 0.0f);
  game.advance(0.25);
  EXPECT_FLOAT_EQ(game.open_ratio(swinging), 0.5f);
  // The door gains 0.5 in 0.25 s, so it is fully open after 0.5 s. At 0.55 s the ratio stops at
  // exactly 1, while the game's clock keeps the whole time.
  game.advance(0.3);
  EXPECT_EQ(game.open_ratio(swinging), 1.0f);
  EXPECT_DOUBLE_EQ(game.game_time(), 0.55);

  // With two stuck attempts the first two requests are ignored and the third takes effect. The
  // ignored ones count as requests as well, hence 3.
  open(stuck, 1.0f, 0);
  open(stuck, 1.0f, 0);
  EXPECT_EQ(game.open_ratio(stuck), 0.0f);
  open(stuck, -1.0f, 0);
  EXPECT_EQ(game.open_ratio(stuck), -1.0f);
  EXPECT_EQ(game.open_requests(stuck), 3);

  open(forced, 1.0f, 0);
  EXPECT_EQ(game.open_ratio(forced), 0.0f);
  open(forced, 1.0f, 1);
  EXPECT_EQ(game.open_ratio(forced), 1.0f);

  // A door that swings shut again, as a simulator may make it.
  game.set_open_ratio(plain, 0.0f);
  // The ratio set from outside is also what the game's own function reports, so both look at the
  // same state.
  EXPECT_EQ(functions.door_comp_get_open_ratio(game.door_component_address(plain)), 0.0f);
}

// Called with other fixed arguments than those of the build it plays, the game does not do what
// was meant: the calls are recorded and change nothing.
TEST(StandInGame, DoorFunctionsGivenOtherFixedArgumentsDoNothing) {
  standin::StandInGame game;
  const std::uint32_t slot = game.add_entity({.door = standin::DoorSpec{}});
  const game::BoundFunctions right = bind(game);
  // Works on a copy, so the build used by `right` keeps its arguments. Both sets of functions
  // point into the same image and differ only in the two values raised by one.
  game::GameBuild other_arguments = right.build();
  other_arguments.door_calls.flag_layer_argument += 1;
  other_arguments.door_calls.open_ratio_mode += 1;
  const game::BoundFunctions wrong(other_arguments, game.image_base());
  const std::uint64_t lock = game.lock_object_address(slot);

  wrong.door_set_flag_layer(lock, 11, LayerFlag::one);
  wrong.door_set_open_ratio(lock, 1.0f, 0);
  EXPECT_EQ(game.layer_flag(slot, 11), 0u);
  EXPECT_EQ(game.open_ratio(slot), 0.0f);
  // The request is counted although the ratio did not move, so the count alone does not tell that
  // a door obeyed.
  EXPECT_EQ(game.open_requests(slot), 1);
  EXPECT_EQ(game.calls().size(), 2u);

  // The same calls with the right arguments do work on this door, which shows that the arguments
  // made the difference and not the door or the lock address.
  right.door_set_flag_layer(lock, 11, LayerFlag::one);
  right.door_set_open_ratio(lock, 1.0f, 0);
  EXPECT_EQ(game.layer_flag(slot, 11), 1u);
  EXPECT_EQ(game.open_ratio(slot), 1.0f);
}

TEST(StandInGame, ComponentAndLockFieldsCanBeBroken) {
  standin::StandInGame game;
  const std::uint32_t no_lock = game.add_entity({.door = standin::DoorSpec{.lock_field = 0}});
  const std::uint32_t no_component =
      game.add_entity({.door = standin::DoorSpec{.reported_component = 0x1234}});
  const game::BoundFunctions functions = bind(game);
  // The component itself still exists and can be read; just its pointer to the lock object is
  // null.
  EXPECT_EQ(read<std::uint64_t>(game.door_component_address(no_lock) +
                                build.door_component.lock_object.offset),
            0u);
  EXPECT_EQ(functions.get_door_comp(game.door_component_id(no_component)), 0x1234u);
}

TEST(StandInGame, ADoorObjectCanEndOnAPageThatCannotBeRead) {
  // The test needs reads of a no-access page to fail. Where they succeed, the EXPECT_FALSE checks
  // below could not hold, so it is skipped with the reason.
  if (!testing::no_access_pages_fail()) GTEST_SKIP() << testing::no_access_pages_read;
  standin::StandInGame game;
  const std::uint32_t slot = game.add_entity(
      {.door = standin::DoorSpec{.component_tail_unreadable = true, .lock_tail_unreadable = true}});
  const std::uint64_t component = game.door_component_address(slot);
  const std::uint64_t lock = game.lock_object_address(slot);
  // The fields in front of the unreadable page can still be read one by one, so a check of the
  // whole range is needed to notice the broken tail.
  EXPECT_EQ(read<std::uint64_t>(component + build.door_component.lock_object.offset), lock);
  EXPECT_EQ(read<std::uint8_t>(component + build.door_component.component_type), 3u);
  EXPECT_FALSE(
      game::range_readable(component, build.door_component.readable_bytes, game::process_reader()));
  // Pins the boundary to the byte: all but the last byte of the lock object can be read, and
  // adding that one makes the range fail.
  EXPECT_TRUE(
      game::range_readable(lock, build.lock_object.readable_bytes - 1, game::process_reader()));
  EXPECT_FALSE(
      game::range_readable(lock, build.lock_object.readable_bytes, game::process_reader()));
}

TEST(StandInGame, OnlyOneLivesAtATime) {
  standin::StandInGame game;
  EXPECT_THROW(standin::StandInGame second, std::runtime_error);
  // The failed construction left no second image behind and did not take away the first one's.
  EXPECT_EQ(game.image_count(), 1u);
}

}  // namespace
}  // namespace ravelhatch::testing
