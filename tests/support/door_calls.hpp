#pragma once

// The game calls that change a door, as the tests of the door policy and of the whole plug-in
// compare them: the calls of one attempt in their order, and the calls a run made, as text.

#include <string>
#include <vector>

#include "game/game_functions.hpp"
#include "standin/stand_in_game.hpp"
#include "support/hex_text.hpp"

namespace ravelhatch::testing {

// The calls that change a door: flag layers, swing-away and open-ratio requests.
[[nodiscard]] inline std::vector<standin::GameCall> door_changes(
    const std::vector<standin::GameCall>& calls) {
  std::vector<standin::GameCall> changes;
  for (const standin::GameCall& call : calls) {
    if (call.function == &game::GameFunctions::door_set_flag_layer ||
        call.function == &game::GameFunctions::door_comp_swing_away ||
        call.function == &game::GameFunctions::door_set_open_ratio) {
      changes.push_back(call);
    }
  }
  return changes;
}

// A call as text, with the flag address of door_set_flag_layer shown as the value it points to
// ("&0", "&1"), since the plug-in chooses where its flag constants lie.
[[nodiscard]] inline std::string call_shape(const standin::GameCall& call) {
  if (call.function != &game::GameFunctions::door_set_flag_layer) return call.text();
  return "door_set_flag_layer(" + hex_text(std::get<std::uint64_t>(call.arguments.at(0))) + ", " +
         std::to_string(std::get<std::uint32_t>(call.arguments.at(1))) + ", &" +
         std::to_string(call.flag_value) + ", " +
         std::to_string(std::get<std::uint32_t>(call.arguments.at(3))) + ")";
}

[[nodiscard]] inline std::vector<std::string> call_shapes(
    const std::vector<standin::GameCall>& calls) {
  std::vector<std::string> shapes;
  shapes.reserve(calls.size());
  for (const standin::GameCall& call : calls) shapes.push_back(call_shape(call));
  return shapes;
}

// The game calls of one attempt on the door of `slot`, in their order: layers 0 to 10 cleared
// and 11 set, the swing away from the player when `swing`, and the open ratio `target`.
[[nodiscard]] inline std::vector<std::string> attempt_calls(const standin::StandInGame& game,
                                                            std::uint32_t slot, bool swing,
                                                            const std::string& target,
                                                            int force_flag = 0) {
  const std::string lock = hex_text(game.lock_object_address(slot));
  std::vector<std::string> calls;
  for (int layer = 0; layer <= 10; ++layer) {
    calls.push_back("door_set_flag_layer(" + lock + ", " + std::to_string(layer) + ", &0, 0)");
  }
  calls.push_back("door_set_flag_layer(" + lock + ", 11, &1, 0)");
  if (swing) {
    calls.push_back("door_comp_swing_away(" + hex_text(game.door_component_address(slot)) +
                    ", 1, 1, 7)");
  }
  calls.push_back("door_set_open_ratio(" + lock + ", " + target + ", " +
                  std::to_string(force_flag) + ", 7)");
  return calls;
}

}  // namespace ravelhatch::testing
