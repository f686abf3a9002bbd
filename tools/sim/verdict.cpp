#include "verdict.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "host/log_format.hpp"
#include "host/messages.hpp"
#include "logged_message.hpp"
#include "text/wording.hpp"

namespace ravelhatch::sim {

using text::counted;

namespace {

using host::cat;
using host::decimal;
using host::fixed;

// A door swinging open shows fully open within a frame or two after its swing time.
constexpr double swing_spare_seconds = 0.1;

std::string name_of(const EntityRecord& record) {
  return cat("door ", std::string(1, record.entity->label), " (", record.entity->place, ")");
}

std::string attempts_text(const EntityRecord& record) {
  return counted(record.attempts.size(), "attempt");
}

// Why a door that should have opened may not have: what the run shows of the plug-in's reach.
std::string hint_for_shut_door(const EntityRecord& record, float radius) {
  // Distance is tested first, since a door that never came in range needs no further explanation
  // for not being looked at.
  if (record.closest_distance > radius) {
    return cat("; it never came within the search radius (closest ",
               fixed(record.closest_distance, 1), ", radius ", fixed(radius, 1), ")");
  }
  if (!record.first_seen_at.has_value()) return "; the plug-in never looked at it";
  return "";
}

// An empty result means the end state fits the expectation; judge_run relies on that.
std::string problem_of(const EntityRecord& record, const ExpectedOutcome& expected,
                       const config::Settings& settings) {
  switch (expected.expectation) {
    case Expectation::opens:
      // The sign of the ratio does not matter: with full_open at 0.9, a door that ended at -0.95
      // counts as open.
      if (std::fabs(record.last_ratio()) >= settings.full_open) return "";
      return cat(name_of(record), " ended at ratio ", fixed(record.last_ratio(), 3), " after ",
                 attempts_text(record), "; expected fully open",
                 hint_for_shut_door(record, settings.radius));
    case Expectation::stays_shut:
      if (!record.ratio_ever_changed()) return "";
      return cat(name_of(record), " moved to ratio ", fixed(record.last_ratio(), 3),
                 "; expected to stay shut (", expected.reason, ")");
    case Expectation::left_alone:
      // Stricter than stays_shut: a change made by a call counts even if the ratio never moved.
      if (!record.changed_by_call && !record.ratio_ever_changed()) return "";
      return cat(name_of(record), " was changed (", attempts_text(record), ", ratio ",
                 fixed(record.first_ratio(), 3), " -> ", fixed(record.last_ratio(), 3),
                 "); expected to be left alone (", expected.reason, ")");
    case Expectation::not_a_door:
      return "";
  }
  // Reached only by a value that is none of the enumerators. With no default label in the switch,
  // a compiler can warn when a new enumerator lacks a case.
  return "";
}

std::string seconds_text(double value) { return cat(fixed(value, 2), " s"); }

// "its first attempt", "its next attempt after attempt 2 at 7.00 s".
std::string attempt_waited_for(const Wait& wait) {
  if (wait.attempts_before == 0) return "its first attempt";
  return cat("its next attempt after attempt ", decimal(wait.attempts_before), " at ",
             seconds_text(wait.since));
}

// " (at most 2.00 s: the interval of 1.00 s and 1.00 s to spare)".
std::string allowed(const Wait& wait, const DelayLimits& limits) {
  return cat(" (at most ", seconds_text(wait.limit), ": ", limit_parts(wait, limits), ")");
}

std::string wait_problem(const EntityRecord& record, const Wait& wait, const DelayLimits& limits,
                         double ended_at) {
  const std::string none_came =
      wait.ended_at.has_value()
          ? ""
          : cat(", and none came before the run ended at ", seconds_text(ended_at));
  return cat(name_of(record), " waited ", seconds_text(wait.seconds), " in range for ",
             attempt_waited_for(wait), none_came, allowed(wait, limits));
}

// A door that opened, but later than allowed: how long after coming in range, the wait that was
// too long, and what this machine's reads cost, of which a slow pass over the pool is made.
std::string late_problem(const EntityRecord& record, const DoorDelay& delay, const Wait& wait,
                         const DelayLimits& limits, const ReadCosts& reads) {
  return cat(name_of(record), " opened late, fully open ",
             seconds_text(*record.fully_open_at - *delay.came_in_range_at),
             " after it came in range: it waited ", seconds_text(wait.seconds), " in range for ",
             attempt_waited_for(wait), allowed(wait, limits),
             "; this machine's reads in this run: ", read_costs_text(reads));
}

// Whether the door opened, but later than allowed: it should open, it is fully open in the end,
// and a wait for an attempt was over its limit.
bool opened_late(const EntityRecord& record, const ExpectedOutcome& expected,
                 const std::string& end_problem, const Wait* too_long) {
  return expected.expectation == Expectation::opens && end_problem.empty() &&
         record.fully_open_at.has_value() && too_long != nullptr;
}

// Whether the world's story had come to the point at which a door that should open is fully
// open: its opening attempt, the first that the game does not ignore, came at least its swing
// time before the end.
bool opening_attempt_had_time(const EntityRecord& record, double ended_at) {
  // The door is dereferenced unchecked, so the entity must have one; judge_run asks this only
  // about doors expected to open.
  const standin::DoorBehaviour& behaviour = record.entity->door->behaviour;
  // The count of ignored attempts is also the index of the first one that works: with 2 ignored,
  // it is attempts[2], the third. A negative count is raised to 0, as the cast would make it huge.
  const auto opening = static_cast<std::size_t>(std::max(behaviour.stuck_attempts, 0));
  // The size test guards the index. An attempt at 10 s with a swing of 1.5 s needs the run to last
  // until 11.6 s.
  return record.attempts.size() > opening && ended_at >= record.attempts[opening].at_seconds +
                                                             behaviour.swing_seconds +
                                                             swing_spare_seconds;
}

// True for doors the plug-in is expected to try, whether or not they then open. Only these have
// their waits judged, and only these can count as reachable before an edit.
bool attempted(const ExpectedOutcome& expected) {
  return expected.expectation == Expectation::opens ||
         expected.expectation == Expectation::stays_shut;
}

// Whether a line of `texts` is one of the messages for which `wanted` holds.
template <typename Wanted>
bool logged(const std::vector<std::string>& texts, const Wanted& wanted) {
  // wanted is asked before the text is compared, so a line is matched only against the messages of
  // interest. One matching line is enough.
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
    return std::any_of(
        std::begin(host::messages), std::end(host::messages),
        [&](const host::Message& message) { return wanted(message) && is_line_of(message, text); });
  });
}

