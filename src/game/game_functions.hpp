#pragma once

// The game functions the plug-in calls or verifies. Each is declared once, as a member of
// GameFunctions that carries its name and how it is called; each build's record gives it an RVA
// and leading bytes. The order of verification, the names in the log lines and the checker's
// tables, and the addresses the plug-in calls are all taken from that one declaration.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ravelhatch::game {

// A text as a template argument: a function's name, or its leading bytes in hex.
template <std::size_t Length>
struct FixedText {
  // Implicit, so that a string literal can be the argument.
  consteval FixedText(const char (&text)[Length]) { std::copy_n(text, Length, chars); }
  [[nodiscard]] constexpr std::string_view view() const { return {chars, Length - 1}; }

  char chars[Length]{};
};

// The bytes written as two lower-case or upper-case hex digits each, in static storage for a
// row to view: `hex_bytes<"ff2522000000...">`.
template <FixedText hex>
inline constexpr auto hex_bytes = [] {
  static_assert(hex.view().size() % 2 == 0, "two hex digits per byte");
  auto digit = [](char c) -> std::uint8_t {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    throw "not a hex digit";  // stops the compilation: this runs at compile time only
  };
  std::array<std::uint8_t, hex.view().size() / 2> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] =
        static_cast<std::uint8_t>(digit(hex.chars[2 * i]) << 4 | digit(hex.chars[2 * i + 1]));
  }
  return bytes;
}();

// Where a build has a game function: its relative virtual address (RVA), with the leading bytes
// that prove it present and unchanged, the first bytes of the function exactly as they lie in
// the loaded image. The comparison covers exactly these bytes, with no wildcards.
struct GameFunctionRow {
  std::uint64_t rva = 0;
  std::span<const std::uint8_t> expected_bytes;
};

// The row of the game function called `Name` in the log lines and the checker's tables, which is
// called as `Signature`: the platform's standard x86-64 calling convention, with these arguments
// in this order.
template <FixedText Name, typename Signature>
struct FunctionRow : GameFunctionRow {
  static constexpr std::string_view name = Name.view();
  using Call = Signature*;
};

// The game functions of a build, in the order in which they are verified and listed: the six
// that the plug-in calls through BoundFunctions, which passes the build's fixed arguments
// (GameBuild::door_calls), and one it only verifies. A stand-in for the game implements them
// with the same types.
struct GameFunctions {
  // Returns the address of the door component with that id; below lowest_game_address means none.
  FunctionRow<"get_door_comp", std::uint64_t(std::uint32_t door_component_id)> get_door_comp;
  // Takes the address of an 8-byte flag value, 0 or 1.
  FunctionRow<"door_set_flag_layer",
              void(std::uint64_t lock_object, std::uint32_t layer, const std::uint64_t* flag_value,
                   std::uint32_t flag_layer_argument)>
      door_set_flag_layer;
  FunctionRow<"door_comp_swing_away",
              void(std::uint64_t door_component, float swing_away_ratio,
                   std::uint32_t swing_away_flag, std::uint32_t swing_away_mode)>
      door_comp_swing_away;
  // Takes a force flag of 0 or 1.
  FunctionRow<"door_set_open_ratio", void(std::uint64_t lock_object, float target_ratio,
                                          std::uint32_t force_flag, std::uint32_t open_ratio_mode)>
      door_set_open_ratio;
  FunctionRow<"door_comp_get_open_ratio", float(std::uint64_t door_component)>
      door_comp_get_open_ratio;
  // Returns the address of the model's info record; below lowest_game_address means none.
  FunctionRow<"get_model_info_by_id", std::uint64_t(std::uint32_t model_id)> get_model_info_by_id;
  // Returns the entity in a live pool slot. Never called: it proves the pool pointer is where the
  // game's own code reads it.
  FunctionRow<"object_pool_entity_lookup", std::uint64_t(std::uint32_t slot)>
      object_pool_entity_lookup;
};

// Calls `visit` with each row of `functions`, a GameFunctions, in the order of the members.
template <typename Functions, typename Visit>
constexpr void for_each_function(Functions& functions, Visit&& visit) {
  // One name per member: a member more or fewer stops the compilation here.
  auto& [a, b, c, d, e, f, g] = functions;
  visit(a);
  visit(b);
  visit(c);
  visit(d);
  visit(e);
  visit(f);
  visit(g);
}

namespace function_list {
template <typename Visit>
constexpr void visit_declared(Visit&& visit) {
  const GameFunctions declared{};
  for_each_function(declared, visit);
}

constexpr std::size_t count() {
  std::size_t count = 0;
  visit_declared([&count](const GameFunctionRow&) { ++count; });
  return count;
}

// The names of the functions, in the order of the members.
inline constexpr std::array<std::string_view, count()> names = [] {
  std::array<std::string_view, count()> in_order{};
  std::size_t next = 0;
  visit_declared([&](const auto& row) { in_order[next++] = row.name; });
  return in_order;
}();

consteval bool each_name_once() {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i]) !=
        names.begin() + static_cast<std::ptrdiff_t>(i)) {
      return false;
    }
  }
  return true;
}
static_assert(each_name_once(), "every member of GameFunctions has a name of its own");

// The place of the function called `name` among the members.
template <FixedText name>
inline constexpr std::size_t index_of =
    static_cast<std::size_t>(std::find(names.begin(), names.end(), name.view()) - names.begin());
}  // namespace function_list

// One of the game functions, the same in every build: `&GameFunctions::get_door_comp` is one.
class GameFunction {
 public:
  // No function: the value of a record that names none yet.
  constexpr GameFunction() = default;
  // The function of a member. Each member has a type of its own, which holds its name, so the
  // type says which member it is.
  template <FixedText Name, typename Signature>
  constexpr GameFunction(FunctionRow<Name, Signature> GameFunctions::* /*member*/)
      : index_(function_list::index_of<Name>) {}
  // The function whose row `row` is.
  template <FixedText Name, typename Signature>
  constexpr explicit GameFunction(const FunctionRow<Name, Signature>& /*row*/)
      : index_(function_list::index_of<Name>) {}

  // Its place among the members of GameFunctions.
  [[nodiscard]] constexpr std::size_t index() const { return index_; }

  friend constexpr bool operator==(GameFunction, GameFunction) = default;

 private:
  std::size_t index_ = function_list::names.size();
};

// Every game function, in the order of the members.
inline constexpr std::array<GameFunction, function_list::names.size()> game_functions = [] {
  std::array<GameFunction, function_list::names.size()> functions{};
  std::size_t next = 0;
  function_list::visit_declared([&](const auto& row) { functions[next++] = GameFunction(row); });
  return functions;
}();

// The name the log lines and the checker give `function`; empty for no function.
[[nodiscard]] constexpr std::string_view name_of(GameFunction function) {
  return function.index() < function_list::names.size() ? function_list::names[function.index()]
                                                        : std::string_view{};
}

// The rows of `functions`, in the order of the members.
[[nodiscard]] constexpr std::array<const GameFunctionRow*, game_functions.size()> rows_of(
    const GameFunctions& functions) {
  std::array<const GameFunctionRow*, game_functions.size()> rows{};
  std::size_t next = 0;
  for_each_function(functions, [&](const GameFunctionRow& row) { rows[next++] = &row; });
  return rows;
}

}  // namespace ravelhatch::game
