#pragma once

// How long each door waited for the plug-in. A door is in reach while it lies within the search
// radius of the focus object and the world has been ready for the start delay: from then on the
// plug-in should attempt it within one interval (it looks only on interval ticks, and notices
// that the world is ready only on one), and a door still shut after an attempt should get its
// next attempt within retry_secs and one interval; each with a second to spare for frames and a
// busy machine. Only time in reach counts as waiting: a door that the focus object walked away
// from is not waiting.

#include <cstddef>
#include <optional>
#include <vector>

#include "config/settings.hpp"
#include "run_record.hpp"
#include "run_settings.hpp"
#include "world.hpp"

namespace ravelhatch::sim {

// A stretch of game time, [from, until).
struct Span {
  double from = 0;
  double until = 0;
};

// The stretches of [0, end_seconds) in which `entity` is in reach, frame by frame, under the
// settings in force at each frame: those that have the plug-in attempt it.
[[nodiscard]] std::vector<Span> reach_spans(const World& world, const WorldEntity& entity,
                                            const SettingsHistory& settings, double end_seconds);
[[nodiscard]] std::vector<Span> reach_spans(const World& world, const WorldEntity& entity,
                                            const config::Settings& settings, double end_seconds);

// The seconds of [from, until) that lie within `spans`.
[[nodiscard]] double seconds_within(const std::vector<Span>& spans, double from, double until);

// The longest a door may wait in reach, in seconds.
struct DelayLimits {
  double interval = 0;
  double retry = 0;
  // Time to spare on top of what the plug-in's rules allow, for frames and a busy machine.
  double spare = 0;
  // After this many attempts the plug-in tries a door that stays shut at its long spacing.
  std::size_t attempts_at_retry_spacing = 0;
  double long_spacing = 0;
  // For a first attempt: the interval and the spare second.
  double first_attempt = 0;
  // For the next attempt after one that left the door shut, while it has had fewer attempts than
  // the plug-in makes at the retry spacing: retry_secs, the interval and the spare second.
  double next_attempt = 0;
  // The same after those attempts, at the plug-in's long spacing.
  double next_attempt_after_many = 0;

  [[nodiscard]] double after_attempts(std::size_t made) const;
};

[[nodiscard]] DelayLimits delay_limits(const config::Settings& settings);

// One wait of a door in reach: for its first attempt, or for the next after one that left it
// shut.
struct Wait {
  // When the wait began: the door coming into reach, or the attempt before.
  double since = 0;
  double seconds = 0;
  double limit = 0;
  // The attempts made before the wait began.
  std::size_t attempts_before = 0;
  // The attempt that ended it; none when the run ended first.
  std::optional<double> ended_at;

  [[nodiscard]] bool too_long() const { return seconds > limit; }
};

struct DoorDelay {
  // When the door first came into reach under any settings the plug-in may be running with (an
  // edit of the INI may be in force from the moment it is made); none when it never did.
  std::optional<double> came_in_range_at;
  // From when its waits are judged: when it came into reach under the settings the plug-in must
  // be running with by then (an edit once the plug-in has had time to read it). The same as
  // came_in_range_at in a run without an edit.
  std::optional<double> in_reach_at;
  // None when the door never came into reach.
  std::optional<Wait> first_attempt;
  // One for each attempt that left the door shut, in order.
  std::vector<Wait> next_attempts;

  // The first wait over its limit, or none.
  [[nodiscard]] const Wait* first_too_long() const;
  // The longest wait for a next attempt, or none.
  [[nodiscard]] const Wait* longest_next() const;
  [[nodiscard]] std::optional<double> longest_next_wait() const;
};

// What `record` shows of the door's waits in the run so far: `spans` are its reach spans up to
// `end_seconds`, the end of the run; came_in_range_at is their start.
[[nodiscard]] DoorDelay door_delay(const EntityRecord& record, const std::vector<Span>& spans,
                                   const DelayLimits& limits, double end_seconds);

// The door's waits judged under `settings`, and when it came into range under any settings the
// plug-in may be running with.
[[nodiscard]] DoorDelay door_delay(const World& world, const EntityRecord& record,
                                   const SettingsHistory& settings, const DelayLimits& limits,
                                   double end_seconds);

}  // namespace ravelhatch::sim
