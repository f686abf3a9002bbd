#pragma once

// The six verified game functions, the only way the plug-in changes the game. Each method passes
// exactly the arguments the game function takes, the fixed ones included.

#include <array>
#include <cstdint>

#include "game/function_table.hpp"

namespace ravelhatch::game {

// Which of the two flag values door_set_flag_layer is given the address of.
enum class LayerFlag { zero, one };

class BoundFunctions {
 public:
  // The code addresses (image base plus RVA) in slot order: get_door_comp, door_set_flag_layer,
  // door_comp_swing_away, door_set_open_ratio, door_comp_get_open_ratio, get_model_info_by_id.
  using Addresses = std::array<std::uint64_t, bound_function_count>;

  explicit BoundFunctions(const Addresses& addresses) : addresses_(addresses) {}

  const Addresses& addresses() const { return addresses_; }
  // The function's code address; 0 for object_pool_entity_lookup, which has no slot.
  std::uint64_t address_of(GameFunction function) const;

  // The address of the entity's door component; below 0x10000 means none.
  std::uint64_t get_door_comp(std::uint32_t door_component_id) const;
  // Passes the address of an 8-byte constant in read-only data holding 0 or 1, and then 0.
  void door_set_flag_layer(std::uint64_t lock_object, std::uint32_t layer, LayerFlag flag) const;
  // Passes 1.0, 1 and 7 after the component.
  void door_comp_swing_away(std::uint64_t door_component) const;
  // Passes 7 after the force flag.
  void door_set_open_ratio(std::uint64_t lock_object, float target_ratio,
                           std::uint32_t force_flag) const;
  float door_comp_get_open_ratio(std::uint64_t door_component) const;
  // The address of the model's info record; below 0x10000 means none.
  std::uint64_t get_model_info_by_id(std::uint32_t model_id) const;

  friend bool operator==(const BoundFunctions&, const BoundFunctions&) = default;

 private:
  Addresses addresses_;
};

}  // namespace ravelhatch::game
