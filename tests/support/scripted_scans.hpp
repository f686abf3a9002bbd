#pragma once

// The plug-in's own door scans, scripted through the stand-in game for the tests of the tick:
// entities of a model that no list holds stand within the radius in the slots a test gives, and
// every entity a scan examines costs it time on the test's clock, charged to the one game call
// the scan makes for it (get_model_info_by_id). By default that is 2 ms, more than the 1 ms
// slice: each call of the scan then examines one entity and stops at the next, so that a pass
// over n of them takes n calls, and the slots the calls examined tell where each one began.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <variant>
#include <vector>

#include "game/game_functions.hpp"
#include "standin/manual_clock.hpp"
#include "standin/stand_in_game.hpp"

namespace ravelhatch::testing {

class ScriptedScans {
 public:
  static constexpr std::chrono::nanoseconds default_cost = std::chrono::milliseconds(2);

  ScriptedScans(standin::StandInGame& game, const standin::ManualClock& clock)
      : game_(game), clock_(clock) {
    game_.on_call([this](game::GameFunction function) {
      if (function == &game::GameFunctions::get_model_info_by_id) examined_one();
    });
  }
  ~ScriptedScans() { game_.on_call({}); }
  ScriptedScans(const ScriptedScans&) = delete;
  ScriptedScans& operator=(const ScriptedScans&) = delete;

  // An entity `distance` units from the focus object in each of `slots`.
  void place(std::initializer_list<std::uint32_t> slots, float distance = 1.0f) {
    for (const std::uint32_t slot : slots) place_at(slot, distance);
  }
  // The same in the slots [first, end).
  void place_range(std::uint32_t first, std::uint32_t end, float distance = 1.0f) {
    for (std::uint32_t slot = first; slot < end; ++slot) place_at(slot, distance);
  }

  // What the next entities examined cost, one each, before the default cost applies again. A
  // scan over one entity takes exactly its cost.
  std::deque<std::chrono::nanoseconds> costs;

  // The slots of the placed entities that the scans examined, in order: one per call of the scan
  // while each costs more than the slice.
  [[nodiscard]] const std::vector<std::uint32_t>& examined() const { return examined_; }
  [[nodiscard]] std::size_t scans() const { return examined_.size(); }
  // What the calls examined from the `already`-th on.
  [[nodiscard]] std::vector<std::uint32_t> examined_since(std::size_t already) const {
    return {examined_.begin() + static_cast<std::ptrdiff_t>(already), examined_.end()};
  }

 private:
  // The placed entities' model ids: this plus their slot.
  static constexpr std::uint32_t first_model_id = 0x5eed0000;
  static constexpr std::uint64_t unlisted_model = 0x5eed'0000'0000'0001;

  void place_at(std::uint32_t slot, float distance) {
    standin::EntitySpec spec;
    spec.position = standin::CellPosition::at(distance, 0, 0);
    spec.model_id = first_model_id + slot;
    spec.model_hash = unlisted_model;
    spec.direct_hash = unlisted_model;
    game_.place_entity(slot, spec);
  }

  // Runs after the call is recorded: the last call recorded is this one.
  void examined_one() {
    std::chrono::nanoseconds cost = default_cost;
    if (!costs.empty()) {
      cost = costs.front();
      costs.pop_front();
    }
    clock_.advance(cost);
    const std::vector<standin::GameCall> calls = game_.calls();
    if (calls.empty()) return;
    const auto model_id = std::get<std::uint32_t>(calls.back().arguments.at(0));
    if (model_id >= first_model_id) examined_.push_back(model_id - first_model_id);
  }

  standin::StandInGame& game_;
  const standin::ManualClock& clock_;
  std::vector<std::uint32_t> examined_;
};

}  // namespace ravelhatch::testing
