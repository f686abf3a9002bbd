#include "door_delay.hpp"

#include <algorithm>

#include "expectation.hpp"
#include "simulation.hpp"

namespace ravelhatch::sim {
namespace {

// What the plug-in does with a door that stays shut: this many attempts at the retry spacing,
// then one every so many seconds.
constexpr std::size_t attempts_at_retry_spacing = 6;
constexpr double long_spacing_seconds = 30;
// Spare time on top of what the plug-in's rules allow: for frames, for the interval ticks that
// drift by a frame, and for a busy machine.
constexpr double spare_seconds = 1;

constexpr double frame_seconds = 1 / frames_per_second;

// When the world became ready for the last time before `seconds`: the end of the latest loading
// screen before it, or the start of the run.
double ready_since(const World& world, double seconds) {
  double since = 0;
  for (const LoadingScreen& loading : world.loading_screens) {
    if (loading.until_seconds <= seconds) since = std::max(since, loading.until_seconds);
  }
  return since;
}

bool in_reach(const World& world, const WorldEntity& entity, const config::Settings& settings,
              double seconds) {
  if (!world_ready(world, seconds)) return false;
  // Settings that leave the door alone (its model not listed, say) keep it out of reach.
  const Expectation expected = expected_outcome(world, entity, settings).expectation;
  if (expected != Expectation::opens && expected != Expectation::stays_shut) return false;
  if (seconds - ready_since(world, seconds) < settings.start_delay_s) return false;
  const Point focus = focus_position(world, seconds);
  const float dx = focus.x - entity.position.x;
  const float dy = focus.y - entity.position.y;
  return dx * dx + dy * dy <= settings.radius * settings.radius;
}

}  // namespace

std::vector<Span> reach_spans(const World& world, const WorldEntity& entity,
                              const config::Settings& settings, double end_seconds) {
  return reach_spans(world, entity, unchanged_settings(settings), end_seconds);
}

std::vector<Span> reach_spans(const World& world, const WorldEntity& entity,
                              const SettingsHistory& settings, double end_seconds) {
  std::vector<Span> spans;
  bool inside = false;
  for (long frame = 0;; ++frame) {
    const double at = static_cast<double>(frame) * frame_seconds;
    if (at >= end_seconds) break;
    const bool now_inside = in_reach(world, entity, settings.in_force_at(at), at);
    if (now_inside && !inside) spans.push_back({at, at});
    if (now_inside) spans.back().until = std::min(at + frame_seconds, end_seconds);
    inside = now_inside;
  }
  return spans;
}

double seconds_within(const std::vector<Span>& spans, double from, double until) {
  double total = 0;
  for (const Span& span : spans) {
    total += std::max(0.0, std::min(until, span.until) - std::max(from, span.from));
  }
  return total;
}

double DelayLimits::after_attempts(std::size_t made) const {
  if (made == 0) return first_attempt;
  return made < attempts_at_retry_spacing ? next_attempt : next_attempt_after_many;
}

DelayLimits delay_limits(const config::Settings& settings) {
  DelayLimits limits;
  limits.interval = settings.interval_s;
  limits.retry = settings.retry_secs;
  limits.spare = spare_seconds;
  limits.attempts_at_retry_spacing = attempts_at_retry_spacing;
  limits.long_spacing = long_spacing_seconds;
  limits.first_attempt = settings.interval_s + spare_seconds;
  limits.next_attempt = settings.retry_secs + settings.interval_s + spare_seconds;
  limits.next_attempt_after_many = long_spacing_seconds + settings.interval_s + spare_seconds;
  return limits;
}

const Wait* DoorDelay::first_too_long() const {
  if (first_attempt.has_value() && first_attempt->too_long()) return &*first_attempt;
  const auto found = std::find_if(next_attempts.begin(), next_attempts.end(),
                                  [](const Wait& wait) { return wait.too_long(); });
  return found == next_attempts.end() ? nullptr : &*found;
}

const Wait* DoorDelay::longest_next() const {
  const Wait* longest = nullptr;
  for (const Wait& wait : next_attempts) {
    if (longest == nullptr || wait.seconds > longest->seconds) longest = &wait;
  }
  return longest;
}

std::optional<double> DoorDelay::longest_next_wait() const {
  const Wait* longest = longest_next();
  return longest == nullptr ? std::nullopt : std::optional<double>(longest->seconds);
}

DoorDelay door_delay(const EntityRecord& record, const std::vector<Span>& spans,
                     const DelayLimits& limits, double end_seconds) {
  DoorDelay delay;
  if (spans.empty()) return delay;
  const std::vector<OpeningAttempt>& attempts = record.attempts;
  // The wait that began at `since` with `made` attempts behind it.
  const auto wait_from = [&](double since, std::size_t made) {
    Wait wait;
    wait.since = since;
    wait.attempts_before = made;
    wait.limit = limits.after_attempts(made);
    double until = end_seconds;
    if (made < attempts.size()) {
      wait.ended_at = attempts[made].at_seconds;
      until = *wait.ended_at;
    }
    wait.seconds = seconds_within(spans, since, until);
    return wait;
  };
  delay.in_reach_at = spans.front().from;
  delay.came_in_range_at = delay.in_reach_at;
  delay.first_attempt = wait_from(*delay.in_reach_at, 0);
  for (std::size_t i = 0; i < attempts.size(); ++i) {
    const double at = attempts[i].at_seconds;
    const double next = i + 1 < attempts.size() ? attempts[i + 1].at_seconds : end_seconds;
    const bool opened_it = record.fully_open_at.has_value() && *record.fully_open_at >= at &&
                           *record.fully_open_at <= next;
    if (!opened_it) delay.next_attempts.push_back(wait_from(at, i + 1));
  }
  return delay;
}

DoorDelay door_delay(const World& world, const EntityRecord& record,
                     const SettingsHistory& settings, const DelayLimits& limits,
                     double end_seconds) {
  DoorDelay delay = door_delay(record, reach_spans(world, *record.entity, settings, end_seconds),
                               limits, end_seconds);
  // Between the edit and the moment it must be in force the plug-in may run with either
  // settings: the door may come into range under either.
  if (settings.edited_at && delay.in_reach_at) {
    const std::vector<Span> earliest =
        reach_spans(world, *record.entity, settings.noticed_at_once(), end_seconds);
    if (!earliest.empty()) {
      delay.came_in_range_at = std::min(*delay.in_reach_at, earliest.front().from);
    }
  }
  return delay;
}

}  // namespace ravelhatch::sim
