#pragma once

// The rules every build record keeps, checked at compile time: `static_assert(well_formed(record))`
// in each build's data file stops the compilation at the first rule the record breaks, and the
// compiler's message names the rule and the function or field that broke it. The same rules
// answer `first_broken_rule`, which a test asks about records broken on purpose.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "game/game_build.hpp"
#include "game/lowest_address.hpp"

namespace ravelhatch::game {

// The rules, in words.
namespace rules {
inline constexpr std::string_view bytes_fit_the_copy =
    "a function compares at most function_bytes_capacity leading bytes";
inline constexpr std::string_view jumps_through_the_slot =
    "a function begins with jmp qword ptr [rip + count - 6], through the slot after its bytes";
inline constexpr std::string_view on_one_page =
    "a function's bytes and the slot after them lie on one page of the image";
inline constexpr std::string_view in_the_image = "a world place lies inside the image";
inline constexpr std::string_view gate_bytes_adjacent =
    "gate_byte_4 follows gate_byte_3: the two are read with one read";
inline constexpr std::string_view in_the_smallest_element =
    "an entity field lies within the smallest element, limits.min_elem";
inline constexpr std::string_view least_below_most = "a lower limit is at most its upper limit";
inline constexpr std::string_view doors_remembered =
    "a pool holds no more slots than the plug-in remembers doors, remembered_doors_capacity";
inline constexpr std::string_view in_the_readable_bytes =
    "a door component field lies within door_component.readable_bytes";
inline constexpr std::string_view fits_the_copy =
    "an object read as one fits the room the plug-in keeps for its copy";
inline constexpr std::string_view identity_adjacent =
    "model_record.direct_hash follows the u32 model_record.model_id";
inline constexpr std::string_view before_the_mask_ends =
    "a pool descriptor field ends by the end of the mask, with which the descriptor's read ends";
inline constexpr std::string_view below_the_lowest_address =
    "an offset stays below lowest_game_address, so that no sum with it wraps into readable "
    "memory";
inline constexpr std::string_view positive = "the value is greater than 0";
}  // namespace rules

// The first rule a record breaks, and the function or field that breaks it.
struct BrokenRule {
  std::string_view rule;
  std::string_view where;

  friend constexpr bool operator==(const BrokenRule&, const BrokenRule&) = default;
};

namespace build_checks {

// Never defined, and not constexpr: a compile-time check that reaches it stops there, and the
// compiler shows the call that led to it, with the rule and the function or field in words.
void the_build_record_breaks_a_rule(std::string_view rule, std::string_view where);

class RuleCheck {
 public:
  enum class OnBroken { stop_the_compilation, keep_the_first };
  constexpr explicit RuleCheck(OnBroken on_broken) : on_broken_(on_broken) {}

  // constexpr rather than consteval, so that the check of each function can run through
  // for_each_function; only the consteval checks at the bottom of this file run it.
  constexpr void require(bool holds, std::string_view rule, std::string_view where) {
    if (holds || broken_.has_value()) return;
    if (on_broken_ == OnBroken::stop_the_compilation) the_build_record_breaks_a_rule(rule, where);
    broken_ = BrokenRule{rule, where};
  }
  [[nodiscard]] constexpr std::optional<BrokenRule> broken() const { return broken_; }

