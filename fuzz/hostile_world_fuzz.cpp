// Builds a hostile game world from the input and runs the plug-in's calls over it, as its ticks
// make them (the world gate, then a slice of the scan), changing it between calls: pool
// descriptors with any fields; pointers to unmapped, inaccessible, read-only and code pages, into
// other objects, to the entity itself and to the edges of the address space; positions and open
// ratios that are NaN, infinite or huge; counts, flags, data and the world gate that change
// between the calls of one pass. The clock moves on at every reading by a step the input
// chooses, so that passes run over several calls and are cut anywhere, with block reads on or
// off. Checks on every input:
// - no fault (AddressSanitizer and UndefinedBehaviorSanitizer watch every access);
// - every door function is given a lock object or door component whose bytes can be read and
//   lie on pages that may be written;
// - no byte of the world's bait pages changes (the plug-in writes nothing itself);
// - no game function is called in a call whose world gate reads not ready;
// - each attempt's calls come in their order: flag layers 0 to 10 with 0 and 11 with 1 on the
//   lock object, then possibly the swing-away of the component, then the open ratio request.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "config/settings.hpp"
#include "game/guarded_read.hpp"
#include "game/region_query.hpp"
#include "standin/host_os.hpp"
#include "standin/scan_rig.hpp"

namespace ravelhatch::testing {
namespace {

constexpr std::uint64_t page = 4096;

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// Pages of every kind for pointers to aim at; made once.
struct BaitPages {
  BaitPages() {
    base = static_cast<std::byte*>(standin::reserve_memory(5 * page));
    require(base != nullptr, "reserving the bait pages");
    for (std::size_t i = 0; i < 4; ++i) {
      require(standin::commit_memory(base + i * page, page, standin::PageAccess::read_write),
              "committing a bait page");
      // Bytes that look like pointers and ratios, so that what is read from them means something.
      for (std::size_t at = 0; at + 8 <= page; at += 8) {
        const std::uint64_t value = at % 16 == 0 ? address(3) + at : 0x3f800000u;
        std::memcpy(base + i * page + at, &value, 8);
      }
    }
    require(standin::protect_memory(base, page, standin::PageAccess::none), "no access");
    require(standin::protect_memory(base + page, page, standin::PageAccess::read), "read only");
    require(standin::protect_memory(base + 2 * page, page, standin::PageAccess::read_execute),
            "code");
    // Page 3 stays writable (another object); page 4 stays reserved (a guard that faults).
  }
  std::uint64_t address(std::size_t index) const {
    return reinterpret_cast<std::uint64_t>(base) + index * page;
  }
  // A checksum of the readable bait pages.
  std::uint64_t checksum() const {
    std::uint64_t sum = 0;
    for (std::size_t i = 1; i < 4; ++i) {
      for (std::size_t at = 0; at < page; at += 8) {
        std::uint64_t value;
        std::memcpy(&value, base + i * page + at, 8);
        sum = sum * 31 + value;
      }
    }
    return sum;
  }
  std::byte* base;
};

struct Fixture {
  Fixture() : world(game::process_reader(), standin::GameOptions{.pool = {64, 0x100, 1}}) {
    unmapped = bait.address(0) + 16 * page;  // far past the reservation
  }
  BaitPages bait;
  standin::ScanRig world;
  std::uint64_t unmapped = 0;
};

Fixture& fixture() {
  static Fixture* made = new Fixture;  // lives to the end of the process
  return *made;
}

std::uint64_t hostile_pointer(FuzzedDataProvider& input, std::uint64_t self) {
  const Fixture& f = fixture();
  switch (input.ConsumeIntegralInRange<int>(0, 13)) {
    case 0:
      return 0;
    case 1:
      return 0xFFFF;
    case 2:
      return 0x10000;
    case 3:
      return 0x7fffffffffff;
    case 4:
      return 0xffffffffffffffff;
    case 5:
      return f.bait.address(0) + input.ConsumeIntegralInRange<std::uint64_t>(0, page - 1);
    case 6:
      return f.bait.address(1) + input.ConsumeIntegralInRange<std::uint64_t>(0, page - 1);
    case 7:
      return f.bait.address(2) + input.ConsumeIntegralInRange<std::uint64_t>(0, page - 1);
    case 8:
      return f.bait.address(3) + input.ConsumeIntegralInRange<std::uint64_t>(0, page - 1);
    case 9:
      return f.bait.address(4);
    case 10:
      return f.unmapped;
    case 11:
      return self;
    case 12:
      return self + input.ConsumeIntegralInRange<std::uint64_t>(0, 0x400);
    default:
      return input.ConsumeIntegral<std::uint64_t>();
  }
}

float hostile_float(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange<int>(0, 6)) {
    case 0:
      return std::numeric_limits<float>::quiet_NaN();
    case 1:
      return std::numeric_limits<float>::infinity();
    case 2:
      return -std::numeric_limits<float>::infinity();
    case 3:
      return std::numeric_limits<float>::max();
    case 4:
      return std::numeric_limits<float>::denorm_min();
    case 5:
      return input.ConsumeFloatingPointInRange<float>(-12.0f, 12.0f);
    default:
      return input.ConsumeFloatingPoint<float>();
  }
}

// A position as the game stores it, every field as the input says.
standin::CellPosition hostile_position(FuzzedDataProvider& input) {
  standin::CellPosition position;
  position.local_x = hostile_float(input);
  position.local_y = hostile_float(input);
  position.z = hostile_float(input);
  if (input.ConsumeBool()) {
    position.cell_x = input.ConsumeIntegral<std::int16_t>();
    position.cell_y = input.ConsumeIntegral<std::int16_t>();
  }
  return position;
}

standin::EntitySpec hostile_entity(FuzzedDataProvider& input, std::uint64_t self) {
  // A listed door model or another one.
  const std::uint64_t hash =
      input.ConsumeBool() ? config::builtin_model_hashes[0] : 0x5eed'0000'0000'0001;
  standin::EntitySpec spec;
  spec.model_id = input.ConsumeIntegralInRange<std::uint32_t>(0, 4);
  spec.direct_hash = hash ^ 0xd1;
  spec.model_hash = hash;
  spec.door = standin::DoorSpec{};
  spec.position = hostile_position(input);
  if (input.ConsumeBool()) spec.model_hash.reset();
  spec.has_model_record = input.ConsumeIntegralInRange<int>(0, 7) != 0;
  if (input.ConsumeIntegralInRange<int>(0, 5) == 0) spec.first_word = hostile_pointer(input, self);
  if (input.ConsumeIntegralInRange<int>(0, 5) == 0) {
    spec.door.reset();
    spec.door_component_id = input.ConsumeIntegral<std::uint32_t>();
    return spec;
  }
  standin::DoorSpec& door = *spec.door;
  door.component_type = input.ConsumeIntegralInRange<std::uint8_t>(0, 4);
  door.open_ratio = hostile_float(input);
  door.behaviour.stuck_attempts = input.ConsumeIntegralInRange<int>(0, 3);
  door.behaviour.needs_force = input.ConsumeBool();
  if (input.ConsumeIntegralInRange<int>(0, 2) == 0) door.lock_field = hostile_pointer(input, self);
  if (input.ConsumeIntegralInRange<int>(0, 2) == 0) {
    door.reported_component = hostile_pointer(input, self);
  }
  return spec;
}

// The calls of one scan, checked one by one.
void check_calls(const std::vector<standin::GameCall>& calls, const game::MemoryReader& memory) {
  constexpr std::uint64_t component_bytes = 0x100;
  constexpr std::uint64_t lock_bytes = 0x110;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const standin::GameCall& call = calls[i];
    using game::GameFunctions;
    if (call.function == &GameFunctions::door_set_flag_layer ||
        call.function == &GameFunctions::door_set_open_ratio) {
      const auto lock = std::get<std::uint64_t>(call.arguments.at(0));
      require(game::range_readable(lock, lock_bytes, memory), "the lock object can be read");
      require(game::range_writable(lock, lock_bytes, game::process_regions()),
              "the lock object may be written");
    }
    if (call.function == &GameFunctions::door_comp_swing_away ||
        call.function == &GameFunctions::door_comp_get_open_ratio) {
      const auto component = std::get<std::uint64_t>(call.arguments.at(0));
      require(game::range_readable(component, component_bytes, memory),
              "the door component can be read");
      require(game::range_writable(component, component_bytes, game::process_regions()),
              "the door component may be written");
    }
    if (call.function == &GameFunctions::door_set_flag_layer &&
        std::get<std::uint32_t>(call.arguments.at(1)) == 0) {
      // An attempt: layers 0 to 11 on the same lock, then maybe a swing, then the request.
      const auto lock = std::get<std::uint64_t>(call.arguments.at(0));
      require(i + 12 < calls.size(), "an attempt is complete");
      for (std::uint32_t layer = 0; layer < 12; ++layer) {
        const standin::GameCall& step = calls[i + layer];
        require(step.function == &GameFunctions::door_set_flag_layer, "twelve flag layers");
        require(std::get<std::uint64_t>(step.arguments.at(0)) == lock, "on one lock object");
        require(std::get<std::uint32_t>(step.arguments.at(1)) == layer, "layers in order");
        require(step.flag_value == (layer == 11 ? 1u : 0u), "flag 0, and 1 on the last layer");
      }
      std::size_t next = i + 12;
      if (calls[next].function == &GameFunctions::door_comp_swing_away) ++next;
      require(next < calls.size() && calls[next].function == &GameFunctions::door_set_open_ratio &&
                  std::get<std::uint64_t>(calls[next].arguments.at(0)) == lock,
              "the open ratio request ends the attempt");
      i = next;
    }
  }
}

}  // namespace
}  // namespace ravelhatch::testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ravelhatch;
  using namespace ravelhatch::testing;
  Fixture& f = fixture();
  standin::ScanRig& world = f.world;
  FuzzedDataProvider input(data, size);

  // A fresh scan state and world for every input.
  world.scan_state = doors::ScanState{};
  world.settings = config::default_settings();
  world.settings.probe = input.ConsumeBool();
  world.settings.require_hinged = input.ConsumeBool();
  world.settings.max_doors = input.ConsumeIntegralInRange<std::uint32_t>(1, 64);
  world.now = 0;
  world.block_reads = input.ConsumeBool();
  world.clock.step_every_reading(
      std::chrono::nanoseconds(input.ConsumeIntegralInRange<std::int64_t>(0, 1'200'000)));
  world.game.set_gate_values({});
  for (std::uint32_t slot = 0; slot < 64; ++slot) world.game.remove_entity(slot);
  world.game.override_pool_descriptor({});
  world.game.reset_focus_pointer();
  world.game.reset_pool_pointer();
  world.game.clear_calls();

  const int entities = input.ConsumeIntegralInRange<int>(0, 12);
  for (int i = 0; i < entities; ++i) {
    const auto slot = input.ConsumeIntegralInRange<std::uint32_t>(0, 63);
    world.game.place_entity(slot, hostile_entity(input, world.game.entity_address(slot)));
  }
  const std::uint64_t bait_sum = f.bait.checksum();
  const int calls = input.ConsumeIntegralInRange<int>(1, 12);
  for (int call = 0; call < calls && input.remaining_bytes() > 0; ++call) {
    switch (input.ConsumeIntegralInRange<int>(0, 8)) {
      case 0: {
        standin::PoolDescriptorOverride values;
        if (input.ConsumeBool()) values.data = hostile_pointer(input, 0);
        if (input.ConsumeBool()) values.elem = input.ConsumeIntegral<std::uint32_t>();
        if (input.ConsumeBool()) values.count = input.ConsumeIntegral<std::uint32_t>();
        world.game.override_pool_descriptor(values);
        break;
      }
      case 1:
        world.game.set_focus_pointer(hostile_pointer(input, world.game.focus_object_address()));
        break;
      case 2:
        world.game.set_pool_pointer(hostile_pointer(input, world.game.pool_descriptor_address()));
        break;
      case 3:
        world.game.set_slot_flags(input.ConsumeIntegralInRange<std::uint32_t>(0, 63),
                                  input.ConsumeIntegral<std::uint32_t>());
        break;
      case 4: {
        const auto slot = input.ConsumeIntegralInRange<std::uint32_t>(0, 63);
        const standin::CellPosition position = hostile_position(input);
        try {
          world.game.move_entity(slot, position);
        } catch (const std::logic_error&) {
          // No entity in that slot: nothing moves.
        }
        break;
      }
      case 5:
        world.game.set_gate_values(input.ConsumeBool() ? standin::GateValues{}
                                                       : standin::GateValues::loading());
        break;
      default:
        break;
    }
    const std::size_t before = world.game.calls().size();
    const bool scanned = world.interval_call();
    require(scanned || world.game.calls().size() == before,
            "no game call while the world gate reads not ready");
    world.now += input.ConsumeFloatingPointInRange<double>(0.0, 40.0);
    world.game.advance(1.0);
    check_calls(world.game.calls_since(before), game::process_reader());
    require(f.bait.checksum() == bait_sum, "no byte of the bait pages changed");
  }
  return 0;
}
