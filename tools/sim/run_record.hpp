#pragma once

// What the simulator saw of a run so far, from the game's side: where the focus object was, and
// for each entity of the world its open ratio over time and the plug-in's calls about it. Taken
// as a copy, so that the map, the door table, the chart and the verdict read it at leisure.

#include <cstdint>
#include <optional>
#include <vector>

#include "world.hpp"

namespace ravelhatch::sim {

struct RatioSample {
  double at_seconds;
  float ratio;
};

// One door_set_open_ratio call: an attempt to open the door, as the game saw it.
struct OpeningAttempt {
  double at_seconds;
  float target_ratio;
  std::uint32_t force_flag;
};

struct EntityRecord {
  // The entity in the world that the record belongs to.
  const WorldEntity* entity = nullptr;
  // The door's open ratio where it changed, with the frame before each change, from the start
  // to the latest frame; empty for an entity without a door.
  std::vector<RatioSample> ratios;
  std::vector<OpeningAttempt> attempts;
  // When the plug-in first asked the game for the entity's door component.
  std::optional<double> first_seen_at;
  // When the door first became fully open after it had been less than that.
  std::optional<double> fully_open_at;
  // A game call that changes doors (a flag layer, a swing, an open ratio) named this door.
  bool changed_by_call = false;
  // The least distance between the focus object and the entity so far.
  float closest_distance = 0;

  [[nodiscard]] float first_ratio() const { return ratios.empty() ? 0.0f : ratios.front().ratio; }
  [[nodiscard]] float last_ratio() const { return ratios.empty() ? 0.0f : ratios.back().ratio; }
  [[nodiscard]] bool ratio_ever_changed() const;
};

struct RunRecord {
  // Game time so far: the sum of the frames' steps.
  double game_seconds = 0;
  Point focus;
  bool loading = false;
  // In the world's order of entities.
  std::vector<EntityRecord> entities;
};

}  // namespace ravelhatch::sim
