#pragma once

// The scan rig for in-process tests of the pool walk and the door policy, with a memory reader
// that records what is read and can be told to refuse chosen addresses.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.hpp"
#include "doors/door_policy.hpp"
#include "doors/pool_walk.hpp"
#include "doors/scan_call.hpp"
#include "doors/scan_state.hpp"
#include "game/block_reader.hpp"
#include "game/guarded_read.hpp"
#include "standin/game_layout.hpp"
#include "standin/manual_clock.hpp"
#include "standin/scan_rig.hpp"
#include "standin/stand_in_game.hpp"
#include "support/captured_log.hpp"
#include "support/door_calls.hpp"
#include "support/hex_text.hpp"
#include "support/logged_lines.hpp"

namespace ravelhatch::testing {

inline constexpr std::uint64_t door_model = config::builtin_model_hashes[0];
inline constexpr std::uint64_t other_door_model = config::builtin_model_hashes[1];
inline constexpr std::uint64_t unlisted_model = 0x5eed'0000'0000'0001;

// The own process's memory, with every request recorded; requests that touch a refused range
// fail as a whole.
class RecordingReader final : public game::MemoryReader {
 public:
  struct Request {
    std::uint64_t address;
    std::size_t count;
    friend bool operator==(const Request&, const Request&) = default;
  };

  [[nodiscard]] bool copy(std::uint64_t address, void* destination, std::size_t count,
                          std::size_t& copied) const override {
    if (recording_) requests_.push_back({address, count});
    if (charged_clock_ != nullptr && count >= charged_from_bytes_) {
      charged_clock_->advance(charge_);
    }
    for (const auto& [first, end] : refused_) {
      if (address < end && first < address + count) return false;
    }
    return game::process_reader().copy(address, destination, count, copied);
  }

  void refuse(std::uint64_t address, std::uint64_t length = 1) {
    refused_.emplace_back(address, address + length);
  }
  void refuse_nothing() { refused_.clear(); }
  // From here on every request of at least `bytes` bytes moves `clock` on by `charge`, as a
  // large read under Wine 8 takes milliseconds.
  void charge_reads_of(std::size_t bytes, const standin::ManualClock& clock,
                       std::chrono::nanoseconds charge) {
    charged_from_bytes_ = bytes;
    charged_clock_ = &clock;
    charge_ = charge;
  }
  [[nodiscard]] const std::vector<Request>& requests() const { return requests_; }
  // The requests for exactly `count` bytes.
  [[nodiscard]] std::vector<Request> requests_of(std::size_t count) const {
    std::vector<Request> found;
    for (const Request& request : requests_) {
      if (request.count == count) found.push_back(request);
    }
    return found;
  }
  // The requests that touch any of the `length` bytes from `address`.
  [[nodiscard]] std::size_t requests_touching(std::uint64_t address,
                                              std::uint64_t length = 1) const {
    return static_cast<std::size_t>(
        std::count_if(requests_.begin(), requests_.end(), [&](const Request& request) {
          return request.address < address + length && address < request.address + request.count;
        }));
  }
  void forget_requests() { requests_.clear(); }
  // Requests are recorded to begin with; recording allocates memory.
  void record_requests(bool on) { recording_ = on; }

 private:
  mutable std::vector<Request> requests_;
  bool recording_ = true;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> refused_;
  const standin::ManualClock* charged_clock_ = nullptr;
  std::size_t charged_from_bytes_ = 0;
  std::chrono::nanoseconds charge_{0};
};

// An entity of model `hash` (its model id `model_id`) at world position (x, y, z), with a door.
[[nodiscard]] inline standin::EntitySpec door_entity(float x, float y = 0, float z = 0,
                                                     standin::DoorSpec door = {},
                                                     std::uint64_t hash = door_model,
                                                     std::uint32_t model_id = 1) {
  standin::EntitySpec spec;
  spec.position = standin::CellPosition::at(x, y, z);
  spec.model_id = model_id;
  spec.direct_hash = hash ^ 0xd1;
  spec.model_hash = hash;
  spec.door = door;
  return spec;
}

// What a door world reads through and logs to, made before the rig binds the game.
struct DoorWorldReads {
  CapturedLog log;
  RecordingReader memory;
};

// The scan rig over a stand-in game, reading through a recording reader, with the log captured
// from after binding.
class DoorWorld : public DoorWorldReads, public standin::ScanRig {
 public:
  explicit DoorWorld(standin::GameOptions options = {})
      : standin::ScanRig(memory, std::move(options)) {
    // What binding read and logged is no part of a test.
    log.clear();
    memory.forget_requests();
    game.clear_calls();
  }

  // handle_door for the entity in `slot`, as the walk would call it for a configured model: with
  // the door component id the entity holds, read here outside the recording reader. The policy
  // reads through a call of its own, or through `call`.
  void handle(std::uint32_t slot, float distance = 1.0f, std::uint64_t hash = door_model) {
    doors::ScanCall own = call();
    handle(slot, own, distance, hash);
  }
  void handle(std::uint32_t slot, doors::ScanCall& call, float distance = 1.0f,
              std::uint64_t hash = door_model) {
    const std::uint64_t entity = game.entity_address(slot);
    const std::uint32_t component_id =
        game::guarded_read<std::uint32_t>(
            entity + standin::game_layout::objects.entity.door_component_id, game::process_reader())
            .value();
    doors::handle_door(door_context(call),
                       doors::DoorSighting{entity, component_id, distance, hash});
  }

  [[nodiscard]] std::vector<std::string> messages() const { return log.messages(); }
  // Messages logged from here on.
  [[nodiscard]] std::vector<std::string> messages_after(std::size_t already) const {
    std::vector<std::string> all = log.messages();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(already, all.size())), all.end()};
  }
};

// The slot the next scan goes on with in the pass under way; 0 when no pass is under way.
[[nodiscard]] inline std::uint64_t resume_slot(const doors::ScanState& scan) {
  return scan.pass_under_way() ? scan.walk.pass.cursor() : 0;
}

// The door component ids that get_door_comp was asked for, in order.
[[nodiscard]] inline std::vector<std::uint32_t> door_comp_ids(
    const std::vector<standin::GameCall>& calls) {
  std::vector<std::uint32_t> ids;
  for (const standin::GameCall& call : calls) {
    if (call.function == &game::GameFunctions::get_door_comp) {
      ids.push_back(std::get<std::uint32_t>(call.arguments.at(0)));
    }
  }
  return ids;
}

[[nodiscard]] inline std::vector<standin::GameCall> calls_of(
    const std::vector<standin::GameCall>& calls, game::GameFunction function) {
  std::vector<standin::GameCall> found;
  for (const standin::GameCall& call : calls) {
    if (call.function == function) found.push_back(call);
  }
  return found;
}

}  // namespace ravelhatch::testing
