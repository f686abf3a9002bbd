#include "builds/played_build.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "host/log_format.hpp"
#include "standin/stand_in_build.hpp"
#include "tick/pool_scan.hpp"

namespace ravelhatch::testing {
namespace {

constexpr std::uint64_t door_model = config::builtin_model_hashes[0];
// The layer whose flag opens the game's door, set to 1 after the layers below it.
constexpr std::uint32_t last_flag_layer = 11;

// The focus object and the door 3.9 units apart, each coordinate a value of its own.
constexpr float focus_x = 1000.5f;
constexpr float focus_y = 400.25f;
constexpr float focus_z = 30.0f;

// The world while it loads: each gate value in turn not yet at its ready value, the others ready.
const std::array<standin::GateValues, 5> loading_world{{{.gate_word = 1},
                                                        {.gate_byte_1 = 0},
                                                        {.gate_byte_2 = 1},
                                                        {.gate_byte_3 = 1},
                                                        {.gate_byte_4 = 1}}};

// Decimal values in the order the plug-in logs them, so that a failure can be matched with its
// waiting line; the entry with gate_byte_1 = 0 gives (0, 0, 0, 0, 0).
std::string gate_text(const standin::GateValues& gate) {
  return host::cat("(", host::decimal(gate.gate_word), ", ", host::decimal(gate.gate_byte_1), ", ",
                   host::decimal(gate.gate_byte_2), ", ", host::decimal(gate.gate_byte_3), ", ",
                   host::decimal(gate.gate_byte_4), ")");
}

// A fact of a build that the record and the game side both hold.
struct SharedFact {
  std::string_view name;
  std::uint64_t in_record;
  std::uint64_t in_game;
};

// Covers where data lies and the hinged type, but not the function records or door_calls: a slip
// there adds no line to the list of differences.
std::vector<SharedFact> shared_facts(const game::GameBuild& record, const GameSide& game) {
  const game::WorldRvas& world = record.world;
  const standin::ObjectLayout& objects = game.objects;
  return {
      {"world.focus_object", world.focus_object.offset, game.world.focus_object.offset},
      {"world.object_pool", world.object_pool.offset, game.world.object_pool.offset},
      {"world.gate.gate_word", world.gate.gate_word, game.world.gate.gate_word},
      {"world.gate.gate_byte_1", world.gate.gate_byte_1, game.world.gate.gate_byte_1},
      {"world.gate.gate_byte_2", world.gate.gate_byte_2, game.world.gate.gate_byte_2},
      {"world.gate.gate_byte_3", world.gate.gate_byte_3, game.world.gate.gate_byte_3},
      {"world.gate.gate_byte_4", world.gate.gate_byte_4, game.world.gate.gate_byte_4},
      {"focus_object.position", record.focus_object.position, objects.focus_object.position},
      {"object_pool.data", record.object_pool.data.offset, objects.object_pool.data},
      {"object_pool.elem", record.object_pool.elem, objects.object_pool.elem},
      {"object_pool.count", record.object_pool.count, objects.object_pool.count},
      {"object_pool.flags", record.object_pool.flags.offset, objects.object_pool.flags},
      {"object_pool.mask", record.object_pool.mask, objects.object_pool.mask},
      {"entity.first_word", record.entity.first_word.offset, objects.entity.first_word},
      {"entity.model_record", record.entity.model_record.offset, objects.entity.model_record},
      {"entity.position", record.entity.position, objects.entity.position},
      {"entity.door_component_id", record.entity.door_component_id,
       objects.entity.door_component_id},
      {"model_record.model_id", record.model_record.model_id, objects.model_record.model_id},
      {"model_record.direct_hash", record.model_record.direct_hash,
       objects.model_record.direct_hash},
      {"model_info.model_hash", record.model_info.model_hash, objects.model_info.model_hash},
      {"door_component.lock_object", record.door_component.lock_object.offset,
       objects.door_component.lock_object},
      {"door_component.component_type", record.door_component.component_type,
       objects.door_component.component_type},
      {"door_component.hinged_type", record.door_component.hinged_type, game.hinged_type},
  };
}

}  // namespace

PlayedBuild::PlayedBuild(const game::GameBuild& record, const GameSide& game)
    : record_(record), game_side_(game) {
  // With no start delay, a scan may run on the same tick that first reads the world as ready. It
  // is set before the state below takes its copy of the settings.
  settings_.start_delay_s = 0;
  state_ = std::make_unique<tick::PluginState>(settings_, clock_.now());
  // The game takes its world places and object layouts from the game side, not from the record, so
  // a wrong offset in the record is not repeated here and can show.
  game_ = std::make_unique<standin::StandInGame>(
      standin::GameOptions{.focus = standin::CellPosition::at(focus_x, focus_y, focus_z),
                           .build = standin::with_world_places(record, game.world),
                           .objects = game.objects});
  // Offsets of 3, 2.25 and 1.25 give 9 + 5.0625 + 1.5625 = 15.625 squared, about 3.95 units from
  // the focus.
  door_slot_ = game_->add_entity(standin::EntitySpec{
      .position = standin::CellPosition::at(focus_x + 3.0f, focus_y + 2.25f, focus_z + 1.25f),
      .model_id = 1,
      .direct_hash = door_model,
      .model_hash = door_model,
      .door = standin::DoorSpec{.component_type = game.hinged_type},
  });
}

void PlayedBuild::run_ticks(game::KnownBuilds builds, int intervals) {
  const tick::PoolScan scan;
  const game::TargetImageQuery ask_host = [this] {
    return host_names_the_image_ ? std::optional<host::TargetImageAnswer>({0, game_->image_base()})
                                 : std::optional<host::TargetImageAnswer>();
  };
  // The environment keeps references to ask_host and scan, so both are named locals that outlive
  // the loop.
  const tick::TickEnvironment environment{.clock = clock_,
                                          .target_image = ask_host,
                                          .scan = scan,
                                          .memory = game::process_memory(),
                                          .builds = builds};
  // The count is read only between intervals: a request in the first quarter still gets the other
  // three ticks, while a door already asked gets none. Two intervals are at most 8 ticks, or 2 s.
  for (int n = 0; n < intervals && game_->open_requests(door_slot_) == 0; ++n) {
    // In four steps of 0.25 s: a longer step counts as a long frame, on which nothing runs.
    for (int quarter = 0; quarter < 4; ++quarter) {
      // The monotonic clock moves by the same 0.25 s as the step, so that spans measured on either
      // clock agree.
      clock_.advance(std::chrono::milliseconds(250));
      tick::run_tick(*state_, vocab::Seconds(0.25), environment);
      // A failure leaves run_ticks only; the caller still goes on to read the door.
      ASSERT_FALSE(state_->switched_off);
    }
  }
}

std::string PlayedBuild::door_while_the_world_loads(game::KnownBuilds builds) {
  std::string outcome = door_outcome(builds);
  if (outcome != opened_once_ready) outcome += what_may_be_wrong();
  return outcome;
}

std::string PlayedBuild::door_outcome(game::KnownBuilds builds) {
  for (const standin::GateValues& gate : loading_world) {
    game_->set_gate_values(gate);
    run_ticks(builds, 2);
    if (game_->open_requests(door_slot_) != 0) {
      return "asked to open while the world was loading, gate values " + gate_text(gate);
    }
  }
  // A default GateValues is the ready world, from which each loading entry changes one value. A
  // request during loading has already returned above, so one counted below came after this line.
  game_->set_gate_values({});
  run_ticks(builds);
  if (game_->open_requests(door_slot_) == 0) return "never asked to open";
  if (!door_open()) return "asked to open, but not opened as the game means it";
  return std::string(opened_once_ready);
}

std::string PlayedBuild::what_may_be_wrong() const {
  std::string text;
  for (const SharedFact& fact : shared_facts(record_, game_side_)) {
    if (fact.in_record == fact.in_game) continue;
    text += host::cat("\n  ", fact.name, " is ", host::hex(fact.in_record), " in the record, ",
                      host::hex(fact.in_game), " in the game");
  }
  if (!text.empty()) text = "; where the record and the game differ:" + text;
  text += "\nthe plug-in's log:";
  for (const std::string& message : log_.messages()) text += "\n  " + message;
  return text;
}

// The ratio must be exactly 1: 0.99 does not count as open, nor does a full ratio without the last
// layer's flag.
bool PlayedBuild::door_open() const {
  return game_->open_ratio(door_slot_) == 1.0f &&
         game_->layer_flag(door_slot_, last_flag_layer) == 1;
}

// Matches a whole message, not a part of one.
bool PlayedBuild::logged(const std::string& message) const {
  const std::vector<std::string> messages = log_.messages();
  return std::find(messages.begin(), messages.end(), message) != messages.end();
}

}  // namespace ravelhatch::testing
