/*
 * Forwards each request to a native game function. Every method passes its row to callable, which
 * adds the RVA to the image base and casts the sum to the row's call type, and the call follows in
 * the same expression. The object holds the build record by pointer, so the record has to outlive
 * it. Arguments and results go through unchanged.
 */
#include "game/bound_functions.hpp"

namespace ravelhatch::game {
namespace {

// The flag values whose addresses door_set_flag_layer receives: eight little-endian bytes each,
// in read-only data for the life of the process.
constexpr std::uint64_t flag_values[] = {0, 1};

}  // namespace

std::uint64_t BoundFunctions::get_door_comp(std::uint32_t door_component_id) const {
  return callable(build_->functions.get_door_comp)(door_component_id);
}

void BoundFunctions::door_set_flag_layer(std::uint64_t lock_object, std::uint32_t layer,
                                         LayerFlag flag) const {
  // The game function takes an address, not a value: LayerFlag::one selects element 1, holding 1,
  // and anything else selects element 0, so the index stays inside the array.
  callable(build_->functions.door_set_flag_layer)(lock_object, layer,
                                                  &flag_values[flag == LayerFlag::one ? 1 : 0],
                                                  build_->door_calls.flag_layer_argument);
}

void BoundFunctions::door_comp_swing_away(std::uint64_t door_component) const {
  const DoorCallArguments& fixed = build_->door_calls;
  callable(build_->functions.door_comp_swing_away)(door_component, fixed.swing_away_ratio,
                                                   fixed.swing_away_flag, fixed.swing_away_mode);
}

void BoundFunctions::door_set_open_ratio(std::uint64_t lock_object, float target_ratio,
                                         std::uint32_t force_flag) const {
  callable(build_->functions.door_set_open_ratio)(lock_object, target_ratio, force_flag,
                                                  build_->door_calls.open_ratio_mode);
}

float BoundFunctions::door_comp_get_open_ratio(std::uint64_t door_component) const {
  return callable(build_->functions.door_comp_get_open_ratio)(door_component);
}

std::uint64_t BoundFunctions::get_model_info_by_id(std::uint32_t model_id) const {
  return callable(build_->functions.get_model_info_by_id)(model_id);
}

}  // namespace ravelhatch::game
