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
  // The functions of `build` in the image at `image_base`: each is called at the image base plus
  // its RVA, as its row's signature says. The build gives the fixed arguments.
  BoundFunctions(const GameBuild& build, std::uint64_t image_base)
      : build_(&build), image_base_(image_base) {}

  [[nodiscard]] const GameBuild& build() const { return *build_; }
  [[nodiscard]] std::uint64_t image_base() const { return image_base_; }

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
  // The function of `row` in this image, typed as its row says it is called.
  template <typename Row>
  [[nodiscard]] typename Row::Call callable(const Row& row) const {
    return reinterpret_cast<typename Row::Call>(image_base_ + row.rva);
  }

  const GameBuild* build_;
  std::uint64_t image_base_;
};

}  // namespace ravelhatch::game
