// Block reads over a test's memory and regions: which requests reach the memory beneath, and
// that every read succeeds or fails as it would without blocks.

#include "game/block_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "memory_fakes.hpp"

namespace ravelhatch::game {
namespace {

using fakes::FakeMemory;
using fakes::FakeRegions;
using Request = FakeMemory::Request;

constexpr std::uint64_t block_start = 0x7000'0000;

platform::MemoryRegion readable(std::uint64_t base, std::uint64_t size) {
  return {base, base, size, true, true, true, false};
}

// Three blocks of bytes whose value is their offset's low byte, in one readable region.
class BlockReads : public ::testing::Test {
 protected:
  BlockReads() {
    std::vector<std::uint8_t> bytes(3 * read_block_bytes);
    for (std::size_t n = 0; n < bytes.size(); ++n) bytes[n] = static_cast<std::uint8_t>(n);
    memory.put(block_start, bytes);
    regions.add(readable(block_start, 3 * read_block_bytes));
  }
  std::optional<std::uint32_t> read_u32(const BlockReader& reader, std::uint64_t address) {
    return guarded_read<std::uint32_t>(address, reader);
  }

  FakeMemory memory;
  FakeRegions regions;
  ReadBlocks blocks;
};

TEST_F(BlockReads, SmallReadsInOneBlockCostOneReadOfTheBlock) {
  const BlockReader reader(blocks, memory, regions);
  EXPECT_EQ(read_u32(reader, block_start + 0x10), 0x13121110u);
  EXPECT_EQ(read_u32(reader, block_start + 0x3FFC), 0xFFFEFDFCu);
  EXPECT_EQ(guarded_read<std::uint8_t>(block_start + 0x2000, reader), 0x00);
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{block_start, read_block_bytes}}));
}

TEST_F(BlockReads, LargeReadsAndReadsAcrossABlockEndGoStraightThrough) {
  const BlockReader reader(blocks, memory, regions);
  std::vector<std::byte> large(straight_read_bytes);
  EXPECT_TRUE(guarded_read_bytes(block_start + 8, large.data(), large.size(), reader));
  EXPECT_EQ(read_u32(reader, block_start + 0x3FFE), 0x0100FFFEu);
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{block_start + 8, straight_read_bytes},
                                                     {block_start, read_block_bytes},
                                                     {block_start + 0x3FFE, 4}}));
}

// A block reaches no further than the region that holds the address.
TEST(BlockReadsRegions, ABlockIsClippedToTheRegionThatHoldsTheAddress) {
  FakeMemory memory;
  FakeRegions regions;
  memory.zeros(block_start + 0x1000, 0x1000);
  memory.make_unreadable(block_start + 0x800);
  memory.make_unreadable(block_start + 0x2000);
  regions.add(readable(block_start + 0x1000, 0x1000));
  ReadBlocks blocks;
  const BlockReader reader(blocks, memory, regions);
  EXPECT_EQ(guarded_read<std::uint64_t>(block_start + 0x1FF8, reader), 0u);
  EXPECT_EQ(guarded_read<std::uint64_t>(block_start + 0x1000, reader), 0u);
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{block_start + 0x1000, 0x1000}}));
}

// A block that cannot be read leaves each read to itself: what can be read alone still is, and
// the block is not tried again within the call.
TEST_F(BlockReads, AFailedBlockLeavesEachReadToItself) {
  memory.make_unreadable(block_start + 0x100);
  const BlockReader reader(blocks, memory, regions);
  EXPECT_EQ(read_u32(reader, block_start + 0x10), 0x13121110u);
  EXPECT_EQ(read_u32(reader, block_start + 0xFE), std::nullopt);
  EXPECT_EQ(read_u32(reader, block_start + 0x20), 0x23222120u);
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{block_start, read_block_bytes},
                                                     {block_start + 0x10, 4},
                                                     {block_start + 0xFE, 4},
                                                     {block_start + 0x20, 4}}));
}

struct UnreadableRegionCase {
  const char* what;
  std::optional<platform::MemoryRegion> region;
};
void PrintTo(const UnreadableRegionCase& c, std::ostream* out) { *out << c.what; }

class BlockReadsUnreadableRegion : public ::testing::TestWithParam<UnreadableRegionCase> {};

// Where the region is not known to be readable no block is read, and the read is made alone.
TEST_P(BlockReadsUnreadableRegion, MakesTheReadAlone) {
  FakeMemory memory;
  memory.zeros(block_start, 0x100);
  FakeRegions regions;
  if (GetParam().region) regions.answer(block_start + 0x10, *GetParam().region);
  ReadBlocks blocks;
  const BlockReader reader(blocks, memory, regions);
  EXPECT_EQ(guarded_read<std::uint32_t>(block_start + 0x10, reader), 0u);
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{block_start + 0x10, 4}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockReadsUnreadableRegion,
    ::testing::Values(
        UnreadableRegionCase{"free", platform::MemoryRegion{block_start, 0, 0x1000, false}},
        UnreadableRegionCase{"no_access",
                             platform::MemoryRegion{block_start, block_start, 0x1000, true}},
        UnreadableRegionCase{"a_region_elsewhere", readable(block_start + 0x1000, 0x1000)}),
    [](const auto& test) { return std::string(test.param.what); });

TEST_F(BlockReads, ForgottenBytesAndANewCallReadTheirBlockAgain) {
  {
    const BlockReader reader(blocks, memory, regions);
    ASSERT_TRUE(read_u32(reader, block_start + 0x10));
    ASSERT_TRUE(read_u32(reader, block_start + read_block_bytes + 0x10));
    memory.put_value<std::uint32_t>(block_start + 0x10, 7);
    EXPECT_EQ(read_u32(reader, block_start + 0x10), 0x13121110u);
    // Dropping bytes of the first block leaves the second one served.
    reader.forget(block_start + 0x3FF0, 0x10);
    EXPECT_EQ(read_u32(reader, block_start + 0x10), 7u);
    EXPECT_TRUE(read_u32(reader, block_start + read_block_bytes + 0x20));
    EXPECT_EQ(memory.requests().size(), 3u);
  }
  memory.forget_requests();
  memory.put_value<std::uint32_t>(block_start + 0x10, 9);
  const BlockReader next_call(blocks, memory, regions);
  EXPECT_EQ(read_u32(next_call, block_start + 0x10), 9u);
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{block_start, read_block_bytes}}));
}

// With more blocks than room, the oldest block is read again when next asked for.
TEST(BlockReadsRoom, TheOldestBlockMakesRoomForANewOne) {
  FakeMemory memory;
  FakeRegions regions;
  const std::uint64_t blocks_asked = most_read_blocks + 1;
  memory.zeros(block_start, blocks_asked * read_block_bytes);
  regions.add(readable(block_start, blocks_asked * read_block_bytes));
  ReadBlocks blocks;
  const BlockReader reader(blocks, memory, regions);
  for (std::uint64_t n = 0; n < blocks_asked; ++n) {
    ASSERT_TRUE(guarded_read<std::uint8_t>(block_start + n * read_block_bytes, reader));
  }
  ASSERT_TRUE(guarded_read<std::uint8_t>(block_start + read_block_bytes, reader));
  EXPECT_EQ(memory.requests().size(), blocks_asked);
  ASSERT_TRUE(guarded_read<std::uint8_t>(block_start, reader));
  EXPECT_EQ(memory.requests().size(), blocks_asked + 1);
}

}  // namespace
}  // namespace ravelhatch::game
