#pragma once

// The object pool walk: one scan reads the focus object's position and the game's object pool,
// walks the pool's live slots in chunks, and hands each entity within the radius whose model is
// configured, and whose slot is live now, to the door policy. In probe mode it also logs each new
// model met within the radius. A scan is bounded in time (one slice) and in doors handled; a pass
// over the pool that a scan cuts short, for either reason, is resumed by the next scan where it
// stopped, so that every door in range gets its turn. The walk never writes game memory.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "doors/door_policy.hpp"
#include "platform/platform.hpp"
#include "vocab/time.hpp"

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

// A slice: the time one call of the plug-in may spend on the scan, counted from the call's start,
// so that the fixed reads of a call (the world gate, the focus object, the pool descriptor, the
// flag words) count against it. The work of a pass is cut into slices so that no game frame
// carries more than about a millisecond of it, while the pass still ends within a few frames:
// under Wine 8 every guarded read is a round trip to the wineserver and a whole pass would cost
// many milliseconds in one frame. A slice is 1 ms, or, when the gate, the focus object and the
// descriptor alone take more than half of that, twice what they took, and at most 3 ms: the walk
// gets as long as they took, up to that bound. On a busy machine a round trip under Wine 8 costs
// 100 us and more, and then those seven reads fill a millisecond by themselves: with a 1 ms slice
// every call would pay them for one slot's progress, and a pass over a crowded place would run on
// at every frame for seconds.
inline constexpr std::chrono::microseconds slice_duration{1000};
inline constexpr std::chrono::microseconds longest_slice_duration{3000};

// The one place where a call of the scan decides whether it may start another unit of work: a
// piece of the flag words, a chunk read, or a slot within the radius. Until the call has done
// one unit (taken a piece of the flag words, examined a slot within the radius, or got through a
// chunk) the slice stops nothing, so that however slow the reads, every call moves the pass on;
// from then on it stops the call once the slice is spent, or once the clock reads before the
// call's start (a clock that went back measures no time, and the call ends as if the slice were
// spent). So no call runs longer than the slice plus one chunk read and one slot's work, or its
// fixed reads plus those.
// A shutdown that has begun (`stop`) stops the call at its next test, work done or not.
class Slice {
 public:
  Slice(const platform::MonotonicClock& clock, vocab::MonotonicTime started, StopRequest stop = {})
      : clock_(clock), started_(started), stop_(stop) {}
  // The gate, the focus object and the descriptor are read: the slice's length follows from
  // what they took.
  void fixed_reads_done();
  // A unit of work has been done.
  void worked() { worked_ = true; }
  // Whether the call may begin another unit. The clock is read only once a unit is done.
  [[nodiscard]] bool may_go_on() const;
  // What the call's game calls ask before they are made.
  [[nodiscard]] StopRequest stop() const { return stop_; }

 private:
  const platform::MonotonicClock& clock_;
  vocab::MonotonicTime started_;
  StopRequest stop_;
  std::chrono::nanoseconds length_{slice_duration};
  bool worked_ = false;
};

struct ScanContext {
  // The policy's view of the scan; the call's reads serve the walk's reads too.
  DoorContext doors;
  std::uint64_t image_base;
  PoolWalkState& walk;
  // The call's slice, started when the call began.
  Slice& slice;
};

// Each chunk of the pool is read with one guarded read of at most this many bytes: the cost of a
// read grows with its size (under Wine 8 about 1-4 us per KiB beyond the first 4 KiB), so a bound
// in bytes keeps any one read a small part of the walk's budget whatever the element size. The
// flag words of a pass are taken in pieces of this size too.
inline constexpr std::uint64_t chunk_bytes = 65536;
inline constexpr std::uint64_t most_chunk_slots = 256;
// Slots per chunk for elements of `elem` bytes: as many as fit the byte bound, at least 1 and at
// most 256.
[[nodiscard]] constexpr std::uint64_t chunk_slots(std::uint64_t elem) {
  const std::uint64_t fitting = elem == 0 ? most_chunk_slots : chunk_bytes / elem;
  return fitting < 1 ? 1 : (fitting > most_chunk_slots ? most_chunk_slots : fitting);
}
inline constexpr std::size_t most_probed_models = 256;

void scan_doors(const ScanContext& context);

}  // namespace ravelhatch::doors
