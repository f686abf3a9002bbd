#pragma once

// Block reads: within one call of the plug-in, a small guarded read is served from a copy of the
// aligned block that holds it, read once with one guarded read. Under Wine 8 every guarded read
// is a round trip to the wineserver that costs about as much as copying 25-45 KiB (under Wine 10
// about 10 KiB, natively about 20 KiB), and the objects one call reads (model records and infos,
// door components, the pool's flag words, the image's globals) lie close together, so one block
// read stands for many small ones. Measured, a pass is faster with blocks on all three.
//
// Before any read, the pages a read covers are asked of the regions, whose answers the call
// keeps: a read that meets a guard page, a page without access or memory that is not committed
// fails without being made. A guarded read may not touch such a page, since the system's copy
// disarms a guard page it meets (on Windows and Wine 10), and a thread's stack grows through its
// guard page; a stale game pointer into another thread's guard page would stop that stack from
// growing. A block is clipped to the region that holds the address, so that it never reaches
// into pages of another kind. When a block cannot be read, or a read does not fit one, the read
// is made alone, as it would be without blocks: every read of readable pages succeeds or fails
// as it would, with bytes at most one call old.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/guarded_read.hpp"
#include "game/region_query.hpp"

namespace ravelhatch::game {

inline constexpr std::uint64_t read_block_bytes = 16384;
// Reads of this size or more go straight through: copying the block would cost more than the
// round trip saves.
inline constexpr std::size_t straight_read_bytes = read_block_bytes / 2;
inline constexpr std::size_t most_read_blocks = 32;

// Room for the bytes of one call's blocks, kept from call to call so that a steady call
// allocates nothing. It holds no knowledge of what is in it: that belongs to the call.
class ReadRoom {
 public:
  ReadRoom() = default;
  ReadRoom(const ReadRoom&) = delete;
  ReadRoom& operator=(const ReadRoom&) = delete;

 private:
  friend class BlockReader;
  std::vector<std::byte> bytes_;
};

// The guarded reads of one call of the plug-in. Made at the start of the call and dropped at its
// end, it owns the blocks it has read and the regions' answers, so that nothing it learnt
// outlives the call. Without room and regions every read goes straight through, one guarded read
// each, and no region is asked (for tests that count a walk's reads alone).
class BlockReader {
 public:
  // Every read straight through `inner`.
  explicit BlockReader(const MemoryReader& inner);
  // Small reads from blocks kept in `room`, clipped to the regions `regions` tells, and no read
  // of pages the regions do not call readable.
  BlockReader(ReadRoom& room, const MemoryReader& inner, const RegionQuery& regions);
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // Copies `count` bytes at `address` into `destination`, as guarded_read_bytes does: true only
  // when every byte was copied. Addresses below the lowest game address, a count of 0 and, with
  // regions, a range that meets pages the regions do not call readable fail without a read.
  [[nodiscard]] bool read(std::uint64_t address, void* destination, std::size_t count);
  // One value at `address`; none when it cannot be read whole.
  template <GuardedValue T>
  [[nodiscard]] std::optional<T> value(std::uint64_t address) {
    std::array<std::byte, sizeof(T)> bytes;
    if (!read(address, bytes.data(), bytes.size())) return std::nullopt;
    return std::bit_cast<T>(bytes);
  }
  // The bytes at [address, address + count) may have changed: the blocks that hold any of them
  // are read again when next asked for.
  void forget(std::uint64_t address, std::size_t count);

 private:
  struct Block {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    // A block that could not be read serves nothing: the reads within it go straight through.
    bool read = false;
  };
  static constexpr std::size_t none = most_read_blocks;

  [[nodiscard]] bool read_straight(std::uint64_t address, void* destination, std::size_t count);
  // The index of the block that holds [address, end), reading it when needed; `none` when the
  // read is to go straight through.
  [[nodiscard]] std::size_t block_for(std::uint64_t address, std::uint64_t end);
  [[nodiscard]] std::size_t read_block(std::uint64_t address, std::uint64_t end);

  const MemoryReader& inner_;
  ReadRoom* room_ = nullptr;
  std::optional<RegionAnswers> regions_;
  std::array<Block, most_read_blocks> blocks_{};
  std::size_t used_ = 0;
  std::size_t next_ = 0;
};

// The reads of one call that need no blocks (binding's: a module's header, a function's bytes),
// through `inner` only where the regions say that every page of the range may be read, as a
// BlockReader's are; the regions' answers are kept while it lives.
class PageCheckedReader final : public MemoryReader {
 public:
  PageCheckedReader(const MemoryReader& inner, const RegionQuery& regions)
      : inner_(inner), regions_(regions) {}
  [[nodiscard]] bool copy(std::uint64_t address, void* destination, std::size_t count,
                          std::size_t& copied) const override;

 private:
  const MemoryReader& inner_;
  mutable RegionAnswers regions_;
};

}  // namespace ravelhatch::game
