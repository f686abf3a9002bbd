#pragma once

// Binding and the image scan all at once, for the tests and the benchmarks that want the outcome
// rather than the steps: the plug-in itself binds step by step, one step per interval tick.

#include <cstdint>
#include <optional>

#include "game/binding.hpp"
#include "game/builds/known_builds.hpp"
#include "game/game_memory.hpp"

namespace ravelhatch::standin {

// The steps of game::continue_binding on the system clock until one ends the binding.
[[nodiscard]] std::optional<game::GameBinding> bind_game_image(
    const game::TargetImageQuery& ask_host, game::GameMemory memory,
    game::KnownBuilds builds = game::known_builds);

// The whole image scan in one step, from the bottom up: the base of the first region that may
// hold the image; none when the walk ends without one.
[[nodiscard]] std::optional<std::uint64_t> scan_for_game_image(
    game::GameMemory memory, game::KnownBuilds builds = game::known_builds);

}  // namespace ravelhatch::standin
