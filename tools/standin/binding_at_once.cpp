/*
 * Runs the stepwise binding and image scan to their end inside one call, with progress held in a
 * local that is dropped on return.
 */
#include "standin/binding_at_once.hpp"

#include <limits>
#include <utility>

#include "game/image_scan.hpp"
#include "platform/platform.hpp"
#include "standin/manual_clock.hpp"

namespace ravelhatch::standin {

std::optional<game::GameBinding> bind_game_image(const game::TargetImageQuery& ask_host,
                                                 game::GameMemory memory,
                                                 game::KnownBuilds builds) {
  game::BindingSearch search;
  // The search carries the progress from step to step. There is no pause and no limit on steps, so
  // the call blocks until an outcome other than searching.
  for (;;) {
    game::BindingStep step =
        game::continue_binding(search, ask_host, platform::system_clock(), memory, builds);
    if (step.outcome != game::BindingStep::Outcome::searching) return std::move(step.binding);
  }
}

std::optional<std::uint64_t> scan_for_game_image(game::GameMemory memory,
                                                 game::KnownBuilds builds) {
  // A clock that stands still never ends the step for time.
  const ManualClock stopped;
  game::ImageScanCursor cursor;
  // The largest time budget goes with the stopped clock, so one step is enough and the cursor is
  // never used to resume.
  const game::ImageScanStep step =
      game::continue_image_scan(cursor, stopped, std::chrono::nanoseconds::max(), memory, builds);
  if (step.outcome == game::ImageScanStep::Outcome::found) return step.image_base;
  return std::nullopt;
}

}  // namespace ravelhatch::standin
