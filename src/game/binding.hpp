#pragma once

// Binding the game: finding its image, proving it is the supported build, and verifying the
// game functions. Runs once per plug-in state; the outcome is logged.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "game/bound_functions.hpp"
#include "game/game_memory.hpp"
#include "game/image_scan.hpp"
#include "host/host_record.hpp"
#include "platform/platform.hpp"

namespace ravelhatch::game {

// Asks the host where the game image is: the answer of its target_image service, or none when
// the host does not offer that service (host::ask_remembered_target_image in the plug-in).
using TargetImageQuery = std::function<std::optional<host::TargetImageAnswer>()>;

// The result of a successful binding, kept for the rest of the plug-in state's life. The bound
// functions carry the record of the build that was found, which every later reader of the game
// takes its facts from.
struct GameBinding {
  BoundFunctions functions;

  [[nodiscard]] std::uint64_t image_base() const { return functions.image_base(); }
  [[nodiscard]] const GameBuild& build() const { return functions.build(); }
};

// Where binding stands between interval ticks: whether the host was asked yet, and where the
// image scan goes on.
struct BindingSearch {
  bool host_asked = false;
  ImageScanCursor cursor;
};

// The time one binding step may spend in the image scan. The clock is read between regions, so
// a step ends at most one region's checks later: well inside a tick's 15 ms.
inline constexpr std::chrono::milliseconds image_scan_step_budget{10};

struct BindingStep {
  enum class Outcome { bound, inactive, searching };
  Outcome outcome;
  // Present when bound.
  std::optional<GameBinding> binding;
};

// One step of binding. The first step asks the host; a base it names is checked at once. Without
// one, each step goes on with the image scan for at most `image_scan_step_budget` and
// returns `searching` while the scan has more regions to look at. Once there is a candidate
// base, the header check chooses the first of `builds` whose identity it has, and that build's
// seven functions are verified: "verified game build; image base {:#x}; ready" and `bound`, or
// one error line "{reason}; plugin stays inactive" and `inactive`; the reason is "game image not
// found" when the scan ends without a candidate. A header of no known build names the first
// build's SizeOfImage and TimeDateStamp as the ones needed.
[[nodiscard]] BindingStep continue_binding(BindingSearch& search, const TargetImageQuery& ask_host,
                                           const platform::MonotonicClock& clock, GameMemory memory,
                                           KnownBuilds builds);

}  // namespace ravelhatch::game