 private:
  OnBroken on_broken_;
  std::optional<BrokenRule> broken_;
};

// The displacement of an indirect jump, jmp qword ptr [rip + displacement], at the bytes' start.
constexpr bool jumps_through_the_following_slot(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 6) return false;
  const std::size_t displacement = std::size_t{bytes[2]} | std::size_t{bytes[3]} << 8 |
                                   std::size_t{bytes[4]} << 16 | std::size_t{bytes[5]} << 24;
  return bytes[0] == 0xFF && bytes[1] == 0x25 && displacement == bytes.size() - 6;
}

// One template instance per function, so that the compiler's trace names the function whose
// row breaks a rule.
template <typename Row>
constexpr void check_function(RuleCheck& check, const GameBuild& build, const Row& row) {
  const std::uint64_t count = row.expected_bytes.size();
  check.require(count <= function_bytes_capacity, rules::bytes_fit_the_copy, Row::name);
  check.require(jumps_through_the_following_slot(row.expected_bytes), rules::jumps_through_the_slot,
                Row::name);
  // The bytes and their slot share one page, so "the last byte cannot be read" means "its page
  // cannot be read".
  const bool on_one_page = row.rva % page_size + count + 8 <= page_size &&
                           row.rva + count + 8 <= build.identity.size_of_image;
  check.require(on_one_page, rules::on_one_page, Row::name);
}

consteval void check_functions(RuleCheck& check, const GameBuild& build) {
  for_each_function(build.functions, [&](const auto& row) { check_function(check, build, row); });
}

consteval void check_world(RuleCheck& check, const GameBuild& build) {
  const WorldRvas& world = build.world;
  const auto in_image = [&](std::uint64_t rva, std::uint64_t size) {
    return rva + size <= build.identity.size_of_image;
  };
  check.require(in_image(world.focus_object.offset, 8), rules::in_the_image, "world.focus_object");
  check.require(in_image(world.object_pool.offset, 8), rules::in_the_image, "world.object_pool");
  check.require(in_image(world.gate.gate_word, 4), rules::in_the_image, "world.gate.gate_word");
  check.require(in_image(world.gate.gate_byte_1, 1), rules::in_the_image, "world.gate.gate_byte_1");
  check.require(in_image(world.gate.gate_byte_2, 1), rules::in_the_image, "world.gate.gate_byte_2");
  check.require(world.gate.gate_byte_4 == world.gate.gate_byte_3 + 1, rules::gate_bytes_adjacent,
                "world.gate.gate_byte_4");
  check.require(in_image(world.gate.gate_byte_4, 1), rules::in_the_image, "world.gate.gate_byte_4");
}

consteval void check_layouts(RuleCheck& check, const GameBuild& build) {
  const PlausibilityLimits& limits = build.limits;
  check.require(limits.min_elem <= limits.max_elem, rules::least_below_most, "limits.min_elem");
  check.require(limits.min_count <= limits.max_count, rules::least_below_most, "limits.min_count");
  check.require(limits.max_count <= remembered_doors_capacity, rules::doors_remembered,
                "limits.max_count");
  // Every field an entity is read for lies within the smallest element the pool may have.
  const EntityLayout& entity = build.entity;
  check.require(entity.first_word.offset + 8 <= limits.min_elem, rules::in_the_smallest_element,
                "entity.first_word");
  check.require(entity.model_record.offset + 8 <= limits.min_elem, rules::in_the_smallest_element,
                "entity.model_record");
  check.require(entity.position + cell_position_bytes <= limits.min_elem,
                rules::in_the_smallest_element, "entity.position");
  check.require(entity.door_component_id + 4 <= limits.min_elem, rules::in_the_smallest_element,
                "entity.door_component_id");
  const DoorComponentLayout& component = build.door_component;
  check.require(component.lock_object.offset + 8 <= component.readable_bytes,
                rules::in_the_readable_bytes, "door_component.lock_object");
  check.require(component.component_type + 1 <= component.readable_bytes,
                rules::in_the_readable_bytes, "door_component.component_type");
  check.require(component.readable_bytes <= door_component_capacity, rules::fits_the_copy,
                "door_component.readable_bytes");
  check.require(build.lock_object.readable_bytes <= lock_object_capacity, rules::fits_the_copy,
                "lock_object.readable_bytes");
  check.require(build.model_record.direct_hash == build.model_record.model_id + 4,
                rules::identity_adjacent, "model_record.direct_hash");
  const PoolDescriptorLayout& pool = build.object_pool;
  check.require(pool.read_bytes() <= pool_descriptor_capacity, rules::fits_the_copy,
                "object_pool.mask");
  check.require(pool.data.offset + 8 <= pool.read_bytes(), rules::before_the_mask_ends,
                "object_pool.data");
  check.require(pool.elem + 4 <= pool.read_bytes(), rules::before_the_mask_ends,
                "object_pool.elem");
  check.require(pool.count + 4 <= pool.read_bytes(), rules::before_the_mask_ends,
                "object_pool.count");
  check.require(pool.flags.offset + 8 <= pool.read_bytes(), rules::before_the_mask_ends,
                "object_pool.flags");
}

// A field offset added to an address from the game cannot wrap around into readable memory:
// the sum lands below the lowest address any guarded read accepts.
consteval void check_offsets(RuleCheck& check, const GameBuild& build) {
  const auto below = [](std::uint64_t offset) { return offset < lowest_game_address; };
  check.require(below(build.focus_object.position), rules::below_the_lowest_address,
                "focus_object.position");
  check.require(below(build.entity.door_component_id), rules::below_the_lowest_address,
                "entity.door_component_id");
  check.require(below(build.entity.position), rules::below_the_lowest_address, "entity.position");
  check.require(below(build.model_record.model_id + model_identity_bytes),
                rules::below_the_lowest_address, "model_record.model_id");
  check.require(below(build.model_info.model_hash), rules::below_the_lowest_address,
                "model_info.model_hash");
  check.require(below(build.door_component.readable_bytes), rules::below_the_lowest_address,
                "door_component.readable_bytes");
  check.require(below(build.lock_object.readable_bytes), rules::below_the_lowest_address,
                "lock_object.readable_bytes");
}

consteval void check_values(RuleCheck& check, const GameBuild& build) {
  check.require(build.door_calls.last_flag_layer > 0, rules::positive,
                "door_calls.last_flag_layer");
  check.require(build.cell_position.cell_size > 0, rules::positive, "cell_position.cell_size");
  check.require(build.limits.coordinate_bound > 0, rules::positive, "limits.coordinate_bound");
}

consteval void check_record(RuleCheck& check, const GameBuild& build) {
  check_functions(check, build);
  check_world(check, build);
  check_layouts(check, build);
  check_offsets(check, build);
  check_values(check, build);
}

}  // namespace build_checks

// The first rule `build` breaks, in the order of the record's groups; none when it keeps them all.
[[nodiscard]] consteval std::optional<BrokenRule> first_broken_rule(const GameBuild& build) {
  build_checks::RuleCheck check(build_checks::RuleCheck::OnBroken::keep_the_first);
  build_checks::check_record(check, build);
  return check.broken();
}

// The one check every build record passes, asserted once in each build's data file: true, or
// the compilation stops at the first broken rule with the rule and the function or field named.
consteval bool well_formed(const GameBuild& build) {
  build_checks::RuleCheck check(build_checks::RuleCheck::OnBroken::stop_the_compilation);
  build_checks::check_record(check, build);
  return true;
}

}  // namespace ravelhatch::game
