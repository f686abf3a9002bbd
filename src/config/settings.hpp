#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "host/line.hpp"

namespace ravelhatch::config {

// The model hashes that every configuration starts with, in this order.
inline constexpr std::uint64_t builtin_model_hashes[] = {0x88f8e77793317ce0, 0xee9320a659dc5f42};

// The range that a setting is pulled into: values below `lower` become `lower`, values above
// `upper` become `upper`.
template <typename Value>
struct Limits {
  Value lower;
  Value upper;
};

inline constexpr Limits<float> radius_limits{0.5f, 200.0f};
inline constexpr Limits<std::uint64_t> max_doors_limits{1, 32};
// The file gives the interval in milliseconds; it is stored in seconds.
inline constexpr Limits<double> interval_ms_limits{50.0, 10000.0};
inline constexpr Limits<double> start_delay_s_limits{0.0, 3600.0};
inline constexpr Limits<double> retry_secs_limits{0.5, 120.0};
inline constexpr Limits<float> open_threshold_limits{0.05f, 0.95f};
inline constexpr Limits<float> full_open_limits{0.5f, 1.0f};

// The configuration after parsing and limits; a plain value, built at init and again by a
// reload of a changed file.
struct Settings {
  bool enabled = true;
  // Log each new model hash met within the radius.
  bool probe = false;
  // Entities of these models are handled as doors: no zero, no duplicates, and always the
  // built-in hashes first.
  std::vector<std::uint64_t> models{std::begin(builtin_model_hashes),
                                    std::end(builtin_model_hashes)};
  // Search radius around the focus object, in world units.
  float radius = 10.0f;
  // Doors handled in one scan at most.
  std::uint64_t max_doors = 8;
  double interval_s = 1.0;
  // Time the world must have been ready before the first scan.
  double start_delay_s = 5.0;
  // Wait before a door that is not fully open is tried again, for its first six attempts.
  double retry_secs = 3.0;
  // Shown in the settings line; nothing else reads it.
  float open_threshold = 0.7f;
  // A door whose open ratio has at least this magnitude counts as fully open.
  float full_open = 0.97f;
  // Passed to the game with every opening attempt: 0 or 1.
  std::uint32_t force_flag = 0;
  // Skip doors whose component is not of the hinged type.
  bool require_hinged = true;
  // Read the file again when it changes while the game runs; false reads it at init only.
  bool reload = true;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// The built-in defaults, with the two built-in model hashes.
[[nodiscard]] Settings default_settings();

// The settings line logged at start-up:
// "radius 10.0 interval 1000 ms open_threshold 0.70 require_hinged true models 0x...,0x..."
[[nodiscard]] host::Line settings_summary(const Settings& settings);

}  // namespace ravelhatch::config
