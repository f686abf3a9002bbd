#include "game/block_reader.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ravelhatch::game {

BlockReader::BlockReader(const MemoryReader& inner) : inner_(inner) {}

BlockReader::BlockReader(ReadRoom& room, const MemoryReader& inner, const RegionQuery& regions)
    : inner_(inner), room_(&room), regions_(std::in_place, regions) {}

bool BlockReader::read(std::uint64_t address, void* destination, std::size_t count) {
  // Before any arithmetic on the address.
  if (address < lowest_game_address || count == 0) return false;
  const std::uint64_t end = address + count;
  if (end < address) return false;
  // Before any read: the pages must be readable without being changed by the read.
  if (regions_ && !regions_->readable(address, count)) return false;
  const std::size_t index = block_for(address, end);
  if (index == none) return read_straight(address, destination, count);
  const Block& block = blocks_[index];
  std::memcpy(destination,
              room_->bytes_.data() + index * read_block_bytes + (address - block.first), count);
  return true;
}

void BlockReader::forget(std::uint64_t address, std::size_t count) {
  const std::uint64_t end = address + count;
  for (std::size_t n = 0; n < used_; ++n) {
    Block& block = blocks_[n];
    if (block.first < end && address < block.end) block = {};
  }
}

bool BlockReader::read_straight(std::uint64_t address, void* destination, std::size_t count) {
  return guarded_read_bytes(address, destination, count, inner_);
}

std::size_t BlockReader::block_for(std::uint64_t address, std::uint64_t end) {
  if (room_ == nullptr || end - address >= straight_read_bytes) return none;
  for (std::size_t n = 0; n < used_; ++n) {
    const Block& block = blocks_[n];
    if (block.first <= address && address < block.end) {
      // A read that runs past the block's end goes straight through, as does one in a block
      // that could not be read.
      return block.read && end <= block.end ? n : none;
    }
  }
  return read_block(address, end);
}

std::size_t BlockReader::read_block(std::uint64_t address, std::uint64_t end) {
  const std::uint64_t aligned = address & ~(read_block_bytes - 1);
  // A read that would run past its aligned block costs one read alone, not a block and then one
  // read alone.
  if (end > aligned + read_block_bytes) return none;
  // Kept when the read's pages were found readable.
  const std::optional<platform::MemoryRegion> region = regions_->holding(address);
  if (!region) return none;
  const Block block{
      std::max({aligned, region->base, lowest_game_address}),
      std::min(aligned + read_block_bytes, region->base + region->size),
      false,
  };
  if (end > block.end) return none;
  if (room_->bytes_.empty()) room_->bytes_.resize(most_read_blocks * read_block_bytes);
  const std::size_t index = next_;
  next_ = (next_ + 1) % most_read_blocks;
  used_ = std::max(used_, index + 1);
  blocks_[index] = block;
  blocks_[index].read = read_straight(block.first, room_->bytes_.data() + index * read_block_bytes,
                                      static_cast<std::size_t>(block.end - block.first));
  return blocks_[index].read ? index : none;
}

bool PageCheckedReader::copy(std::uint64_t address, void* destination, std::size_t count,
                             std::size_t& copied) const {
  if (!regions_.readable(address, count)) return false;
  return inner_.copy(address, destination, count, copied);
}

}  // namespace ravelhatch::game
