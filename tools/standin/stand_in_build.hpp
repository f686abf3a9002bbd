#pragma once

// Which game build the stand-in plays, as a build record: its image's header carries the
// record's identity, the seven functions lie at the record's RVAs and begin with its leading
// bytes, and the image keeps its world values at the record's world places. The default is the
// supported build; a test may make the stand-in play another.

#include "game/game_build.hpp"

namespace ravelhatch::standin {

// The supported build, as the stand-in plays it by default: the function rows are the data sheet
// the plug-in carries, the world places the stand-in's own copy of the game's layout.
[[nodiscard]] game::GameBuild supported_stand_in_build();

// `build` with its world values at `places` (their RVAs only): a stand-in image of a build whose
// world places are written down from the game's side, apart from its record.
[[nodiscard]] game::GameBuild with_world_places(game::GameBuild build,
                                                const game::WorldRvas& places);

}  // namespace ravelhatch::standin
