#pragma once

// The rules every build record keeps, checked at compile time: `static_assert(well_formed(record))`
// in each build's data file stops the compilation at the first rule the record breaks, and the
// compiler's message names the rule and the function or field that broke it. The same rules
// answer `first_broken_rule`, which a test asks about records broken on purpose.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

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
inline constexpr std::string_view apart =
    "no byte is claimed twice: each function's bytes and the slot after them, and each world "
    "place, lie apart from every other";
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

// The world places of a record, each with its name and the bytes read from it.
struct WorldPlace {
  std::string_view name;
  std::uint64_t (*rva)(const WorldRvas& world);
  std::uint64_t size;
};

inline constexpr std::array<WorldPlace, 7> world_places{{
    {"world.focus_object", [](const WorldRvas& w) { return w.focus_object.offset; }, 8},
    {"world.object_pool", [](const WorldRvas& w) { return w.object_pool.offset; }, 8},
    {"world.gate.gate_word", [](const WorldRvas& w) { return w.gate.gate_word; }, 4},
    {"world.gate.gate_byte_1", [](const WorldRvas& w) { return w.gate.gate_byte_1; }, 1},
    {"world.gate.gate_byte_2", [](const WorldRvas& w) { return w.gate.gate_byte_2; }, 1},
    {"world.gate.gate_byte_3", [](const WorldRvas& w) { return w.gate.gate_byte_3; }, 1},
    {"world.gate.gate_byte_4", [](const WorldRvas& w) { return w.gate.gate_byte_4; }, 1},
}};

consteval void check_world(RuleCheck& check, const GameBuild& build) {
  for (const WorldPlace& place : world_places) {
    check.require(place.rva(build.world) + place.size <= build.identity.size_of_image,
                  rules::in_the_image, place.name);
  }
  const GateRvas& gate = build.world.gate;
  check.require(gate.gate_byte_4 == gate.gate_byte_3 + 1, rules::gate_bytes_adjacent,
                "world.gate.gate_byte_4");
}

// The places in the image that a record claims, in this order: each function's bytes and the
// slot after them, then each world place.
inline constexpr std::array claimed_places = [] {
  std::array<std::string_view, game_functions.size() + world_places.size()> names{};
  std::ranges::copy(function_list::names, names.begin());
  std::ranges::transform(world_places, names.begin() + game_functions.size(), &WorldPlace::name);
  return names;
}();

// The bytes [begin, end) a record claims for each of claimed_places, relative to the image base.
struct ClaimedBytes {
  std::uint64_t begin;
  std::uint64_t end;
};

consteval std::array<ClaimedBytes, claimed_places.size()> claimed_bytes(const GameBuild& build) {
  std::array<ClaimedBytes, claimed_places.size()> claimed{};
  std::size_t next = 0;
  for_each_function(build.functions, [&](const GameFunctionRow& row) {
    claimed[next++] = {row.rva, row.rva + row.expected_bytes.size() + 8};
  });
  for (const WorldPlace& place : world_places) {
    const std::uint64_t rva = place.rva(build.world);
    claimed[next++] = {rva, rva + place.size};
  }
  return claimed;
}

// A place's name as a template argument, so that the compiler's trace of the rule names both
// places that overlap; with a NUL after it, so that the trace shows it whole.
template <std::size_t Size>
struct PlaceName {
  consteval explicit PlaceName(std::string_view name) { std::ranges::copy(name, chars.begin()); }
  [[nodiscard]] constexpr std::string_view view() const { return {chars.data(), Size}; }
  std::array<char, Size + 1> chars{};
};

template <std::size_t index>
inline constexpr PlaceName<claimed_places[index].size()> place_name{claimed_places[index]};

// "door_comp_get_open_ratio and get_model_info_by_id", in static storage for BrokenRule::where.
template <PlaceName first, PlaceName second>
inline constexpr auto both_places = [] {
  constexpr std::string_view joint = " and ";
  std::array<char, first.view().size() + joint.size() + second.view().size()> text{};
  auto end = std::ranges::copy(first.view(), text.begin()).out;
  end = std::ranges::copy(joint, end).out;
  std::ranges::copy(second.view(), end);
  return text;
}();

template <PlaceName first, PlaceName second>
consteval void check_apart(RuleCheck& check, ClaimedBytes a, ClaimedBytes b) {
  constexpr std::string_view where{both_places<first, second>.data(),
                                   both_places<first, second>.size()};
  check.require(a.end <= b.begin || b.end <= a.begin, rules::apart, where);
}

// The pair of places number `pair` checks, in the order (0, 1), (0, 2), ..., (1, 2), ...
consteval std::pair<std::size_t, std::size_t> places_of_pair(std::size_t pair) {
  std::size_t first = 0;
  while (pair >= claimed_places.size() - 1 - first) pair -= claimed_places.size() - 1 - first++;
  return {first, first + 1 + pair};
}

template <std::size_t... pair>
consteval void check_pairs_apart(RuleCheck& check,
                                 const std::array<ClaimedBytes, claimed_places.size()>& claimed,
                                 std::index_sequence<pair...>) {
  (check_apart<place_name<places_of_pair(pair).first>, place_name<places_of_pair(pair).second>>(
       check, claimed[places_of_pair(pair).first], claimed[places_of_pair(pair).second]),
   ...);
}

// No two places share a byte, so no two functions share an RVA and no world value is read from a
// function's bytes. The two gate bytes read as one are adjacent, not overlapping.
consteval void check_places_apart(RuleCheck& check, const GameBuild& build) {
  constexpr std::size_t pairs = claimed_places.size() * (claimed_places.size() - 1) / 2;
  check_pairs_apart(check, claimed_bytes(build), std::make_index_sequence<pairs>{});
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
  check_places_apart(check, build);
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
