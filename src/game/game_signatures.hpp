#pragma once

// How the six callable game functions are called: the platform's standard x86-64 calling
// convention, with these arguments in this order. The plug-in calls through these types, and a
// stand-in for the game implements them with the same types. The values of the fixed arguments
// are the build's (GameBuild::door_calls).

#include <cstdint>

namespace ravelhatch::game::signatures {

// Returns the address of the door component with that id; below lowest_game_address means none.
using GetDoorComp = std::uint64_t (*)(std::uint32_t door_component_id);
// Lock object, layer index, address of an 8-byte flag value (0 or 1), and the build's flag-layer
// argument.
using DoorSetFlagLayer = void (*)(std::uint64_t lock_object, std::uint32_t layer,
                                  const std::uint64_t* flag_value,
                                  std::uint32_t flag_layer_argument);
// Door component and the build's swing-away ratio, flag and mode.
using DoorCompSwingAway = void (*)(std::uint64_t door_component, float swing_away_ratio,
                                   std::uint32_t swing_away_flag, std::uint32_t swing_away_mode);
// Lock object, target ratio, force flag (0 or 1) and the build's open-ratio mode.
using DoorSetOpenRatio = void (*)(std::uint64_t lock_object, float target_ratio,
                                  std::uint32_t force_flag, std::uint32_t open_ratio_mode);
// Returns the door's open ratio.
using DoorCompGetOpenRatio = float (*)(std::uint64_t door_component);
// Returns the address of the model's info record; below lowest_game_address means none.
using GetModelInfoById = std::uint64_t (*)(std::uint32_t model_id);

}  // namespace ravelhatch::game::signatures
