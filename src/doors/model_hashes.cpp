/*
 * Looks an address up among the filled entries and, on a miss, reads the hash and stores it in a
 * ring.
 */
#include "doors/model_hashes.hpp"

#include <algorithm>

namespace ravelhatch::doors {

std::optional<std::uint64_t> ModelHashes::hash_of(std::uint64_t info, std::uint64_t hash_offset,
                                                  game::BlockReader& reads) {
  for (std::size_t n = 0; n < used_; ++n) {
    // Matches on info alone, so one table must be given the same hash_offset throughout.
    if (entries_[n].info == info) return entries_[n].hash;
  }
  const auto hash = reads.value<std::uint64_t>(info + hash_offset);
  if (!hash) return std::nullopt;
  entries_[next_] = {info, *hash};
  next_ = (next_ + 1) % entries_.size();
  used_ = std::min(used_ + 1, entries_.size());
  return hash;
}

}  // namespace ravelhatch::doors
