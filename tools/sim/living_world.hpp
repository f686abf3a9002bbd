#pragma once

// A world brought to life in the stand-in game: each frame of game time moves the focus object
// along its path, opens and closes the loading screen, lets the doors swing, and notes what the
// plug-in's calls did to each entity.
//
// advance runs on the host's script thread, right before each tick of the plug-in; record and
// game_seconds may be called from any thread.

#include <memory>
#include <mutex>
#include <vector>

#include "run_record.hpp"
#include "standin/stand_in_game.hpp"
#include "world.hpp"

namespace ravelhatch::sim {

class LivingWorld {
 public:
  // `full_open` is the ratio from which the plug-in counts a door as fully open. Throws
  // std::runtime_error when the stand-in game cannot be made.
  LivingWorld(const World& world, float full_open);

  [[nodiscard]] std::uint64_t image_base() const { return game_.image_base(); }

  // One frame: takes in the game calls of the tick before it, then lets `step` seconds of game
  // time pass.
  void advance(double step);
  // Takes in the calls of the last tick; call it once no more ticks run.
  void finish();

  [[nodiscard]] RunRecord record() const;
  [[nodiscard]] double game_seconds() const;

 private:
  struct Tracked {
    std::uint32_t slot = 0;
    std::uint32_t door_component_id = 0;
    std::uint64_t component = 0;
    std::uint64_t lock = 0;
    // The time of the latest frame, for the sample before a change.
    double latest_at = 0;
    float latest_ratio = 0;
    EntityRecord record;
  };

  void take_in_calls();
  void take_in(const standin::GameCall& call);
  void follow_world();
  void sample(Tracked& tracked);
  void walk_passers_by();
  // Fills the pool's free slots with entities far away.
  void fill_the_pool_far_away();

  const World& world_;
  const float full_open_;
  standin::StandInGame game_;
  std::size_t calls_seen_ = 0;

  mutable std::mutex mutex_;
  double game_seconds_ = 0;
  Point focus_;
  bool loading_ = false;
  std::vector<Tracked> tracked_;
  // The pool slot of each of the world's passers-by, in their order.
  std::vector<std::uint32_t> passer_by_slots_;
};

}  // namespace ravelhatch::sim
