#pragma once

// What the door policy remembers between scans, keyed by the door entity's address in game
// memory: the opening attempts per door, and when each kind of event last passed its gate. The
// gates serve once-per-door and every-so-often log lines as well as the spacing of attempts.
//
// An address is not a door: the game may free an entity and put another one in its memory. So
// the tables keep with each door what identifies it (its door component, and its lock object
// where one is known), and a door met behind a known address with another component is a new
// door. What they keep of a door lives while scans meet it: a door no scan has met for longer
// than the longest gate (120 s) is forgotten, so that the tables hold the doors met in the last
// two minutes, not every door met in the session.

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>

#include "game/game_build.hpp"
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
inline constexpr std::size_t door_event_kinds = 6;

// What identifies the door behind an entity's address.
struct DoorIdentity {
  // The door component id the entity holds: a new entity in the same memory may hold another
  // one even where the game puts its component at the address of the one it freed.
  std::uint32_t component_id = 0;
  // The address the game gives for that id (0 when it gives none).
  std::uint64_t component = 0;
  // The lock object the component names; 0 while none is known.
  std::uint64_t lock = 0;

  // The same door: the same component, and the same lock object where both name one.
  [[nodiscard]] bool same_door_as(const DoorIdentity& met) const {
    return component_id == met.component_id && component == met.component &&
           (lock == 0 || met.lock == 0 || lock == met.lock);
  }
};

struct DoorRecord {
  // Attempts since the door was first handled or last seen fully open.
  std::uint32_t attempts = 0;
};

// `door_records`: attempts per door. An entry goes when its door is seen fully open, and with
// the door's events (see meet_door), so it never outlives what door_events knows of its door.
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

// `door_events`: per door, which door it is, when a scan last met it, and when each kind of its
// events last passed its gate, on the plug-in's clock. One entry per door, so the bound counts
// doors. It holds at most most_doors_kept doors: no build's object pool may hold more (a rule of
// every build record), so that however many doors are in range, every one keeps its entry from
// pass to pass.
// A full table makes room by dropping the door met longest ago; it is never emptied.
class DoorEvents {
 public:
  static constexpr std::size_t most_doors_kept = game::remembered_doors_capacity;
  // A door that no scan has met for longer than this is forgotten: the longest gate.
  static constexpr vocab::Seconds kept_unmet_for{120.0};

  DoorEvents() = default;
  // The index points into the table's own list: a copy would point into the original's.
  DoorEvents(const DoorEvents&) = delete;
  DoorEvents& operator=(const DoorEvents&) = delete;
  DoorEvents(DoorEvents&&) noexcept = default;
  DoorEvents& operator=(DoorEvents&&) noexcept = default;
  ~DoorEvents() = default;

  // What meeting a door changed.
  struct Meeting {
    // The table knew no door behind the address: none, another door (another component), or
    // one not met for longer than kept_unmet_for. Its events start afresh.
    bool new_door = false;
    // The door dropped to make room for this one.
    std::optional<std::uint64_t> dropped;
  };
  // A scan meets the door `door` behind `entity` now: it becomes the door met last.
  [[nodiscard]] Meeting meet(std::uint64_t entity, const DoorIdentity& door, vocab::Seconds now);
  // Drops the door met longest ago when it was last met before `cutoff`: its address.
  [[nodiscard]] std::optional<std::uint64_t> forget_oldest_met_before(vocab::Seconds cutoff);

  // True the first time for the pair, false afterwards.
  [[nodiscard]] bool gate_once(std::uint64_t entity, DoorEvent event, vocab::Seconds now);
  // True when the pair never passed or at least `interval` went by since it last did. A pass
  // records `now`; a refusal records nothing.
  [[nodiscard]] bool gate_every(std::uint64_t entity, DoorEvent event, vocab::Seconds interval,
                                vocab::Seconds now);
  // Doors held.
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

 private:
  struct Door {
    std::uint64_t entity;
    DoorIdentity identity;
    vocab::Seconds met_at;
    // Bit n: event n + 1 has passed its gate, last at passed_at[n].
    std::uint8_t passed = 0;
    std::array<vocab::Seconds, door_event_kinds> passed_at{};
  };
  using MetOrder = std::list<Door>;

  // A gate asks about a door met before; one not met yet is met now, as a door of unknown
  // identity.
  Door& door_of(std::uint64_t entity, vocab::Seconds now);
  // Takes in a door met now; the door met longest ago goes when the table is full.
  Meeting take_in(std::uint64_t entity, const DoorIdentity& door, vocab::Seconds now);

  // Met longest ago first; splicing keeps the entries where they are in memory.
  MetOrder met_order_;
  std::unordered_map<std::uint64_t, MetOrder::iterator> entries_;
};

// A door forgotten for not being met costs this many drops at most per meeting, so no one call
// pays for a crowd that left together; the next meetings drop the rest.
inline constexpr int most_doors_forgotten_per_meeting = 16;

// The policy's meeting with the door behind `entity`, before any of its gates: doors not met for
// longer than kept_unmet_for are forgotten, and a new door (another door behind the address, or
// one forgotten) starts with no attempts and no events. What door_events drops, door_records
// drops too.
void meet_door(DoorRecords& records, DoorEvents& events, std::uint64_t entity,
               const DoorIdentity& door, vocab::Seconds now);

}  // namespace ravelhatch::doors
