/*
 * Turns typed C++ calls into direct calls to functions inside the loaded game image. The
 * constructor adds each function's RVA to the image base once; a method later casts the stored
 * address to its signature type and calls it. Arguments fixed for a build are read from the build
 * record at each call, so that record must outlive this object and every copy of it. Nothing here
 * compares the image with the build, so the caller must have matched them first.
 */
#include "game/bound_functions.hpp"

#include "game/game_signatures.hpp"

namespace ravelhatch::game {
namespace {

// The flag values whose addresses door_set_flag_layer receives: eight little-endian bytes each,
// in read-only data for the life of the process.
constexpr std::uint64_t flag_values[] = {0, 1};

// The cast checks nothing: Function has to agree with the code at the address in parameters,
// return type and calling convention.
template <typename Function>
Function callable(std::uint64_t address) {
  return reinterpret_cast<Function>(address);
}

}  // namespace

// With an image base of 0x140000000 and an RVA of 0x5E8200, door_set_open_ratio becomes
// 0x1405E8200. Only the address of `build` is kept, so a temporary must not be passed.
BoundFunctions::BoundFunctions(const GameBuild& build, std::uint64_t image_base)
    : build_(&build),
      addresses_{
          .get_door_comp = image_base + build.functions.get_door_comp.rva,
          .door_set_flag_layer = image_base + build.functions.door_set_flag_layer.rva,
          .door_comp_swing_away = image_base + build.functions.door_comp_swing_away.rva,
          .door_set_open_ratio = image_base + build.functions.door_set_open_ratio.rva,
          .door_comp_get_open_ratio = image_base + build.functions.door_comp_get_open_ratio.rva,
          .get_model_info_by_id = image_base + build.functions.get_model_info_by_id.rva,
      } {}

std::uint64_t BoundFunctions::get_door_comp(std::uint32_t door_component_id) const {
  const auto call = callable<signatures::GetDoorComp>(addresses_.get_door_comp);
  return call(door_component_id);
}

void BoundFunctions::door_set_flag_layer(std::uint64_t lock_object, std::uint32_t layer,
                                         LayerFlag flag) const {
  const auto call = callable<signatures::DoorSetFlagLayer>(addresses_.door_set_flag_layer);
  // The game function takes a pointer, not the value. LayerFlag::one selects the second element
  // and anything else the first; static storage keeps the pointer valid even after the call
  // returns.
  call(lock_object, layer, &flag_values[flag == LayerFlag::one ? 1 : 0],
       build_->door_calls.flag_layer_argument);
}

void BoundFunctions::door_comp_swing_away(std::uint64_t door_component) const {
  const auto call = callable<signatures::DoorCompSwingAway>(addresses_.door_comp_swing_away);
  const DoorCallArguments& fixed = build_->door_calls;
  call(door_component, fixed.swing_away_ratio, fixed.swing_away_flag, fixed.swing_away_mode);
}

void BoundFunctions::door_set_open_ratio(std::uint64_t lock_object, float target_ratio,
                                         std::uint32_t force_flag) const {
  const auto call = callable<signatures::DoorSetOpenRatio>(addresses_.door_set_open_ratio);
  // The ratio goes through unchanged, with no clamping, so limiting its range is the caller's
  // task.
  call(lock_object, target_ratio, force_flag, build_->door_calls.open_ratio_mode);
}

float BoundFunctions::door_comp_get_open_ratio(std::uint64_t door_component) const {
  const auto call = callable<signatures::DoorCompGetOpenRatio>(addresses_.door_comp_get_open_ratio);
  return call(door_component);
}

std::uint64_t BoundFunctions::get_model_info_by_id(std::uint32_t model_id) const {
  const auto call = callable<signatures::GetModelInfoById>(addresses_.get_model_info_by_id);
  return call(model_id);
}

}  // namespace ravelhatch::game
