#include "living_world.hpp"

#include <cmath>
#include <map>
#include <stdexcept>
#include <variant>

namespace ravelhatch::sim {
namespace {

using game::GameFunctions;
using standin::CellPosition;
using standin::GameCall;
using standin::GateValues;

// The entities lie in scattered pool slots among free ones, as in a game that has been running:
// from the world's first slot on, the world's slot spacing apart, the world's entities spread
// evenly among its passers-by.
// Model ids of the world's model hashes, one for each hash, from this one on.
constexpr std::uint32_t first_model_id = 40;
// Door component ids of the entities without a door component: ids that name none.
constexpr std::uint32_t first_missing_component_id = 0x7700;
// The entities that fill a pool far away: where they stand, and their model, on no list.
constexpr float far_away = 2000.0f;
// One below first_model_id, so it cannot clash with the ids handed out upwards from there.
constexpr std::uint32_t far_model_id = 39;
constexpr std::uint64_t far_model_hash = 0xfa12'0000'0000'0001;

CellPosition cell_position(Point point) { return CellPosition::at(point.x, point.y, 0.0f); }

float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::uint32_t slot_at(const World& world, std::size_t place) {
  return world.first_slot + static_cast<std::uint32_t>(place) * world.slot_spacing;
}

standin::GameOptions game_options(const World& world) {
  const std::size_t all = world.entities.size() + world.passers_by.size();
  // The last place has the highest slot, so checking it covers them all. The crowded world has 14
  // + 240 = 254 places 3 slots apart, which puts the last one 759 slots after the first. The test
  // for more than 0 keeps all - 1 from wrapping.
  if (all > 0 && slot_at(world, all - 1) >= world.pool_slots) {
    throw std::runtime_error("the world's entities do not fit in its object pool");
  }
  standin::GameOptions options;
  options.pool = {world.pool_slots, world.pool_elem, 1};
  // The gate and the focus start as the world has them at time 0, because follow_world sets them
  // only from the first advance on.
  options.gate = world_ready(world, 0) ? GateValues{} : GateValues::loading();
  options.focus = cell_position(focus_position(world, 0));
  return options;
}

// For each of the world's entities, its place among all entities and passers-by in slot order.
std::vector<std::size_t> entity_places(const World& world) {
  const std::size_t entities = world.entities.size();
  const std::size_t all = entities + world.passers_by.size();
  std::vector<std::size_t> places;
  // Since all is at least entities, the places strictly increase and no two entities share one.
  // With 14 entities among 254 they are 0, 18, 36 and so on up to 235. Without entities the loop
  // does not run, so nothing is divided by zero.
  for (std::size_t i = 0; i < entities; ++i) places.push_back(i * all / entities);
  return places;
}

// A missing argument, or one of another type, reads as T{}, which is 0 for numbers. That is why
// take_in checks that an address is not 0 before comparing: an entity without a door would
// otherwise match such a call.
template <typename T>
T argument(const GameCall& call, std::size_t index) {
  if (index >= call.arguments.size()) return T{};
  const T* value = std::get_if<T>(&call.arguments[index]);
  return value == nullptr ? T{} : *value;
}

}  // namespace

// Compares with the first sample rather than the last, so a door that moved and came back counts
// as changed. Without samples the answer is false.
bool EntityRecord::ratio_ever_changed() const {
  for (const RatioSample& sample : ratios) {
    if (sample.ratio != first_ratio()) return true;
  }
  return false;
}

// The world is held by reference and the records point at its entities, so it has to outlive this
// object and the records taken from it.
LivingWorld::LivingWorld(const World& world, float full_open)
    : world_(world), full_open_(full_open), game_(game_options(world)) {
  if (world.time_date_stamp.has_value()) game_.image().set_time_date_stamp(*world.time_date_stamp);
  focus_ = focus_position(world, 0);
  loading_ = !world_ready(world, 0);

  std::map<std::uint64_t, std::uint32_t> model_ids;
  const std::vector<std::size_t> places = entity_places(world);
  for (std::size_t i = 0; i < world.entities.size(); ++i) {
    const WorldEntity& entity = world.entities[i];
    const auto index = static_cast<std::uint32_t>(i);
    // The size is read before the insertion, so the first hash gets 40 and each new one the next
    // id, while a repeated hash keeps its own. In the house the hall doors get 40, the cupboard 41
    // and the corridor doors 42.
    const auto model = model_ids.try_emplace(
        entity.model_hash, first_model_id + static_cast<std::uint32_t>(model_ids.size()));
    standin::EntitySpec spec;
    spec.position = cell_position(entity.position);
    spec.model_id = model.first->second;
    spec.direct_hash = entity.model_hash;
    spec.model_hash = entity.model_hash;
    spec.door = entity.door;
    // The index makes the id differ for each entity, so a lookup of a missing component can still
    // be traced to the one it was made for.
    if (!entity.door.has_value()) spec.door_component_id = first_missing_component_id + index;

    Tracked tracked;
    tracked.slot = slot_at(world, places[i]);
    game_.place_entity(tracked.slot, spec);
    tracked.record.entity = &entity;
    tracked.record.closest_distance = distance(focus_, entity.position);
    if (entity.door.has_value()) {
      tracked.door_component_id = game_.door_component_id(tracked.slot);
      tracked.component = game_.door_component_address(tracked.slot);
      tracked.lock = game_.lock_object_address(tracked.slot);
      tracked.latest_ratio = game_.open_ratio(tracked.slot);
      // This first sample is what lets sample call ratios.back() on a door without checking for an
      // empty trace.
      tracked.record.ratios.push_back({0.0, tracked.latest_ratio});
    } else {
      tracked.door_component_id = spec.door_component_id;
    }
    tracked_.push_back(std::move(tracked));
  }

  std::size_t place = 0;
  std::size_t next_entity = 0;
  for (const PasserBy& passer_by : world.passers_by) {
    // Steps over the places that entities hold; a loop, because several may be adjacent. places is
    // in ascending order, so one cursor is enough. In the crowded world place 0 is an entity's,
    // and the first passer-by gets place 1.
    while (next_entity < places.size() && places[next_entity] == place) {
      ++next_entity;
      ++place;
    }
    const auto model = model_ids.try_emplace(
        passer_by.model_hash, first_model_id + static_cast<std::uint32_t>(model_ids.size()));
    standin::EntitySpec spec;
    spec.position = cell_position(passer_by_position(passer_by, 0));
    spec.model_id = model.first->second;
    spec.direct_hash = passer_by.model_hash;
    spec.model_hash = passer_by.model_hash;
    passer_by_slots_.push_back(slot_at(world, place));
    game_.place_entity(passer_by_slots_.back(), spec);
    ++place;
  }
  // Has to come last: the slots still free are known only once the entities and passers-by are
  // placed.
  if (world.far_entities_fill_the_pool) fill_the_pool_far_away();
}

void LivingWorld::fill_the_pool_far_away() {
  std::vector<bool> taken(world_.pool_slots, false);
  for (const Tracked& tracked : tracked_) taken[tracked.slot] = true;
  for (const std::uint32_t slot : passer_by_slots_) taken[slot] = true;
  standin::EntitySpec far;
  far.position = cell_position(Point{far_away, far_away});
  far.model_id = far_model_id;
  far.direct_hash = far_model_hash;
  far.model_hash = far_model_hash;
  for (std::uint32_t slot = 0; slot < world_.pool_slots; ++slot) {
    if (!taken[slot]) game_.place_entity(slot, far);
  }
}

void LivingWorld::advance(double step) {
  // Runs before the clock moves, so that calls carry the time of the frame whose tick made them:
  // with steps of 0.1, calls made after the frame at 1.0 are booked at 1.0. It also has to run
  // before the guard below, since it locks the same mutex, which is not recursive.
  take_in_calls();
  std::lock_guard guard(mutex_);
  game_seconds_ += step;
  follow_world();
  walk_passers_by();
  game_.advance(step);
  for (Tracked& tracked : tracked_) sample(tracked);
}

void LivingWorld::finish() { take_in_calls(); }

// calls_seen_ is the number of calls already booked, so each is taken in once. It is read and
// updated outside the mutex, so advance and finish must not overlap.
void LivingWorld::take_in_calls() {
  const std::vector<GameCall> calls = game_.calls_since(calls_seen_);
  calls_seen_ += calls.size();
  std::lock_guard guard(mutex_);
  for (const GameCall& call : calls) take_in(call);
}

// Expects the mutex to be held. A call is matched by component id, by component address or by lock
// address, depending on which of them the function takes.
void LivingWorld::take_in(const GameCall& call) {
  const double now = game_seconds_;
  for (Tracked& tracked : tracked_) {
    EntityRecord& record = tracked.record;
    if (call.function == &GameFunctions::get_door_comp) {
      if (argument<std::uint32_t>(call, 0) == tracked.door_component_id &&
          !record.first_seen_at.has_value()) {
        record.first_seen_at = now;
      }
    } else if (call.function == &GameFunctions::door_set_flag_layer) {
      if (tracked.lock != 0 && argument<std::uint64_t>(call, 0) == tracked.lock) {
        record.changed_by_call = true;
      }
    } else if (call.function == &GameFunctions::door_comp_swing_away) {
      if (tracked.component != 0 && argument<std::uint64_t>(call, 0) == tracked.component) {
        record.changed_by_call = true;
      }
    } else if (call.function == &GameFunctions::door_set_open_ratio) {
      if (tracked.lock != 0 && argument<std::uint64_t>(call, 0) == tracked.lock) {
        record.changed_by_call = true;
        // Counts as an attempt whether or not the door then moves; what became of the ratio is
        // left to sample.
        record.attempts.push_back(
            {now, argument<float>(call, 1), argument<std::uint32_t>(call, 2)});
      }
    }
  }
}

void LivingWorld::follow_world() {
  focus_ = focus_position(world_, game_seconds_);
  game_.place_focus(cell_position(focus_));
  const bool loading = !world_ready(world_, game_seconds_);
  // The gate is written only when the loading state flips, whereas the focus is placed anew each
  // frame.
  if (loading != loading_) {
    loading_ = loading;
    game_.set_gate_values(loading ? GateValues::loading() : GateValues{});
  }
}

void LivingWorld::walk_passers_by() {
  for (std::size_t i = 0; i < passer_by_slots_.size(); ++i) {
    game_.move_entity(passer_by_slots_[i],
                      cell_position(passer_by_position(world_.passers_by[i], game_seconds_)));
  }
}

void LivingWorld::sample(Tracked& tracked) {
  EntityRecord& record = tracked.record;
  const double now = game_seconds_;
  record.closest_distance =
      std::min(record.closest_distance, distance(focus_, record.entity->position));
  if (!record.entity->door.has_value()) return;
  const float ratio = game_.open_ratio(tracked.slot);
  if (ratio != tracked.latest_ratio) {
    // The trace skips frames without change, so the end of a standstill is added before the first
    // moved sample. A door shut until 5.0 that reads 0.1 at 5.1 gives (0, 0), (5.0, 0), (5.1,
    // 0.1); without the middle point it would seem to have crept open from 0.
    if (record.ratios.back().at_seconds < tracked.latest_at) {
      record.ratios.push_back({tracked.latest_at, tracked.latest_ratio});
    }
    record.ratios.push_back({now, ratio});
    // Notes the first crossing from below, in either swing direction. A door that is open from the
    // start gets no time here unless it closes and opens again.
    if (std::fabs(ratio) >= full_open_ && std::fabs(tracked.latest_ratio) < full_open_ &&
        !record.fully_open_at.has_value()) {
      record.fully_open_at = now;
    }
  }
  tracked.latest_at = now;
  tracked.latest_ratio = ratio;
}

RunRecord LivingWorld::record() const {
  std::lock_guard guard(mutex_);
  RunRecord run;
  run.game_seconds = game_seconds_;
  run.focus = focus_;
  run.loading = loading_;
  for (const Tracked& tracked : tracked_) {
    // The closing sample goes into a copy, so asking for a record in mid-run leaves the stored
    // trace as it was.
    EntityRecord record = tracked.record;
    // The trace runs on to the latest frame.
    if (!record.ratios.empty() && record.ratios.back().at_seconds < tracked.latest_at) {
      record.ratios.push_back({tracked.latest_at, tracked.latest_ratio});
    }
    run.entities.push_back(std::move(record));
  }
  return run;
}

double LivingWorld::game_seconds() const {
  std::lock_guard guard(mutex_);
  return game_seconds_;
}

}  // namespace ravelhatch::sim
