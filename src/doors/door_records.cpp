/*
 * Keeps two tables under one key, the entity address: attempt counts, and for each door its
 * identity, last meeting and passed gates. The second table pairs a list in meeting order with a
 * map from address to list node, so both must change together. meet_door runs ahead of the gates
 * and carries each removal it causes in the events over to the attempt counts.
 */
#include "doors/door_records.hpp"

namespace ravelhatch::doors {

namespace {

// Events count from 1, so door_found (4) gives 1 << 3 = 8; a value of 0 would make the shift
// invalid.
std::uint8_t bit_of(DoorEvent event) {
  return static_cast<std::uint8_t>(1U << (static_cast<unsigned>(event) - 1));
}

std::size_t index_of(DoorEvent event) { return static_cast<std::size_t>(event) - 1; }

}  // namespace

std::uint32_t DoorRecords::attempts(std::uint64_t entity) const {
  const auto found = records_.find(entity);
  return found == records_.end() ? 0 : found->second.attempts;
}

void DoorRecords::store_attempts(std::uint64_t entity, std::uint32_t attempts) {
  records_[entity].attempts = attempts;
}

void DoorRecords::remove(std::uint64_t entity) { records_.erase(entity); }

// The caller must have found no entry for the entity: emplace would leave an existing one pointing
// at its old node.
DoorEvents::Meeting DoorEvents::take_in(std::uint64_t entity, const DoorIdentity& door,
                                        vocab::Seconds now) {
  Meeting meeting{.new_door = true, .dropped = std::nullopt};
  if (entries_.size() >= most_doors_kept) {
    // The oldest entry's node is reused for the new door: a full table allocates nothing.
    const MetOrder::iterator oldest = met_order_.begin();
    meeting.dropped = oldest->entity;
    // Must come before the node is overwritten, as the key is read from it.
    entries_.erase(oldest->entity);
    *oldest = Door{.entity = entity, .identity = door, .met_at = now};
    met_order_.splice(met_order_.end(), met_order_, oldest);
  } else {
    met_order_.push_back(Door{.entity = entity, .identity = door, .met_at = now});
  }
  entries_.emplace(entity, std::prev(met_order_.end()));
  return meeting;
}

DoorEvents::Meeting DoorEvents::meet(std::uint64_t entity, const DoorIdentity& door,
                                     vocab::Seconds now) {
  const auto found = entries_.find(entity);
  if (found == entries_.end()) return take_in(entity, door, now);
  const MetOrder::iterator entry = found->second;
  met_order_.splice(met_order_.end(), met_order_, entry);
  Meeting meeting;
  // The gap is strict: a door met at 10 s is still the same at 130 s, but new at 131 s.
  if (!entry->identity.same_door_as(door) || now - entry->met_at > kept_unmet_for) {
    meeting.new_door = true;
    *entry = Door{.entity = entity, .identity = door, .met_at = now};
    return meeting;
  }
  // A lock object named for the first time becomes part of what identifies the door.
  if (entry->identity.lock == 0) entry->identity.lock = door.lock;
  entry->met_at = now;
  return meeting;
}

std::optional<std::uint64_t> DoorEvents::forget_oldest_met_before(vocab::Seconds cutoff) {
  // The front has the earliest meeting, so if it is recent enough, no other door needs a look.
  if (met_order_.empty() || !(met_order_.front().met_at < cutoff)) return std::nullopt;
  const std::uint64_t entity = met_order_.front().entity;
  entries_.erase(entity);
  met_order_.pop_front();
  return entity;
}

DoorEvents::Door& DoorEvents::door_of(std::uint64_t entity, vocab::Seconds now) {
  const auto found = entries_.find(entity);
  // Asking a gate is no meeting: met_at and the order stay as they are.
  if (found != entries_.end()) return *found->second;
  (void)take_in(entity, DoorIdentity{}, now);
  return met_order_.back();
}

bool DoorEvents::gate_once(std::uint64_t entity, DoorEvent event, vocab::Seconds now) {
  Door& door = door_of(entity, now);
  if ((door.passed & bit_of(event)) != 0) return false;
  door.passed |= bit_of(event);
  door.passed_at[index_of(event)] = now;
  return true;
}

bool DoorEvents::gate_every(std::uint64_t entity, DoorEvent event, vocab::Seconds interval,
                            vocab::Seconds now) {
  Door& door = door_of(entity, now);
  vocab::Seconds& passed_at = door.passed_at[index_of(event)];
  // The bit is tested first because passed_at starts at zero, which would pass for a real time.
  // With an interval of 30 s and a pass at 100 s, 129 s is refused and 130 s passes.
  if ((door.passed & bit_of(event)) != 0 && interval > now - passed_at) return false;
  door.passed |= bit_of(event);
  passed_at = now;
  return true;
}

void meet_door(DoorRecords& records, DoorEvents& events, std::uint64_t entity,
               const DoorIdentity& door, vocab::Seconds now) {
  const vocab::Seconds cutoff = now - DoorEvents::kept_unmet_for;
  for (int n = 0; n < most_doors_forgotten_per_meeting; ++n) {
    const std::optional<std::uint64_t> forgotten = events.forget_oldest_met_before(cutoff);
    if (!forgotten) break;
    records.remove(*forgotten);
  }
  const DoorEvents::Meeting meeting = events.meet(entity, door, now);
  if (meeting.dropped) records.remove(*meeting.dropped);
  // Without this, a new door at a reused address would inherit the former door's attempts.
  if (meeting.new_door) records.remove(entity);
}

}  // namespace ravelhatch::doors
