/*
 * Holds, as one constant record, the facts that tie the plug-in to a single game image.
 * matching_build compares the identity with a module's PE header and returns a pointer to the
 * record that fits; BoundFunctions takes its RVAs and fixed door arguments from such a record. As
 * an inline constexpr variable it is one object for the whole program with static lifetime, so
 * pointers to it stay valid.
 */
#pragma once

// The supported build of the game: TimeDateStamp 0x6AF783D4, SizeOfImage 184995840. After a game
// patch, a new build is a file of its own that derives the new build's record from this one with
// the facts that changed, plus its entry in known_builds.hpp.

#include "game/build_rules.hpp"
#include "game/game_build.hpp"

namespace ravelhatch::game::builds {

// Several values here depend on each other and have to change together. A function's displacement
// is its byte count minus 6: get_door_comp has 40 bytes, so bytes 2 to 5 hold 0x22, which is 34.
// The last entity field, door_component_id, ends at 0x9C + 4 = 0xA0, exactly min_elem, so moving
// it up means raising that limit too. Likewise direct_hash is model_id + 4 = 0x60, and the pool's
// flags end at 0x28 + 8 = 0x30, where the mask begins.
inline constexpr GameBuild build_6af783d4{
    .identity = {.time_date_stamp = 0x6AF783D4, .size_of_image = 0x0B06D000},
    .functions =
        {
            .get_door_comp =
                {0x4FBBE70,
                 hex_bytes<"ff25220000006c0b4e9997147b19955ba68cf499149e933b5fdf6e339460fb96"
                           "23a56123fe567d82">},
            .door_set_flag_layer =
                {0x1360120,
                 hex_bytes<"ff253a000000c2d50fd002a542cd871373cd88cb7e2051ef0d5743c5cd5ab3d5"
                           "97ed3555fdcc31c179f48745722da33abc05e496bcf1b66118d062d0de0cc245">},
            .door_comp_swing_away =
                {0x3AE8940,
                 hex_bytes<"ff253a0000008eb61239ed9310a63433c9fd6fa86704403ab0276fa22ad290f1"
                           "f809b20d392165c72e53e6d1754dc62bf8a7b3d636e3fb53d4be2da38341ea6e">},
            .door_set_open_ratio =
                {0x5E8200,
                 hex_bytes<"ff2536000000f039711e5482fb3d7bb58be236b0dd1c233e431ceda09acb5f09"
                           "50e0f1807afedfd81a377c9dc0b1412c657efc0546c7539de1390aae">},
            .door_comp_get_open_ratio =
                {0x3AE9520,
                 hex_bytes<"ff2538000000c241895be33754ef43b5cbc56d0fa3b968116b5f76b24bec11ed"
                           "13a76740fe06af754a22b8ad9e8854abfeb8b7a2a6db741ddc90e671d2e4">},
            .get_model_info_by_id =
                {0x4E929D0,
                 hex_bytes<"ff2542000000911e1c77b39b85907e1b0d4c5a9d87381dfea6610d3cb81fd935"
                           "9eb5433e0e7a08b548a3baa153ae3204578a743fbc84669e704944d08ac5cb2c"
                           "44d83a482d52e0f5">},
            .object_pool_entity_lookup =
                {0x54AA3E0,
                 hex_bytes<"ff255200000028c510b551d90e29eb313a4b7cf5a744f89d171429da18874bf6"
                           "793019de973d1467668bd2fa500b77a30f28d899e22946ac43c90a65d1d20f90"
                           "6989468fe3cc909033c78e3f382783103edbeed88a7873ab">},
        },
    .world =
        {
            .focus_object = {0xAB56E38, PointerKind::may_be_empty},
            // The same global that the game's own object_pool_entity_lookup reads.
            .object_pool = {0xABBE2E8, PointerKind::may_be_empty},
            .gate = {.gate_word = 0x7453ED0,
                     .gate_byte_1 = 0x92E0460,
                     .gate_byte_2 = 0x7446278,
                     .gate_byte_3 = 0xABBE2E0,
                     .gate_byte_4 = 0xABBE2E1},
            .ready = {0, 1, 0, 0, 0},
        },
    .focus_object = {.position = 0x70},
    .object_pool = {.data = {0x00, PointerKind::always_set},
                    .elem = 0x08,
                    .count = 0x0C,
                    .flags = {0x28, PointerKind::always_set},
                    .mask = 0x30},
    .entity = {.first_word = {0x00, PointerKind::may_be_empty},
               .model_record = {0x20, PointerKind::always_set},
               .position = 0x70,
               .door_component_id = 0x9C},
    .model_record = {.model_id = 0x5C, .direct_hash = 0x60},
    .model_info = {.model_hash = 0x60},
    .door_component = {.lock_object = {0x40, PointerKind::may_be_empty},
                       .component_type = 0x7E,
                       .hinged_type = 3,
                       .readable_bytes = 0x100},
    .lock_object = {.readable_bytes = 0x110},
    .cell_position = {.cell_size = 32.0f},
    .limits = {.min_elem = 0xA0,
               .max_elem = 0x4000,
               .min_count = 0x40,
               .max_count = 0x8000,
               .coordinate_bound = 1'000'000.0f},
    .door_calls = {.last_flag_layer = 11,
                   .flag_layer_argument = 0,
                   .swing_away_ratio = 1.0f,
                   .swing_away_flag = 1,
                   .swing_away_mode = 7,
                   .open_ratio_mode = 7},
};

// Runs the rules in record order: functions, world places, overlaps, layouts, offsets, values.
// They test the record against itself and the plug-in's capacities, so an RVA that is wrong for
// the game but lies in range and apart from the others still passes.
static_assert(well_formed(build_6af783d4));
// Ties the hexadecimal size to the decimal one quoted at the top: 0x0B06D000 is 11 * 16777216 +
// 446464 = 184995840. Changing the size means changing both.
static_assert(build_6af783d4.identity.size_of_image == 184995840);

}  // namespace ravelhatch::game::builds
