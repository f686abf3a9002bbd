#pragma once

// Whether a run went as the world expects: every door that should open is fully open at the end,
// every door that should stay shut or be left alone kept its open ratio, no door that should be
// left alone was named in a game call that changes doors, and the plug-in told in its log how it
// took the game build. Anything else is a problem, named in words.

#include <string>
#include <vector>

#include "config/settings.hpp"
#include "expectation.hpp"
#include "run_record.hpp"
#include "world.hpp"

namespace ravelhatch::sim {

struct EntityVerdict {
  const EntityRecord* record = nullptr;
  ExpectedOutcome expected;
  // Empty when the entity fared as expected.
  std::string problem;
};

struct Verdict {
  // In the world's order of entities.
  std::vector<EntityVerdict> entities;
  // Every problem: those of the entities, then those of the run as a whole.
  std::vector<std::string> problems;

  bool passed() const { return problems.empty(); }
  // The simulator's exit status: 0 when the run passed, 1 when not.
  int exit_status() const { return passed() ? 0 : 1; }
};

// `log_texts` are the plug-in's log lines as the host received them.
Verdict judge_run(const World& world, const RunRecord& record, const config::Settings& settings,
                  const std::vector<std::string>& log_texts);

// "result: ok (...)" or "result: N problems" followed by one line for each.
std::string describe_verdict(const Verdict& verdict);

}  // namespace ravelhatch::sim
