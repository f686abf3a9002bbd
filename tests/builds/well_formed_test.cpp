// The rules every build record keeps, against records with one fact wrong each: each must be
// refused for its own rule, naming the function or field that breaks it, or this file does not
// compile.

#include <array>
#include <cstdint>
#include <string_view>

#include "builds/made_up_build.hpp"
#include "game/build_rules.hpp"
#include "game/builds/known_builds.hpp"

namespace ravelhatch::testing {
namespace {

using game::GameBuild;
namespace rules = game::rules;

// Leading bytes that do not begin with the jump through the following slot.
inline constexpr auto no_jump = game::hex_bytes<"e9120000000000000000000000000000000000000000">;
// A jump whose displacement does not point just past the compared bytes.
inline constexpr auto wrong_slot = game::hex_bytes<"ff2511000000a54dca182530bb1d6d132cded6237b2e">;

// Whether the supported build changed by `change` breaks `rule` first, at `where`.
template <typename Change>
consteval bool breaks(Change change, std::string_view rule, std::string_view where) {
  return game::first_broken_rule(game::derive(game::supported_build, change)) ==
         game::BrokenRule{rule, where};
}

// Whether the made-up build changed by `change` breaks `rule` first, at `where`: the slips in a
// port of a moved fact that a rule catches (the others are caught by second_build_test.cpp).
template <typename Change>
consteval bool breaks_made_up(Change change, std::string_view rule, std::string_view where) {
  return game::first_broken_rule(game::derive(made_up_build, change)) ==
         game::BrokenRule{rule, where};
}

static_assert(game::well_formed(game::supported_build));
static_assert(game::well_formed(made_up_build));
static_assert(!game::first_broken_rule(game::supported_build).has_value());
static_assert(!game::first_broken_rule(made_up_build).has_value());

// Functions.
static_assert(breaks([](GameBuild& b) { b.functions.door_comp_swing_away.rva = 0x3AE8FF0; },
                     rules::on_one_page, "door_comp_swing_away"));
static_assert(breaks([](GameBuild& b) { b.functions.get_door_comp.rva = 0x0B06CFF0; },
                     rules::on_one_page, "get_door_comp"));
static_assert(breaks([](GameBuild& b) { b.functions.door_set_flag_layer.expected_bytes = no_jump; },
                     rules::jumps_through_the_slot, "door_set_flag_layer"));
static_assert(
    breaks([](GameBuild& b) { b.functions.object_pool_entity_lookup.expected_bytes = wrong_slot; },
           rules::jumps_through_the_slot, "object_pool_entity_lookup"));
// Places that overlap: two functions at one RVA, a function reaching into another's slot, a world
// place in a function's bytes, two world places sharing a byte.
static_assert(breaks(
    [](GameBuild& b) {
      b.functions.door_comp_get_open_ratio = {b.functions.get_model_info_by_id.rva,
                                              b.functions.get_model_info_by_id.expected_bytes};
    },
    rules::apart, "door_comp_get_open_ratio and get_model_info_by_id"));
static_assert(breaks(
    [](GameBuild& b) {
      // door_comp_swing_away's 64 bytes and slot end at 0x3AE8988.
      b.functions.door_comp_get_open_ratio.rva = 0x3AE8980;
    },
    rules::apart, "door_comp_swing_away and door_comp_get_open_ratio"));
static_assert(
    breaks([](GameBuild& b) { b.world.gate.gate_word = b.functions.get_door_comp.rva + 8; },
           rules::apart, "get_door_comp and world.gate.gate_word"));
static_assert(
    breaks([](GameBuild& b) { b.world.focus_object.offset = b.world.object_pool.offset + 4; },
           rules::apart, "world.focus_object and world.object_pool"));
static_assert(breaks([](GameBuild& b) { b.world.gate.gate_byte_2 = b.world.gate.gate_byte_3; },
                     rules::apart, "world.gate.gate_byte_2 and world.gate.gate_byte_3"));
// World places.
static_assert(breaks([](GameBuild& b) { b.world.gate.gate_byte_4 += 1; },
                     rules::gate_bytes_adjacent, "world.gate.gate_byte_4"));
static_assert(breaks([](GameBuild& b) { b.world.object_pool.offset = 0x0B06D000; },
                     rules::in_the_image, "world.object_pool"));
// Layouts.
static_assert(breaks([](GameBuild& b) { b.entity.door_component_id = 0x9E; },
                     rules::in_the_smallest_element, "entity.door_component_id"));
static_assert(breaks([](GameBuild& b) { b.door_component.component_type = 0x100; },
                     rules::in_the_readable_bytes, "door_component.component_type"));
static_assert(breaks([](GameBuild& b) { b.door_component.readable_bytes = 0x200; },
                     rules::fits_the_copy, "door_component.readable_bytes"));
static_assert(breaks([](GameBuild& b) { b.object_pool.mask = 0x20; }, rules::before_the_mask_ends,
                     "object_pool.flags"));
static_assert(breaks([](GameBuild& b) { b.object_pool.mask = 0x40; }, rules::fits_the_copy,
                     "object_pool.mask"));
static_assert(breaks([](GameBuild& b) { b.model_record.direct_hash = 0x64; },
                     rules::identity_adjacent, "model_record.direct_hash"));
static_assert(breaks([](GameBuild& b) { b.focus_object.position = game::lowest_game_address; },
                     rules::below_the_lowest_address, "focus_object.position"));
static_assert(breaks([](GameBuild& b) { b.limits.min_elem = 0x5000; }, rules::least_below_most,
                     "limits.min_elem"));
static_assert(breaks([](GameBuild& b) { b.limits.max_count = 0x8001; }, rules::doors_remembered,
                     "limits.max_count"));
static_assert(breaks([](GameBuild& b) { b.door_calls.last_flag_layer = 0; }, rules::positive,
                     "door_calls.last_flag_layer"));
// The made-up build's moved facts, one put back wrong.
static_assert(breaks_made_up(
    [](GameBuild& b) { b.identity.size_of_image = game::supported_build.identity.size_of_image; },
    rules::in_the_image, "world.focus_object"));
static_assert(breaks_made_up(
    [](GameBuild& b) { b.world.gate.gate_byte_4 = game::supported_build.world.gate.gate_byte_4; },
    rules::gate_bytes_adjacent, "world.gate.gate_byte_4"));
static_assert(breaks_made_up([](GameBuild& b) { b.model_record.model_id += 4; },
                             rules::identity_adjacent, "model_record.direct_hash"));
// The first broken rule is the one named, in the order of the record's groups.
static_assert(breaks(
    [](GameBuild& b) {
      b.limits.coordinate_bound = 0;
      b.functions.get_model_info_by_id.rva = 0x0B06CFF0;
    },
    rules::on_one_page, "get_model_info_by_id"));

}  // namespace
}  // namespace ravelhatch::testing
