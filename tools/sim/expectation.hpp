#pragma once

// What a world expects of the plug-in for each of its entities, given the settings the plug-in
// runs with: the same rules by which the plug-in decides, stated from the world's side.

#include <string>

#include "config/settings.hpp"
#include "world.hpp"

namespace ravelhatch::sim {

enum class Expectation {
  // The plug-in opens it: it ends fully open.
  opens,
  // The plug-in tries, but the game refuses: its open ratio never changes.
  stays_shut,
  // The plug-in leaves it alone: no game call changes it and its open ratio never changes.
  left_alone,
  // Not a door: nothing to check.
  not_a_door,
};

struct ExpectedOutcome {
  Expectation expectation;
  // Why, in a few words; empty for a door that opens.
  std::string reason;
};

// For an entity of `world` when the plug-in runs with `settings`.
[[nodiscard]] ExpectedOutcome expected_outcome(const World& world, const WorldEntity& entity,
                                               const config::Settings& settings);

// What the entity is, in a few words: "hinged", "hinged, stuck for 2 attempts", "not hinged,
// type 1", "no door component".
[[nodiscard]] std::string describe_entity(const WorldEntity& entity,
                                          const config::Settings& settings);

// The words for an expectation: "opens", "stays shut", "left alone", "-".
[[nodiscard]] const char* expectation_name(Expectation expectation);

}  // namespace ravelhatch::sim
