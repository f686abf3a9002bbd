#pragma once

// What the door policy remembers between scans, keyed by the door entity's address in game
// memory: the opening attempts per door, and when each kind of event last passed its gate. The
// gates serve once-per-door and every-so-often log lines as well as the spacing of attempts.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "vocab/time.hpp"

namespace ravelhatch::doors {

enum class DoorEvent : std::uint8_t {
  missing_component = 1,
  missing_lock = 2,
  not_hinged = 3,
  door_found = 4,
  already_open = 5,
  open_attempt = 6,
};

struct DoorRecord {
  // Attempts since the door was first handled or last seen fully open.
  std::uint32_t attempts = 0;
};

// `door_records`: attempts per door. Unbounded; an entry goes when its door is seen fully open.
class DoorRecords {
 public:
  // 0 for a door without an entry; creates nothing.
  [[nodiscard]] std::uint32_t attempts(std::uint64_t entity) const;
  void store_attempts(std::uint64_t entity, std::uint32_t attempts);
  void remove(std::uint64_t entity);
  [[nodiscard]] std::size_t size() const { return records_.size(); }

 private:
  std::unordered_map<std::uint64_t, DoorRecord> records_;
};

// `door_events`: when each (door, event) last passed its gate, on the plug-in's clock. The table is
// emptied whenever a gate finds it holding more than 512 entries, so it never holds more than 513.
class DoorEvents {
 public:
  static constexpr std::size_t most_entries_kept = 512;

  // True the first time for the pair, false afterwards.
  [[nodiscard]] bool gate_once(std::uint64_t entity, DoorEvent event, vocab::Seconds now);
  // True when the pair never passed or at least `interval` went by since it last did. A pass
  // records `now`; a refusal records nothing.
  [[nodiscard]] bool gate_every(std::uint64_t entity, DoorEvent event, vocab::Seconds interval,
                                vocab::Seconds now);
  [[nodiscard]] std::size_t size() const { return passed_at_.size(); }

 private:
  struct Key {
    std::uint64_t entity;
    DoorEvent event;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };

  void forget_all_when_over_limit();

  std::unordered_map<Key, vocab::Seconds, KeyHash> passed_at_;
};

}  // namespace ravelhatch::doors
