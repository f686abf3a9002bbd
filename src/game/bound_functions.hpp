#pragma once

// The six verified game functions, the only way the plug-in changes the game. Each method passes
// exactly the arguments the game function takes, the fixed ones included.

#include <cstdint>

#include "game/game_build.hpp"

namespace ravelhatch::game {

// Which of the two flag values door_set_flag_layer is given the address of.
enum class LayerFlag { zero, one };

class BoundFunctions {
 public:
  // The code addresses (image base plus RVA) of the six functions the plug-in calls.
  struct Addresses {
    std::uint64_t get_door_comp;
    std::uint64_t door_set_flag_layer;
    std::uint64_t door_comp_swing_away;
    std::uint64_t door_set_open_ratio;
    std::uint64_t door_comp_get_open_ratio;
    std::uint64_t get_model_info_by_id;

    friend bool operator==(const Addresses&, const Addresses&) = default;
  };

  // The functions of `build` in the image at `image_base`; the build gives the fixed arguments.
  BoundFunctions(const GameBuild& build, std::uint64_t image_base);

  [[nodiscard]] const GameBuild& build() const { return *build_; }
  [[nodiscard]] const Addresses& addresses() const { return addresses_; }

  // The address of the entity's door component; below lowest_game_address means none.
  [[nodiscard]] std::uint64_t get_door_comp(std::uint32_t door_component_id) const;
  // Passes the address of an 8-byte constant in read-only data holding 0 or 1, and then the
  // build's fixed argument (0 in the supported build).
  void door_set_flag_layer(std::uint64_t lock_object, std::uint32_t layer, LayerFlag flag) const;
  // Passes the build's fixed arguments after the component (1.0, 1 and 7 in the supported build).
  void door_comp_swing_away(std::uint64_t door_component) const;
  // Passes the build's fixed argument after the force flag (7 in the supported build).
  void door_set_open_ratio(std::uint64_t lock_object, float target_ratio,
                           std::uint32_t force_flag) const;
  [[nodiscard]] float door_comp_get_open_ratio(std::uint64_t door_component) const;
  // The address of the model's info record; below lowest_game_address means none.
  [[nodiscard]] std::uint64_t get_model_info_by_id(std::uint32_t model_id) const;

  friend bool operator==(const BoundFunctions&, const BoundFunctions&) = default;

 private:
  const GameBuild* build_;
  Addresses addresses_;
};

}  // namespace ravelhatch::game
