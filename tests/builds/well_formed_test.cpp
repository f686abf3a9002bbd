// The one check every build record passes, against records with one fact wrong each: a record
// that well_formed accepts although it is broken fails the compilation of this file.

#include <array>
#include <cstdint>

#include "builds/made_up_build.hpp"
#include "game/builds/known_builds.hpp"

namespace ravelhatch::testing {
namespace {

using game::GameBuild;

// Leading bytes that do not begin with the jump through the following slot.
inline constexpr auto no_jump =
    game::bytes_from_hex("e9120000000000000000000000000000000000000000");
// A jump whose displacement does not point just past the compared bytes.
inline constexpr auto wrong_slot =
    game::bytes_from_hex("ff2511000000a54dca182530bb1d6d132cded6237b2e");

static_assert(game::well_formed(game::supported_build));
static_assert(game::well_formed(made_up_build));

// Function rows.
static_assert(!game::well_formed(game::derive(
                  game::supported_build, [](GameBuild& b) { b.functions[2].rva = 0x3AE8FF0; })),
              "a row whose bytes and slot cross into the next page");
static_assert(!game::well_formed(game::derive(
                  game::supported_build, [](GameBuild& b) { b.functions[0].rva = 0x0B06CFF0; })),
              "a row beyond the end of the image");
static_assert(!game::well_formed(game::derive(game::supported_build, [](GameBuild& b) {
  b.functions[1].expected_bytes = no_jump;
})));
static_assert(!game::well_formed(game::derive(game::supported_build, [](GameBuild& b) {
  b.functions[1].expected_bytes = wrong_slot;
})));
static_assert(!game::well_formed(game::derive(game::supported_build,
                                              [](GameBuild& b) {
                                                b.functions[3].name = "door_set_ratio";
                                              })),
              "rows out of the order of GameFunction");
// World places.
static_assert(!game::well_formed(game::derive(game::supported_build,
                                              [](GameBuild& b) { b.world.gate.gate_byte_4 += 1; })),
              "the last two gate bytes are read with one read");
static_assert(!game::well_formed(game::derive(game::supported_build, [](GameBuild& b) {
  b.world.object_pool.offset = 0x0B06D000;
})));
// Layouts.
static_assert(!game::well_formed(game::derive(
                  game::supported_build, [](GameBuild& b) { b.entity.door_component_id = 0x9E; })),
              "an entity field beyond the smallest element");
static_assert(!game::well_formed(game::derive(game::supported_build,
                                              [](GameBuild& b) {
                                                b.door_component.component_type = 0x100;
                                              })),
              "a component field beyond the usable bytes");
static_assert(!game::well_formed(game::derive(game::supported_build,
                                              [](GameBuild& b) {
                                                b.door_component.readable_bytes = 0x200;
                                              })),
              "a component larger than the room kept for its copy");
static_assert(!game::well_formed(game::derive(game::supported_build,
                                              [](GameBuild& b) { b.object_pool.mask = 0x20; })),
              "a descriptor field after the mask, with which the read ends");
static_assert(!game::well_formed(game::derive(
                  game::supported_build, [](GameBuild& b) { b.model_record.direct_hash = 0x64; })),
              "model id and direct hash must be adjacent");
static_assert(!game::well_formed(game::derive(game::supported_build,
                                              [](GameBuild& b) {
                                                b.focus_object.position = game::lowest_game_address;
                                              })),
              "an offset that could carry a bad address past the lowest game address");
static_assert(!game::well_formed(game::derive(game::supported_build,
                                              [](GameBuild& b) { b.limits.min_elem = 0x5000; })));
static_assert(!game::well_formed(game::derive(game::supported_build, [](GameBuild& b) {
  b.door_calls.last_flag_layer = 0;
})));

}  // namespace
}  // namespace ravelhatch::testing
