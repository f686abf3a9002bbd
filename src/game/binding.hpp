#pragma once

// Binding the game: finding its image, proving it is the supported build, and verifying the
// game functions. Runs once per plug-in state; the outcome is logged.

#include <cstdint>
#include <functional>
#include <optional>

#include "game/bound_functions.hpp"
#include "game/guarded_read.hpp"
#include "game/image_scan.hpp"
#include "host/host_record.hpp"

namespace ravelhatch::game {

// Asks the host where the game image is: the answer of its target_image service, or none when
// the host does not offer that service (host::ask_remembered_target_image in the plug-in).
using TargetImageQuery = std::function<std::optional<host::TargetImageAnswer>()>;

// The result of a successful binding, kept for the rest of the plug-in state's life.
struct GameBinding {
  std::uint64_t image_base;
  BoundFunctions functions;
};

// A candidate base: the host's, when it names one (status 0 and a base that is not 0), without a
// search even if that base later fails its checks; otherwise, after the warn line
// "host target_image returned status {}; scanning for the image" when the host was asked, the
// result of scan_for_game_image. An empty query counts as a host without the service.
std::optional<std::uint64_t> locate_game_image(const TargetImageQuery& ask_host,
                                               const MemoryReader& reader = process_reader(),
                                               const RegionQuery& regions = process_regions());

// Locates the image, checks its header and verifies the seven functions. Logs
// "verified game build; image base {:#x}; ready" on success and returns the binding; otherwise
// logs one error line "{reason}; plugin stays inactive" and returns none.
std::optional<GameBinding> bind_game_image(const TargetImageQuery& ask_host,
                                           const MemoryReader& reader = process_reader(),
                                           const RegionQuery& regions = process_regions());

}  // namespace ravelhatch::game
