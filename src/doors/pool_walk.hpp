#pragma once

// The object pool walk: one scan reads the focus object's position and the game's object pool,
// walks the pool's live slots in chunks, and hands each entity within the radius whose model is
// configured, and whose slot is live now, to the door policy. In probe mode it also logs each new
// model met within the radius. A scan is bounded in time (one slice) and in doors handled; a pass
// over the pool that a scan cuts short, for either reason, is resumed by the next scan where it
// stopped, so that every door in range gets its turn. The walk never writes game memory.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "doors/door_policy.hpp"
#include "doors/slice.hpp"

namespace ravelhatch::doors {

// The fields of the game's pool descriptor that the walk uses.
struct PoolDescriptor {
  std::uint64_t data = 0;
  std::uint32_t elem = 0;
  std::uint32_t count = 0;
  std::uint64_t flags = 0;
  std::uint32_t mask = 0;
  friend bool operator==(const PoolDescriptor&, const PoolDescriptor&) = default;
};

// One pass over the object pool, which may take many scans: the descriptor it began with, the
// flag words as they were when it began (taken over its first scans when they are many), and
// the slot the next scan goes on with. A scan that reads another descriptor begins a new pass.
class PoolPass {
 public:
  // The pass is under way: the next scan goes on with it.
  [[nodiscard]] bool under_way() const { return under_way_; }
  // Ends the pass; the next scan that may start a pass begins a new one.
  void end() { under_way_ = false; }

  // A new pass over `pool`, from slot 0, with none of its flag words taken yet. The snapshot
  // keeps its memory from pass to pass.
  void begin(const PoolDescriptor& pool);
  [[nodiscard]] bool over(const PoolDescriptor& pool) const { return under_way_ && pool_ == pool; }

  [[nodiscard]] const PoolDescriptor& pool() const { return pool_; }
  // The slot the next scan goes on with.
  [[nodiscard]] std::uint64_t cursor() const { return cursor_; }
  void go_on_at(std::uint64_t slot) { cursor_ = slot; }

  // The flag words taken so far; the walk of the slots begins once all are.
  [[nodiscard]] std::uint64_t flags_taken() const { return flags_taken_; }
  [[nodiscard]] bool snapshot_complete() const { return flags_taken_ == pool_.count; }
  [[nodiscard]] std::vector<std::uint32_t>& snapshot() { return flag_snapshot_; }
  [[nodiscard]] const std::vector<std::uint32_t>& snapshot() const { return flag_snapshot_; }
  void took_flags(std::uint64_t words) { flags_taken_ += words; }

  // The slot was live when the pass began.
  [[nodiscard]] bool was_live(std::uint64_t slot) const {
    return (flag_snapshot_[slot] & pool_.mask) == pool_.mask;
  }

 private:
  bool under_way_ = false;
  PoolDescriptor pool_{};
  std::uint64_t cursor_ = 0;
  std::uint64_t flags_taken_ = 0;
  std::vector<std::uint32_t> flag_snapshot_;
};

// What the walk keeps between scans. Empty, zero and false to begin with; only the walk changes
// it, and the tick driver ends the pass when the world gives out. The buffers keep their memory
// from scan to scan.
struct PoolWalkState {
  PoolPass pass;
  // Room for one chunk of pool elements.
  std::vector<std::byte> chunk_buffer;
  // Model hashes a probe line was logged for; at most 256.
  std::vector<std::uint64_t> probed_models;
  // The pool summary or the invalid-pool warning has been logged.
  bool pool_reported = false;
};

// Each chunk of the pool is read with one guarded read of at most this many bytes: the cost of a
// read grows with its size (bench/README.md), so a bound in bytes keeps any one read a small part
// of the slice whatever the element size. The flag words of a pass are taken in pieces of it too.
inline constexpr std::uint64_t chunk_bytes = 65536;
inline constexpr std::uint64_t most_chunk_slots = 256;
// Slots per chunk for elements of `elem` bytes: as many as fit the byte bound, at least 1 and at
// most 256.
[[nodiscard]] constexpr std::uint64_t chunk_slots(std::uint64_t elem) {
  const std::uint64_t fitting = elem == 0 ? most_chunk_slots : chunk_bytes / elem;
  return fitting < 1 ? 1 : (fitting > most_chunk_slots ? most_chunk_slots : fitting);
}
inline constexpr std::size_t most_probed_models = 256;

// One scan of the pool within `slice`, through the call's reads and with the policy's view of the
// call in `doors`; `walk` keeps the pass between calls.
void scan_doors(const DoorContext& doors, PoolWalkState& walk, Slice& slice);

}  // namespace ravelhatch::doors
