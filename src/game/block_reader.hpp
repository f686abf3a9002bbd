#pragma once

// Block reads: within one call of the plug-in, a small guarded read is served from a copy of the
// aligned block that holds it, read once with one guarded read. Under Wine every guarded read is
// a round trip to the wineserver that costs about as much as copying 25-30 KiB, and the objects
// one call reads (model records and infos, door components, the image's globals) lie close
// together, so one block read stands for many small ones.
//
// A block is clipped to the region that holds the address, so that it never reaches into pages
// of another kind. When a block cannot be read the read is made alone, as it would be without
// blocks: every read succeeds or fails as it would, with bytes at most one call old.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/guarded_read.hpp"
#include "game/region_query.hpp"

namespace ravelhatch::game {

inline constexpr std::uint64_t read_block_bytes = 16384;
// Reads of this size or more go straight through: copying the block would cost more than the
// round trip saves.
inline constexpr std::size_t straight_read_bytes = read_block_bytes / 2;
inline constexpr std::size_t most_read_blocks = 32;

// The blocks of one call. Their room is kept from call to call, so that a steady call allocates
// nothing; their contents are forgotten when a new BlockReader takes them.
class ReadBlocks {
 public:
  ReadBlocks() = default;
  ReadBlocks(const ReadBlocks&) = delete;
  ReadBlocks& operator=(const ReadBlocks&) = delete;

 private:
  friend class BlockReader;
  struct Block {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    // A block that could not be read serves nothing: the reads within it go straight through.
    bool read = false;
  };
  std::vector<Block> blocks_;
  std::vector<std::byte> bytes_;
  std::size_t next_ = 0;
};

// A memory reader for one call: it serves small reads from the blocks it reads through `inner`,
// and forgets the blocks' contents when it is made.
class BlockReader final : public MemoryReader {
 public:
  BlockReader(ReadBlocks& blocks, const MemoryReader& inner, const RegionQuery& regions);

  [[nodiscard]] bool copy(std::uint64_t address, void* destination, std::size_t count,
                          std::size_t& copied) const override;
  // The blocks that hold any of these bytes are read again when next asked for.
  void forget(std::uint64_t address, std::size_t count) const override;

 private:
  // The index of the block that holds [address, address + count), reading it when needed; the
  // block count when the read is to go straight through.
  [[nodiscard]] std::size_t block_for(std::uint64_t address, std::size_t count) const;
  [[nodiscard]] std::size_t read_block(std::uint64_t address) const;

  ReadBlocks& blocks_;
  const MemoryReader& inner_;
  const RegionQuery& regions_;
};

}  // namespace ravelhatch::game