// The line that says the plug-in took the game build.
bool says_bound(const host::Message& message) {
  return message.id == host::MessageId::verified_game_build;
}

// A line with which the plug-in gives up the game build.
bool says_inactive(const host::Message& message) {
  // Chosen by its ending and not by an id, so each message that closes with this wording counts,
  // whatever reason it gives.
  return message.text.ends_with(host::stays_inactive_ending);
}

// The scans' times and durations, "27 ms at 10.10 s, 46 ms at 20.30 s".
std::string scans_listed(const std::vector<SlowScan>& scans) {
  std::string text;
  for (const SlowScan& scan : scans) {
    if (!text.empty()) text += ", ";
    text += cat(scan.milliseconds, " ms at ", seconds_text(scan.at_seconds));
  }
  return text;
}

// The whole milliseconds of a slow-scan line: the number after "scan took ".
std::string milliseconds_of(std::string_view text) {
  // Has to agree with the wording of the slow-scan message. "scan took 27 ms" gives "27"; if no
  // space follows the number, the rest of the line is taken, and without the phrase the result is
  // "?".
  constexpr std::string_view before = "scan took ";
  const std::size_t at = text.find(before);
  if (at == std::string_view::npos) return "?";
  text.remove_prefix(at + before.size());
  return std::string(text.substr(0, text.find(' ')));
}

bool says_reloaded(const host::Message& message) {
  return message.id == host::MessageId::settings_reloaded;
}

