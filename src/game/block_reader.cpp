#include "game/block_reader.hpp"

#include <algorithm>
#include <cstring>

namespace ravelhatch::game {

BlockReader::BlockReader(ReadBlocks& blocks, const MemoryReader& inner, const RegionQuery& regions)
    : blocks_(blocks), inner_(inner), regions_(regions) {
  blocks_.blocks_.clear();
  blocks_.next_ = 0;
}

bool BlockReader::copy(std::uint64_t address, void* destination, std::size_t count,
                       std::size_t& copied) const {
  const std::size_t index = block_for(address, count);
  if (index == blocks_.blocks_.size()) return inner_.copy(address, destination, count, copied);
  const ReadBlocks::Block& block = blocks_.blocks_[index];
  std::memcpy(destination,
              blocks_.bytes_.data() + index * read_block_bytes + (address - block.first), count);
  copied = count;
  return true;
}

void BlockReader::forget(std::uint64_t address, std::size_t count) const {
  for (ReadBlocks::Block& block : blocks_.blocks_) {
    if (block.first < address + count && address < block.end) block = {};
  }
}

std::size_t BlockReader::block_for(std::uint64_t address, std::size_t count) const {
  std::vector<ReadBlocks::Block>& blocks = blocks_.blocks_;
  const std::uint64_t end = address + count;
  if (count >= straight_read_bytes || end < address) return blocks.size();
  auto held = std::find_if(blocks.begin(), blocks.end(), [address](const ReadBlocks::Block& b) {
    return b.first <= address && address < b.end;
  });
  std::size_t index = static_cast<std::size_t>(held - blocks.begin());
  if (held == blocks.end()) index = read_block(address);
  if (index == blocks.size()) return index;
  const ReadBlocks::Block& block = blocks[index];
  // A read that runs past the block's end goes straight through, as does one in a block that
  // could not be read.
  return block.read && end <= block.end ? index : blocks.size();
}

std::size_t BlockReader::read_block(std::uint64_t address) const {
  std::vector<ReadBlocks::Block>& blocks = blocks_.blocks_;
  const std::optional<platform::MemoryRegion> region = regions_.region_at(address);
  if (!region || region->base > address || address - region->base >= region->size) {
    return blocks.size();
  }
  const std::uint64_t aligned = address & ~(read_block_bytes - 1);
  ReadBlocks::Block block{
      std::max({aligned, region->base, lowest_game_address}),
      std::min(aligned + read_block_bytes, region->base + region->size),
      false,
  };
  if (blocks_.bytes_.empty()) {
    blocks_.bytes_.resize(most_read_blocks * read_block_bytes);
    blocks.reserve(most_read_blocks);
  }
  std::size_t index = blocks_.next_;
  blocks_.next_ = (blocks_.next_ + 1) % most_read_blocks;
  if (index >= blocks.size()) {
    index = blocks.size();
    blocks.push_back(block);
  }
  if (region->committed && region->readable) {
    std::size_t copied = 0;
    const auto size = static_cast<std::size_t>(block.end - block.first);
    block.read =
        inner_.copy(block.first, blocks_.bytes_.data() + index * read_block_bytes, size, copied) &&
        copied == size;
  }
  blocks[index] = block;
  return index;
}

}  // namespace ravelhatch::game
