#pragma once

#include <variant>

#include "game/binding.hpp"

namespace ravelhatch::tick {

// The game image is not yet located and verified; the search goes on from here at the next
// interval tick.
struct Locating {
  game::BindingSearch search;
};
// Binding succeeded: the verified image and its functions exist only in this phase.
struct Bound {
  game::GameBinding binding;
};
// Binding failed; nothing more happens until a new init installs a fresh state.
struct Inactive {};

// Locating (0), Bound (1), Inactive (2).
using TickPhase = std::variant<Locating, Bound, Inactive>;

}  // namespace ravelhatch::tick
