#include "doors/door_policy.hpp"

#include <cmath>
#include <optional>

#include "game/field_of.hpp"
#include "host/log.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::doors {

namespace {

using host::decimal;
using host::fixed;
using host::hex;
using host::MessageId;
using host::model_hash;

// Below this magnitude a door is swung away first and then opened towards +1.
constexpr float nearly_shut = 0.05f;
constexpr float open_towards_positive = 1.0f;
constexpr float open_towards_negative = -1.0f;
constexpr vocab::Seconds fully_open_line_spacing{120.0};
// Once a door has this many attempts recorded, the next ones wait the longer spacing.
constexpr std::uint32_t attempts_before_long_spacing = 6;
constexpr vocab::Seconds long_attempt_spacing{30.0};

struct Door {
  std::uint64_t component;
  std::uint64_t lock;
  std::uint8_t type;
};

// The entity's door component, its lock object and its type, when the entity is a door the
// plug-in may open. A check that fails reports itself once per door.
std::optional<Door> find_door(const DoorContext& context, const DoorSighting& sighting) {
  const std::uint64_t entity = sighting.entity;
  const game::GameBuild& build = context.functions.build();
  if (!context.may_call_game()) return std::nullopt;
  const std::uint64_t component = context.functions.get_door_comp(sighting.component_id);
  const std::optional<DoorComponentBytes> component_bytes =
      usable_door_component(component, build, context.memory);
  const std::uint64_t lock =
      component_bytes ? game::field_of<std::uint64_t>(component_bytes->data(),
                                                      build.door_component.lock_object.offset)
                      : 0;
  // Before any gate: another door behind the address starts afresh.
  meet_door(context.door_records, context.door_events, entity,
            DoorIdentity{sighting.component_id, component, lock}, context.now);
  if (!component_bytes) {
    if (context.door_events.gate_once(entity, DoorEvent::missing_component, context.now)) {
      host::log<MessageId::no_door_component>(hex(entity), model_hash(sighting.model_hash),
                                              hex(sighting.component_id));
    }
    return std::nullopt;
  }

  if (!usable_lock_object(lock, build, context.memory)) {
    if (context.door_events.gate_once(entity, DoorEvent::missing_lock, context.now)) {
      host::log<MessageId::no_usable_lock>(hex(component), hex(lock));
    }
    return std::nullopt;
  }

  const auto type =
      game::field_of<std::uint8_t>(component_bytes->data(), build.door_component.component_type);
  if (type != build.door_component.hinged_type && context.settings.require_hinged) {
    if (context.door_events.gate_once(entity, DoorEvent::not_hinged, context.now)) {
      host::log<MessageId::not_hinged>(hex(entity), model_hash(sighting.model_hash), decimal(type));
    }
    return std::nullopt;
  }
  return Door{component, lock, type};
}

void report_found_once(const DoorContext& context, std::uint64_t entity, std::uint64_t hash,
                       const Door& door, float distance) {
  if (!context.door_events.gate_once(entity, DoorEvent::door_found, context.now)) return;
  host::log<MessageId::door_found>(hex(entity), model_hash(hash), hex(door.component),
                                   hex(door.lock), decimal(door.type), fixed(distance, 2));
}

void leave_fully_open_door(const DoorContext& context, std::uint64_t entity, float ratio) {
  context.door_records.remove(entity);
  if (!context.door_events.gate_every(entity, DoorEvent::already_open, fully_open_line_spacing,
                                      context.now)) {
    return;
  }
  host::log<MessageId::door_fully_open>(hex(entity), fixed(ratio, 3));
}

// The number of the attempt to make now, counted in the door's record; none while the door
// waits for its next attempt.
std::optional<std::uint32_t> count_attempt_if_due(const DoorContext& context,
                                                  std::uint64_t entity) {
  const std::uint32_t made = context.door_records.attempts(entity);
  const vocab::Seconds wait = made >= attempts_before_long_spacing
                                  ? long_attempt_spacing
                                  : vocab::Seconds(context.settings.retry_secs);
  if (!context.door_events.gate_every(entity, DoorEvent::open_attempt, wait, context.now)) {
    return std::nullopt;
  }
  const std::uint32_t attempt = made + 1;
  context.door_records.store_attempts(entity, attempt);
  return attempt;
}

// The game calls of one attempt, always in this order. A shutdown that begins on the way stops
// them before the next one: false then.
bool open_door(const DoorContext& context, const Door& door, float ratio, float magnitude) {
  const game::BoundFunctions& game = context.functions;
  // The calls change the door's objects: copies of their bytes are read again when next needed.
  context.memory.reads.forget(door.component, game.build().door_component.readable_bytes);
  context.memory.reads.forget(door.lock, game.build().lock_object.readable_bytes);
  const std::uint32_t last_flag_layer = game.build().door_calls.last_flag_layer;
  for (std::uint32_t layer = 0; layer < last_flag_layer; ++layer) {
    if (!context.may_call_game()) return false;
    game.door_set_flag_layer(door.lock, layer, game::LayerFlag::zero);
  }
  if (!context.may_call_game()) return false;
  game.door_set_flag_layer(door.lock, last_flag_layer, game::LayerFlag::one);

  float target = ratio < 0 ? open_towards_negative : open_towards_positive;
  if (magnitude < nearly_shut) {
    if (!context.may_call_game()) return false;
    game.door_comp_swing_away(door.component);
    target = open_towards_positive;
  }
  if (!context.may_call_game()) return false;
  game.door_set_open_ratio(door.lock, target, context.settings.force_flag);
  return true;
}

}  // namespace

// The game's door functions write to the component and the lock object: both must also lie on
// pages that may be written, which the region query tells without writing.
std::optional<DoorComponentBytes> usable_door_component(std::uint64_t component,
                                                        const game::GameBuild& build,
                                                        game::CallMemory memory) {
  if (!game::at_least_lowest_game_address(component)) return std::nullopt;
  const std::size_t size = build.door_component.readable_bytes;
  DoorComponentBytes bytes{};
  if (!memory.reads.read(component, bytes.data(), size)) return std::nullopt;
  if (!game::range_writable(component, size, memory.regions)) return std::nullopt;
  return bytes;
}

bool usable_lock_object(std::uint64_t lock, const game::GameBuild& build, game::CallMemory memory) {
  if (!build.door_component.lock_object.admits(lock)) return false;
  const std::size_t size = build.lock_object.readable_bytes;
  LockObjectBytes bytes;
  return memory.reads.read(lock, bytes.data(), size) &&
         game::range_writable(lock, size, memory.regions);
}

void handle_door(const DoorContext& context, const DoorSighting& sighting) {
  const std::uint64_t entity = sighting.entity;
  const std::optional<Door> door = find_door(context, sighting);
  if (!door) return;
  report_found_once(context, entity, sighting.model_hash, *door, sighting.distance);

  if (!context.may_call_game()) return;
  const float ratio = context.functions.door_comp_get_open_ratio(door->component);
  // A ratio that is not finite counts as a shut door.
  const float magnitude = std::isfinite(ratio) ? std::fabs(ratio) : 0.0f;
  if (magnitude >= context.settings.full_open) {
    leave_fully_open_door(context, entity, ratio);
    return;
  }

  const std::optional<std::uint32_t> attempt = count_attempt_if_due(context, entity);
  if (!attempt) return;
  if (!open_door(context, *door, ratio, magnitude)) return;
  host::log<MessageId::door_opening>(hex(entity), fixed(ratio, 3), decimal(*attempt),
                                     decimal(context.settings.force_flag));
}

}  // namespace ravelhatch::doors