// Why the settings before the edit had the plug-in leave the door alone at `seconds`; none when
// they had it attempted there.
std::optional<std::string> left_alone_before_the_edit(const World& world, const WorldEntity& entity,
                                                      const config::Settings& before,
                                                      double seconds) {
  // The door's own reason comes first because it holds at any distance; the radius matters only
  // for a door the old settings would have had attempted.
  const ExpectedOutcome expected = expected_outcome(world, entity, before);
  if (!attempted(expected)) return expected.reason;
  // The distance is taken from where the focus was at that moment, not from where the run ended.
  // With a radius of 5, a door 5.08 away still counts as in range.
  const Point focus = focus_position(world, seconds);
  const float distance = std::hypot(focus.x - entity.position.x, focus.y - entity.position.y);
  // A frame's walk of spare.
  if (distance > before.radius + 0.1f) return cat("out of the radius ", fixed(before.radius, 1));
  return std::nullopt;
}

// An attempt before the edit at a door the settings before it left alone.
std::string attempt_before_the_edit(const World& world, const EntityRecord& entity,
                                    const SettingsHistory& settings) {
  if (!settings.edited_at) return "";
  for (const OpeningAttempt& attempt : entity.attempts) {
    // Stopping here relies on the attempts being in order of time. An attempt at the very moment
    // of the edit is held to belong to the new settings.
    if (attempt.at_seconds >= *settings.edited_at) break;
    // Only the first such attempt is reported, so a door adds at most one problem of this kind.
    if (const std::optional<std::string> why =
            left_alone_before_the_edit(world, *entity.entity, settings.first, attempt.at_seconds)) {
      return cat(name_of(entity), " was attempted at ", seconds_text(attempt.at_seconds),
                 ", before the INI was edited at ", seconds_text(*settings.edited_at),
                 " (then: ", *why, ")");
    }
  }
  return "";
}

}  // namespace

// Slow scans alone are only listed in the verdict; they become a problem once a line says that the
// plug-in switched itself off. The first such line fixes the time, and later ones are ignored.
void judge_slow_scans(Verdict& verdict, const std::vector<standin::LoggedLine>& lines) {
  const host::Message& slow = host::message_of(host::MessageId::slow_scan);
  const host::Message& too_slow = host::message_of(host::MessageId::scan_too_slow);
  SlowScans& found = verdict.slow_scans;
  for (const standin::LoggedLine& line : lines) {
    if (is_line_of(slow, line.text)) {
      found.scans.push_back({line.host_seconds, milliseconds_of(line.text)});
    } else if (is_line_of(too_slow, line.text) && !found.switched_off_at.has_value()) {
      found.switched_off_at = line.host_seconds;
    }
  }
  if (!found.switched_off_at.has_value()) return;
  verdict.problems.push_back(
      cat("the plug-in switched itself off at ", seconds_text(*found.switched_off_at), " after ",
          counted(found.scans.size(), "slow scan"), " (", scans_listed(found.scans), ")"));
}

std::string slow_scans_text(const SlowScans& slow_scans) {
  if (slow_scans.scans.empty()) return "slow scans: none\n";
  return cat("slow scans: ", decimal(slow_scans.scans.size()), " (", scans_listed(slow_scans.scans),
             ")\n");
}

std::string limit_parts(const Wait& wait, const DelayLimits& limits) {
  std::string interval = cat("the interval of ", seconds_text(limits.interval), " and ",
                             seconds_text(limits.spare), " to spare");
  if (wait.attempts_before == 0) return interval;
  if (wait.limit == limits.next_attempt) {
    return cat("retry_secs of ", seconds_text(limits.retry), ", ", interval);
  }
  return cat("the long spacing of ", seconds_text(limits.long_spacing), " after ",
             counted(wait.attempts_before, "attempt"), ", ", interval);
}

Verdict judge_run(const World& world, const RunRecord& record, const config::Settings& settings,
                  const std::vector<std::string>& log_texts, const ReadCosts& reads) {
  return judge_run(world, record, unchanged_settings(settings), log_texts, reads);
}

