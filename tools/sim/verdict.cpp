#include "verdict.hpp"

#include <algorithm>
#include <cmath>

#include "host/log_format.hpp"

namespace ravelhatch::sim {
namespace {

using host::cat;
using host::decimal;
using host::fixed;

// The words the plug-in logs when it has taken the game build, one way or the other.
constexpr std::string_view bound_phrase = "verified game build";
constexpr std::string_view inactive_phrase = "plugin stays inactive";

std::string name_of(const EntityRecord& record) {
  return cat("door ", std::string(1, record.entity->label), " (", record.entity->place, ")");
}

std::string attempts_text(const EntityRecord& record) {
  const std::size_t count = record.attempts.size();
  return cat(decimal(count), count == 1 ? " attempt" : " attempts");
}

// Why a door that should have opened may not have: what the run shows of the plug-in's reach.
std::string hint_for_shut_door(const EntityRecord& record, float radius) {
  if (record.closest_distance > radius) {
    return cat("; it never came within the search radius (closest ",
               fixed(record.closest_distance, 1), ", radius ", fixed(radius, 1), ")");
  }
  if (!record.first_seen_at.has_value()) return "; the plug-in never looked at it";
  return "";
}

std::string problem_of(const EntityRecord& record, const ExpectedOutcome& expected,
                       const config::Settings& settings) {
  switch (expected.expectation) {
    case Expectation::opens:
      if (std::fabs(record.last_ratio()) >= settings.full_open) return "";
      return cat(name_of(record), " ended at ratio ", fixed(record.last_ratio(), 3), " after ",
                 attempts_text(record), "; expected fully open",
                 hint_for_shut_door(record, settings.radius));
    case Expectation::stays_shut:
      if (!record.ratio_ever_changed()) return "";
      return cat(name_of(record), " moved to ratio ", fixed(record.last_ratio(), 3),
                 "; expected to stay shut (", expected.reason, ")");
    case Expectation::left_alone:
      if (!record.changed_by_call && !record.ratio_ever_changed()) return "";
      return cat(name_of(record), " was changed (", attempts_text(record), ", ratio ",
                 fixed(record.first_ratio(), 3), " -> ", fixed(record.last_ratio(), 3),
                 "); expected to be left alone (", expected.reason, ")");
    case Expectation::not_a_door:
      return "";
  }
  return "";
}

bool logged(const std::vector<std::string>& texts, std::string_view phrase) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
    return text.find(phrase) != std::string::npos;
  });
}

}  // namespace

Verdict judge_run(const World& world, const RunRecord& record, const config::Settings& settings,
                  const std::vector<std::string>& log_texts) {
  Verdict verdict;
  for (const EntityRecord& entity : record.entities) {
    EntityVerdict judged{&entity, expected_outcome(world, *entity.entity, settings), ""};
    judged.problem = problem_of(entity, judged.expected, settings);
    if (!judged.problem.empty()) verdict.problems.push_back(judged.problem);
    verdict.entities.push_back(std::move(judged));
  }
  if (settings.enabled) {
    if (world.supported_build() && !logged(log_texts, bound_phrase)) {
      verdict.problems.push_back("the plug-in never logged that it verified the game build");
    }
    if (!world.supported_build() && !logged(log_texts, inactive_phrase)) {
      verdict.problems.push_back("the plug-in never logged that it stays inactive on this build");
    }
  }
  return verdict;
}

std::string describe_verdict(const Verdict& verdict) {
  if (verdict.interrupted_at.has_value()) {
    return cat("result: interrupted at ", fixed(*verdict.interrupted_at, 1),
               " s, before the end of the run; the doors are not judged\n");
  }
  if (verdict.passed()) {
    int opened = 0;
    int stayed_shut = 0;
    int left_alone = 0;
    for (const EntityVerdict& entity : verdict.entities) {
      opened += entity.expected.expectation == Expectation::opens;
      stayed_shut += entity.expected.expectation == Expectation::stays_shut;
      left_alone += entity.expected.expectation == Expectation::left_alone;
    }
    return cat("result: ok: ", decimal(opened), " opened as expected, ", decimal(stayed_shut),
               " stayed shut, ", decimal(left_alone), " left alone\n");
  }
  const std::size_t count = verdict.problems.size();
  std::string text = cat("result: ", decimal(count), count == 1 ? " problem\n" : " problems\n");
  for (const std::string& problem : verdict.problems) text += cat("  - ", problem, "\n");
  return text;
}

}  // namespace ravelhatch::sim
