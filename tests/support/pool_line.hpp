#pragma once

// What the scan logs of the stand-in game's object pool, the first time it finds it.

#include <cstdint>
#include <string>

#include "game/guarded_read.hpp"
#include "host/line.hpp"
#include "host/log_format.hpp"
#include "standin/game_layout.hpp"
#include "standin/stand_in_game.hpp"

namespace ravelhatch::testing {

// Where the stand-in keeps the pool's flag words, as its pool descriptor says.
[[nodiscard]] inline std::uint64_t flags_address(const standin::StandInGame& game) {
  return *game::guarded_read<std::uint64_t>(
      game.pool_descriptor_address() + standin::game_layout::objects.object_pool.flags,
      game::process_reader());
}

[[nodiscard]] inline host::Line pool_line(const standin::StandInGame& game) {
  const standin::PoolShape shape = game.pool_shape();
  return host::line<host::MessageId::pool_found>(
      host::hex(game.entity_address(0)), host::hex(shape.elem), host::decimal(shape.count),
      host::hex(flags_address(game)), host::hex(shape.mask));
}

}  // namespace ravelhatch::testing
