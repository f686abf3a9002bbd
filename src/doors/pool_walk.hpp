#pragma once

// The object pool walk: one scan reads the focus object's position and the game's object pool,
// walks the pool's live slots in chunks, and hands each entity within the radius whose model is
// configured to the door policy. In probe mode it also logs each new model met within the
// radius. A scan is bounded in time (one slice) and in doors handled; a pass over the pool that a
// scan cuts short, for either reason, is resumed by the next scan where it stopped, so that every
// door in range gets its turn. The walk never writes game memory.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "doors/door_policy.hpp"
#include "doors/model_hashes.hpp"
#include "platform/platform.hpp"

namespace ravelhatch::doors {

// What the walk keeps between scans. Empty, zero and false to begin with; only the walk changes
// it. The two buffers keep their memory from scan to scan.
struct PoolWalkState {
  // The slot at which the next scan resumes a pass: the slot that ran out of time, or the slot
  // after the one that reached max_doors. 0 starts a new pass.
  std::uint64_t scan_cursor = 0;

  // A scan stopped the pass short of its end; the next scan goes on with it. Since every scan
  // moves the cursor on before it may stop, an unfinished pass never rests at slot 0.
  [[nodiscard]] bool pass_unfinished() const { return scan_cursor != 0; }
  // The pool's flag words as they were when the current pass began, one per slot.
  std::vector<std::uint32_t> flag_snapshot;
  // Room for one chunk of pool elements.
  std::vector<std::byte> chunk_buffer;
  // The model hashes read in the current pass.
  ModelHashes model_hashes;
  // Model hashes a probe line was logged for; at most 256.
  std::vector<std::uint64_t> probed_models;
  // The pool summary or the invalid-pool warning has been logged.
  bool pool_reported = false;
};

struct ScanContext {
  // The policy's view of the scan; its address space serves the walk's reads too.
  DoorContext doors;
  std::uint64_t image_base;
  PoolWalkState& walk;
  // Times the walk's budget: the clock with which the tick driver times scans.
  const platform::MonotonicClock& clock;
};

// Each chunk of the pool is read with one guarded read of at most this many bytes: the cost of a
// read grows with its size (under Wine about 3-4 us per KiB beyond the first 4 KiB), so a bound
// in bytes keeps any one read a small part of the walk's budget whatever the element size.
inline constexpr std::uint64_t chunk_bytes = 65536;
inline constexpr std::uint64_t most_chunk_slots = 256;
// Slots per chunk for elements of `elem` bytes: as many as fit the byte bound, at least 1 and at
// most 256.
[[nodiscard]] constexpr std::uint64_t chunk_slots(std::uint64_t elem) {
  const std::uint64_t fitting = elem == 0 ? most_chunk_slots : chunk_bytes / elem;
  return fitting < 1 ? 1 : (fitting > most_chunk_slots ? most_chunk_slots : fitting);
}
// A slice: the time one scan may walk. After this long a scan starts no new chunk and looks at
// no further slot within the radius, and the pass goes on in the next tick's scan. The work of a
// pass is cut into slices so that no game frame carries more than about a millisecond of it,
// while the pass still ends within a few frames: under Wine every guarded read is a round trip
// to the wineserver and a whole pass would cost many milliseconds in one frame. The slice stops a
// scan only once it has examined a slot within the radius, so that a scan whose first reads are
// slow still moves on.
inline constexpr std::uint64_t slice_microseconds = 1000;
inline constexpr std::size_t most_probed_models = 256;

void scan_doors(const ScanContext& context);

}  // namespace ravelhatch::doors
