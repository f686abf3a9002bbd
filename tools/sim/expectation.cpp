/*
 * Predicts what a run should do to an entity and puts that prediction into words. The checks run
 * from the entity itself through the build and settings to the door's state, and the first that
 * fails decides the outcome and its reason. Nothing is stored between calls, so the result follows
 * the settings passed in.
 */
#include "expectation.hpp"

#include <algorithm>
#include <cmath>

#include "host/log_format.hpp"
#include "text/wording.hpp"

namespace ravelhatch::sim {

using text::counted;

namespace {

// Any other component type counts as not hinged, such as the 1 of the market square's gates.
constexpr std::uint8_t hinged_type = 3;

bool model_configured(const WorldEntity& entity, const config::Settings& settings) {
  return std::find(settings.models.begin(), settings.models.end(), entity.model_hash) !=
         settings.models.end();
}

}  // namespace

ExpectedOutcome expected_outcome(const World& world, const WorldEntity& entity,
                                 const config::Settings& settings) {
  if (!entity.door.has_value()) return {Expectation::not_a_door, "no door component"};
  const standin::DoorSpec& door = *entity.door;
  if (!world.supported_build()) return {Expectation::left_alone, "unsupported game build"};
  if (!settings.enabled) return {Expectation::left_alone, "disabled in the ini"};
  if (!model_configured(entity, settings)) return {Expectation::left_alone, "model not listed"};
  if (door.component_type != hinged_type && settings.require_hinged) {
    return {Expectation::left_alone, "not hinged"};
  }
  // The sign is dropped: with full_open at 0.9, a door at -0.95 is left alone just like one at
  // 0.95.
  if (std::fabs(door.open_ratio) >= settings.full_open) {
    return {Expectation::left_alone, "already open"};
  }
  // Comes last, so an unlisted door that needs force is left alone, not stays_shut. Stuck attempts
  // are not consulted: such a door is still expected to open.
  if (door.behaviour.needs_force && settings.force_flag != 1) {
    return {Expectation::stays_shut, "needs force_flag 1"};
  }
  return {Expectation::opens, ""};
}

std::string describe_entity(const WorldEntity& entity, const config::Settings& settings) {
  if (!entity.door.has_value()) return "no door component";
  const standin::DoorSpec& door = *entity.door;
  std::string text = door.component_type == hinged_type
                         ? std::string("hinged")
                         : host::cat("not hinged, type ", host::decimal(door.component_type));
  // This is the ratio in the world's description, not the one recorded during a run.
  if (std::fabs(door.open_ratio) >= settings.full_open) text += ", open";
  if (door.behaviour.stuck_attempts > 0) {
    text += host::cat(", stuck for ",
                      counted(static_cast<std::size_t>(door.behaviour.stuck_attempts), "attempt"));
  }
  if (door.behaviour.needs_force) text += ", needs force";
  if (!model_configured(entity, settings)) text += ", model not listed";
  return text;
}

const char* expectation_name(Expectation expectation) {
  switch (expectation) {
    case Expectation::opens:
      return "opens";
    case Expectation::stays_shut:
      return "stays shut";
    case Expectation::left_alone:
      return "left alone";
    case Expectation::not_a_door:
      return "-";
  }
  return "-";
}

}  // namespace ravelhatch::sim
