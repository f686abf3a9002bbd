/*
 * Keeps attempt counts and gate times in separate hash tables, so removing a door's count leaves
 * its gates as they were.
 */
#include "doors/door_records.hpp"

#include <functional>

namespace ravelhatch::doors {

std::uint32_t DoorRecords::attempts(std::uint64_t entity) const {
  const auto found = records_.find(entity);
  return found == records_.end() ? 0 : found->second.attempts;
}

void DoorRecords::store_attempts(std::uint64_t entity, std::uint32_t attempts) {
  records_[entity].attempts = attempts;
}

void DoorRecords::remove(std::uint64_t entity) { records_.erase(entity); }

std::size_t DoorEvents::KeyHash::operator()(const Key& key) const noexcept {
  // A collision between (entity, event) pairs costs one more comparison, nothing else.
  return std::hash<std::uint64_t>{}(key.entity ^ static_cast<std::uint64_t>(key.event));
}

// Clearing forgets every pair, so a once-only event can pass again and a waiting pair passes at
// once.
void DoorEvents::forget_all_when_over_limit() {
  if (passed_at_.size() > most_entries_kept) passed_at_.clear();
}

bool DoorEvents::gate_once(std::uint64_t entity, DoorEvent event, vocab::Seconds now) {
  forget_all_when_over_limit();
  // An existing entry keeps its time, and the failed insertion is what refuses the pair.
  return passed_at_.try_emplace(Key{entity, event}, now).second;
}

bool DoorEvents::gate_every(std::uint64_t entity, DoorEvent event, vocab::Seconds interval,
                            vocab::Seconds now) {
  forget_all_when_over_limit();
  const auto [entry, inserted] = passed_at_.try_emplace(Key{entity, event}, now);
  if (inserted) return true;
  // With an interval of 30 and a pass at 100, 129 is refused and 130 passes.
  if (interval > now - entry->second) return false;
  entry->second = now;
  return true;
}

}  // namespace ravelhatch::doors