Verdict judge_run(const World& world, const RunRecord& record, const SettingsHistory& history,
                  const std::vector<std::string>& log_texts, const ReadCosts& reads) {
  const config::Settings& settings = history.last();
  Verdict verdict;
  verdict.ended_at = record.game_seconds;
  verdict.limits = delay_limits(settings);
  const bool short_run = record.game_seconds < world.default_seconds;
  for (const EntityRecord& entity : record.entities) {
    EntityVerdict judged;
    judged.record = &entity;
    judged.expected = expected_outcome(world, *entity.entity, settings);
    if (attempted(judged.expected)) {
      judged.delay = door_delay(world, entity, history, verdict.limits, record.game_seconds);
    }
    std::vector<std::string> problems;
    const Wait* too_long = judged.delay.first_too_long();
    std::string end = problem_of(entity, judged.expected, settings);
    const bool late = opened_late(entity, judged.expected, end, too_long);
    if (late) {
      problems.push_back(late_problem(entity, judged.delay, *too_long, verdict.limits, reads));
    } else if (!end.empty()) {
      // Cut short, a door that should open may still be on its way: only what did happen to it
      // is judged.
      if (short_run && judged.expected.expectation == Expectation::opens &&
          !opening_attempt_had_time(entity, record.game_seconds)) {
        judged.turn_came = too_long != nullptr;
      } else {
        problems.push_back(std::move(end));
      }
    }
    if (too_long != nullptr && !late) {
      problems.push_back(wait_problem(entity, *too_long, verdict.limits, record.game_seconds));
    }
    if (std::string early = attempt_before_the_edit(world, entity, history); !early.empty()) {
      problems.push_back(std::move(early));
    }
    // Late only when that is all that went wrong with it.
    judged.late = late && problems.size() == 1;
    if (!problems.empty()) judged.problem = problems.front();
    verdict.problems.insert(verdict.problems.end(), problems.begin(), problems.end());
    verdict.entities.push_back(std::move(judged));
  }
  if (settings.enabled) {
    if (world.supported_build() && !logged(log_texts, says_bound)) {
      verdict.problems.push_back("the plug-in never logged that it verified the game build");
    }
    if (!world.supported_build() && !logged(log_texts, says_inactive)) {
      verdict.problems.push_back("the plug-in never logged that it stays inactive on this build");
    }
    if (world.supported_build() && history.edited_at && !logged(log_texts, says_reloaded)) {
      verdict.problems.push_back("the plug-in never logged that it read the edited INI");
    }
  }
  return verdict;
}

std::string describe_verdict(const Verdict& verdict) {
  // Tested before anything else, so problems already gathered are not printed for an interrupted
  // run.
  if (verdict.interrupted_at.has_value()) {
    return cat("result: interrupted at ", fixed(*verdict.interrupted_at, 1),
               " s, before the end of the run; the doors are not judged\n");
  }
  // Collected ahead of the branch below because both the passing and the failing report append it.
  std::string later;
  int not_judged = 0;
  for (const EntityVerdict& entity : verdict.entities) {
    if (entity.turn_came) continue;
    ++not_judged;
    later += cat("  - ", name_of(*entity.record), ": the run ended at ", fixed(verdict.ended_at, 1),
                 " s, before this door's turn\n");
  }
  if (verdict.passed()) {
    int opened = 0;
    int stayed_shut = 0;
    int left_alone = 0;
    for (const EntityVerdict& entity : verdict.entities) {
      // Skipped so that such a door is counted once, among those not judged, and not also as
      // opened.
      if (!entity.turn_came) continue;
      // Each comparison adds 1 or 0. An entity that is not a door matches none of the three and is
      // left out of the totals.
      opened += entity.expected.expectation == Expectation::opens;
      stayed_shut += entity.expected.expectation == Expectation::stays_shut;
      left_alone += entity.expected.expectation == Expectation::left_alone;
    }
    std::string text =
        cat("result: ok: ", decimal(opened), " opened as expected, ", decimal(stayed_shut),
            " stayed shut, ", decimal(left_alone), " left alone");
    if (not_judged == 0) return text + "\n";
    return cat(text, "; ", decimal(not_judged), " not judged:\n", later);
  }
  std::string text = cat("result: ", counted(verdict.problems.size(), "problem"), "\n");
  for (const std::string& problem : verdict.problems) text += cat("  - ", problem, "\n");
  if (not_judged > 0) text += cat("not judged:\n", later);
  return text;
}

const char* result_word(const Verdict& verdict, const EntityVerdict& judged) {
  if (judged.expected.expectation == Expectation::not_a_door) return "-";
  if (verdict.interrupted_at.has_value()) return "-";
  if (!judged.turn_came) return "not yet";
  if (judged.problem.empty()) return "ok";
  return judged.late ? "late" : "WRONG";
}

}  // namespace ravelhatch::sim
