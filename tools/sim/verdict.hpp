#pragma once

// Whether a run went as the world expects: every door that should open is fully open at the end,
// every door that should stay shut or be left alone kept its open ratio, no door that should be
// left alone was named in a game call that changes doors, no door waited in reach longer than the
// plug-in's rules allow for an attempt, the plug-in told in its log how it took the game build,
// and it never switched itself off for slow scans. Anything else is a problem, named in words. A
// run shorter than the world's story does not judge the end of a door whose turn had not come when
// it ended.

#include <optional>
#include <string>
#include <vector>

#include "config/settings.hpp"
#include "door_delay.hpp"
#include "expectation.hpp"
#include "run_record.hpp"
#include "run_settings.hpp"
#include "standin/stand_in_host.hpp"
#include "tick_cost.hpp"
#include "world.hpp"

namespace ravelhatch::sim {

struct EntityVerdict {
  const EntityRecord* record = nullptr;
  ExpectedOutcome expected;
  // The door's waits for the plug-in's attempts; empty for one the plug-in should not attempt.
  DoorDelay delay;
  // Empty when the entity fared as expected; the first of its problems.
  std::string problem;
  // False for a door whose turn had not come when a run shorter than the world's story ended:
  // its end is not judged, only what did happen to it.
  bool turn_came = true;
  // A door that opened, but waited longer than allowed for an attempt: its only problem.
  bool late = false;
};

// The exit status of a run that Ctrl+C or a request to end the program cut short: its doors are
// not judged, since the run never reached the point at which the world says how they end.
inline constexpr int interrupted_exit_status = 130;

// A scan the plug-in logged as slow: when the line came, on the host's clock, and how many whole
// milliseconds the scan took.
struct SlowScan {
  double at_seconds = 0;
  std::string milliseconds;
};

// The slow scans of a run, and when the plug-in switched itself off for them, if it did.
struct SlowScans {
  std::vector<SlowScan> scans;
  std::optional<double> switched_off_at;
};

struct Verdict {
  // In the world's order of entities.
  std::vector<EntityVerdict> entities;
  // Every problem: those of the entities, then those of the run as a whole.
  std::vector<std::string> problems;

  // Set when the run was cut short: the game time at which it stopped.
  std::optional<double> interrupted_at;
  // When the run ended: game time.
  double ended_at = 0;
  DelayLimits limits;
  SlowScans slow_scans;

  [[nodiscard]] bool passed() const { return problems.empty() && !interrupted_at.has_value(); }
  // The simulator's exit status: 0 when the run passed, 1 when not, interrupted_exit_status when
  // it was cut short.
  [[nodiscard]] int exit_status() const {
    if (interrupted_at.has_value()) return interrupted_exit_status;
    return passed() ? 0 : 1;
  }
};

// `log_texts` are the plug-in's log lines as the host received them; `reads`, what the reads cost
// in the run, which the line of a door that opened late names. In a world that edits the INI
// during the run the doors are judged by the edited settings at the end, their waits by the
// settings in force at each moment, and a door may be attempted before the edit only when the
// settings before it had it attempted and in the radius.
[[nodiscard]] Verdict judge_run(const World& world, const RunRecord& record,
                                const SettingsHistory& settings,
                                const std::vector<std::string>& log_texts, const ReadCosts& reads);
[[nodiscard]] Verdict judge_run(const World& world, const RunRecord& record,
                                const config::Settings& settings,
                                const std::vector<std::string>& log_texts, const ReadCosts& reads);

// What a wait of `wait.limit` seconds is made of: "the interval of 1.00 s and 1.00 s to spare".
[[nodiscard]] std::string limit_parts(const Wait& wait, const DelayLimits& limits);

// The slow scans among the plug-in's log lines, and its switch-off: a run in which the plug-in
// switched itself off fails, named with the time and the slow scans.
void judge_slow_scans(Verdict& verdict, const std::vector<standin::LoggedLine>& lines);

// "slow scans: none", or "slow scans: 2 (27 ms at 10.10 s, 46 ms at 20.30 s)".
[[nodiscard]] std::string slow_scans_text(const SlowScans& slow_scans);

// "result: ok (...)", "result: N problems" followed by one line for each, or "result:
// interrupted at N s ..." for a run that was cut short; then the doors whose turn had not come.
[[nodiscard]] std::string describe_verdict(const Verdict& verdict);

// The entity's result in a word: "ok", "late" (it opened, later than allowed), "WRONG", "not yet"
// (its turn had not come) or "-" (not a door, or a run cut short).
[[nodiscard]] const char* result_word(const Verdict& verdict, const EntityVerdict& judged);

}  // namespace ravelhatch::sim
