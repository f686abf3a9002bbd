// Block reads over a test's memory and regions: which requests reach the memory beneath, that
// every read succeeds or fails as it would without blocks, and that no answer of the region
// query is taken on trust.

#include "game/block_reader.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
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

std::optional<std::uint32_t> read_u32(BlockReader& reader, std::uint64_t address) {
  return reader.value<std::uint32_t>(address);
}

// A region whose pages allow nothing: a guard page or a page without access (committed), or
// reserved address space.
platform::MemoryRegion unreadable(std::uint64_t base, std::uint64_t size, bool committed) {
  return {base, base, size, committed, false, false, false};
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

  FakeMemory memory;
  FakeRegions regions;
  ReadRoom room;
};

TEST_F(BlockReads, SmallReadsInOneBlockCostOneReadOfTheBlock) {
  BlockReader reader(room, memory, regions);
  EXPECT_EQ(read_u32(reader, block_start + 0x10), 0x13121110u);
  EXPECT_EQ(read_u32(reader, block_start + 0x3FFC), 0xFFFEFDFCu);
  EXPECT_EQ(reader.value<std::uint8_t>(block_start + 0x2000), 0x00);
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{block_start, read_block_bytes}}));
}

// A read that would run past its aligned block costs one read alone, not a block and then one
// read alone; large reads go straight through too.
TEST_F(BlockReads, LargeReadsAndReadsAcrossABlockEndAreOneReadEach) {
  BlockReader reader(room, memory, regions);
  std::vector<std::byte> large(straight_read_bytes);
  EXPECT_TRUE(reader.read(block_start + 8, large.data(), large.size()));
  EXPECT_EQ(read_u32(reader, block_start + 0x3FFE), 0x0100FFFEu);
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{block_start + 8, straight_read_bytes},
                                                     {block_start + 0x3FFE, 4}}));
  // Within a block that is held, the same.
  ASSERT_TRUE(read_u32(reader, block_start + 0x10));
  memory.forget_requests();
  EXPECT_EQ(read_u32(reader, block_start + 0x3FFE), 0x0100FFFEu);
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{block_start + 0x3FFE, 4}}));
}

// Without room the reader makes every read alone.
TEST_F(BlockReads, AReaderWithoutRoomReadsEachReadAlone) {
  BlockReader reader(memory);
  EXPECT_EQ(read_u32(reader, block_start + 0x10), 0x13121110u);
  EXPECT_EQ(read_u32(reader, block_start + 0x20), 0x23222120u);
  EXPECT_EQ(memory.requests(),
            (std::vector<Request>{{block_start + 0x10, 4}, {block_start + 0x20, 4}}));
  EXPECT_TRUE(regions.queries().empty());
}

// Addresses below the lowest game address, and ranges that wrap, are refused before any
// arithmetic on them and before any request or region query.
TEST_F(BlockReads, AddressesBelowTheLowestGameAddressAndWrappingRangesAreRefusedAtOnce) {
  BlockReader reader(room, memory, regions);
  std::vector<std::byte> bytes(0x20000);
  EXPECT_FALSE(reader.read(0, bytes.data(), 4));
  EXPECT_FALSE(reader.read(lowest_game_address - 1, bytes.data(), 4));
  EXPECT_FALSE(reader.read(0x8000, bytes.data(), bytes.size()));
  EXPECT_FALSE(reader.read(std::numeric_limits<std::uint64_t>::max() - 3, bytes.data(), 8));
  EXPECT_FALSE(reader.read(block_start, bytes.data(), 0));
  EXPECT_TRUE(memory.requests().empty());
  EXPECT_TRUE(regions.queries().empty());
}

// A block reaches no further than the region that holds the address.
TEST(BlockReadsRegions, ABlockIsClippedToTheRegionThatHoldsTheAddress) {
  FakeMemory memory;
  FakeRegions regions;
  memory.zeros(block_start + 0x1000, 0x1000);
  memory.make_unreadable(block_start + 0x800);
  memory.make_unreadable(block_start + 0x2000);
  regions.add(readable(block_start + 0x1000, 0x1000));
  ReadRoom room;
  BlockReader reader(room, memory, regions);
  EXPECT_EQ(reader.value<std::uint64_t>(block_start + 0x1FF8), 0u);
  EXPECT_EQ(reader.value<std::uint64_t>(block_start + 0x1000), 0u);
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{block_start + 0x1000, 0x1000}}));
  // A read that runs past the region's end into free space is no read at all.
  memory.forget_requests();
  EXPECT_EQ(reader.value<std::uint64_t>(block_start + 0x1FFC), std::nullopt);
  EXPECT_TRUE(memory.requests().empty());
}

// A read that runs from one readable region into the next is one read alone: no block holds it.
TEST(BlockReadsRegions, AReadAcrossTwoReadableRegionsIsOneReadAlone) {
  FakeMemory memory;
  FakeRegions regions;
  memory.zeros(block_start, 0x2000);
  regions.add(readable(block_start, 0x1000));
  regions.add(readable(block_start + 0x1000, 0x1000));
  ReadRoom room;
  BlockReader reader(room, memory, regions);
  EXPECT_EQ(reader.value<std::uint64_t>(block_start + 0xFFC), 0u);
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{block_start + 0xFFC, 8}}));
}

// However large the region, a block is one aligned block of 16 KiB at most.
TEST(BlockReadsRegions, NoBlockIsLargerThanItsAlignedBlock) {
  FakeMemory memory;
  FakeRegions regions;
  memory.zeros(block_start - 0x100000, 0x300000);
  regions.add(readable(block_start - 0x100000, 0x300000));
  ReadRoom room;
  BlockReader reader(room, memory, regions);
  EXPECT_EQ(reader.value<std::uint64_t>(block_start + 0x4010), 0u);
  EXPECT_EQ(memory.requests(),
            (std::vector<Request>{{block_start + read_block_bytes, read_block_bytes}}));
}

// A block that cannot be read leaves each read to itself: what can be read alone still is, and
// the block is not tried again within the call.
TEST_F(BlockReads, AFailedBlockLeavesEachReadToItself) {
  memory.make_unreadable(block_start + 0x100);
  BlockReader reader(room, memory, regions);
  EXPECT_EQ(read_u32(reader, block_start + 0x10), 0x13121110u);
  EXPECT_EQ(read_u32(reader, block_start + 0xFE), std::nullopt);
  EXPECT_EQ(read_u32(reader, block_start + 0x20), 0x23222120u);
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{block_start, read_block_bytes},
                                                     {block_start + 0x10, 4},
                                                     {block_start + 0xFE, 4},
                                                     {block_start + 0x20, 4}}));
}

struct UntrustedRegionCase {
  const char* what;
  std::optional<platform::MemoryRegion> region;
};
void PrintTo(const UntrustedRegionCase& c, std::ostream* out) { *out << c.what; }

class BlockReadsUntrustedRegion : public ::testing::TestWithParam<UntrustedRegionCase> {};

// Where the region is not known to be readable, or its answer cannot be right, nothing is read:
// the read fails as one of unreadable memory.
TEST_P(BlockReadsUntrustedRegion, FailsWithoutARead) {
  FakeMemory memory;
  memory.zeros(block_start, 0x100);
  FakeRegions regions;
  if (GetParam().region) regions.answer(block_start + 0x10, *GetParam().region);
  ReadRoom room;
  BlockReader reader(room, memory, regions);
  EXPECT_EQ(reader.value<std::uint32_t>(block_start + 0x10), std::nullopt);
  EXPECT_TRUE(memory.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockReadsUntrustedRegion,
    ::testing::Values(
        UntrustedRegionCase{"free", platform::MemoryRegion{block_start, 0, 0x1000, false}},
        UntrustedRegionCase{"no_access",
                            platform::MemoryRegion{block_start, block_start, 0x1000, true}},
        UntrustedRegionCase{"a_region_elsewhere", readable(block_start + 0x1000, 0x1000)},
        UntrustedRegionCase{"a_region_that_ends_before_the_address", readable(block_start, 0x10)},
        UntrustedRegionCase{"an_empty_region", readable(block_start, 0)},
        UntrustedRegionCase{"a_region_that_wraps",
                            readable(block_start, std::numeric_limits<std::uint64_t>::max())},
        UntrustedRegionCase{"a_region_at_the_top_that_wraps",
                            readable(0xFFFF'FFFF'FFFF'0000, 0x20000)}),
    [](const auto& test) { return std::string(test.param.what); });

struct UnreadablePageCase {
  const char* what;
  // Where the read begins, from the start of the page that cannot be read, and how long it is.
  std::int64_t from_page;
  std::size_t count;
  bool committed;
};
void PrintTo(const UnreadablePageCase& c, std::ostream* out) { *out << c.what; }

class BlockReadsUnreadablePage : public ::testing::TestWithParam<UnreadablePageCase> {};

// A page that cannot be read, with readable pages around it whose bytes the memory beneath would
// copy all the same (as Wine 8 copies a guard page, and as the system's copy of a guard page
// disarms it): a read that meets it anywhere fails without a read, whether it would have been
// served by a block, made alone across a block's end, or made straight as a large read; a read
// beside it is read.
TEST_P(BlockReadsUnreadablePage, FailsWithoutAReadWhereverTheReadMeetsIt) {
  const UnreadablePageCase& c = GetParam();
  const std::uint64_t page = block_start + read_block_bytes;
  FakeMemory memory;
  memory.zeros(block_start, 3 * read_block_bytes);
  FakeRegions regions;
  regions.add(readable(block_start, read_block_bytes));
  regions.add(unreadable(page, 0x1000, c.committed));
  regions.add(readable(page + 0x1000, 2 * read_block_bytes - 0x1000));
  ReadRoom room;
  BlockReader reader(room, memory, regions);
  std::vector<std::byte> bytes(c.count);
  const std::uint64_t address = page + static_cast<std::uint64_t>(c.from_page);
  EXPECT_FALSE(reader.read(address, bytes.data(), bytes.size()));
  EXPECT_TRUE(memory.requests().empty());
  // Beside it, on both sides, the reads are made.
  EXPECT_TRUE(reader.read(page - c.count, bytes.data(), bytes.size()));
  EXPECT_TRUE(reader.read(page + 0x1000, bytes.data(), bytes.size()));
  EXPECT_EQ(memory.requests().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockReadsUnreadablePage,
    ::testing::Values(UnreadablePageCase{"guard_small_read_inside", 0x10, 8, true},
                      UnreadablePageCase{"guard_small_read_into_it", -4, 8, true},
                      UnreadablePageCase{"guard_small_read_out_of_it", 0xFFC, 8, true},
                      UnreadablePageCase{"guard_large_read_ending_on_it", -0x3000, 0x3800, true},
                      UnreadablePageCase{"guard_large_read_across_it", -0x1000, 0x3000, true},
                      UnreadablePageCase{"reserved_small_read_into_it", -4, 8, false},
                      UnreadablePageCase{"reserved_large_read_ending_on_it", -0x3000, 0x3800,
                                         false}),
    [](const auto& test) { return std::string(test.param.what); });

// The regions are asked once per region in a call: the answers are kept for the call, for the
// test of each read and for the block that serves it; the next call asks again.
TEST_F(BlockReads, TheRegionsAreAskedOncePerRegionAndCall) {
  for (int call = 1; call <= 2; ++call) {
    BlockReader reader(room, memory, regions);
    for (std::uint64_t at = 0x10; at < 3 * read_block_bytes; at += 0x400) {
      ASSERT_TRUE(read_u32(reader, block_start + at));
    }
    std::vector<std::byte> large(straight_read_bytes);
    ASSERT_TRUE(reader.read(block_start + 0x100, large.data(), large.size()));
    EXPECT_EQ(regions.queries().size(), static_cast<std::size_t>(call));
  }
}

// However many regions a call meets, each read is tested: with more regions than the call
// keeps, the oldest answers are asked for again.
TEST(BlockReadsRegionAnswers, MoreRegionsThanKeptAreAskedForAgain) {
  FakeMemory memory;
  FakeRegions regions;
  const std::uint64_t count = most_kept_regions + 1;
  for (std::uint64_t n = 0; n < count; ++n) {
    memory.zeros(block_start + n * 0x10000, 8);
    regions.add(readable(block_start + n * 0x10000, 0x1000));
  }
  ReadRoom room;
  BlockReader reader(room, memory, regions);
  for (std::uint64_t n = 0; n < count; ++n) {
    ASSERT_TRUE(reader.value<std::uint64_t>(block_start + n * 0x10000));
  }
  EXPECT_EQ(regions.queries().size(), count);
  ASSERT_TRUE(reader.value<std::uint64_t>(block_start + (count - 1) * 0x10000));
  EXPECT_EQ(regions.queries().size(), count);
  ASSERT_TRUE(reader.value<std::uint64_t>(block_start));
  EXPECT_EQ(regions.queries().size(), count + 1);
}

// A region that grew during the call (a heap that committed more pages): its newer answer
// replaces the kept one it overlaps, so that a block reaches as far as the region does now and
// an object across the old end is served by it.
TEST(BlockReadsRegionAnswers, ANewerAnswerReplacesTheKeptOneItOverlaps) {
  FakeMemory memory;
  memory.zeros(block_start, 0x8000);
  FakeRegions regions;
  regions.add(readable(block_start + 0x3000, 0x2000));
  ReadRoom room;
  BlockReader reader(room, memory, regions);
  ASSERT_TRUE(reader.value<std::uint64_t>(block_start + 0x3010));
  regions.add(readable(block_start + 0x3000, 0x5000));
  memory.forget_requests();
  std::vector<std::byte> object(0x20);
  ASSERT_TRUE(reader.read(block_start + 0x4FF0, object.data(), object.size()));
  ASSERT_TRUE(reader.read(block_start + 0x4FF0, object.data(), object.size()));
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{block_start + 0x4000, read_block_bytes}}));
}

// Binding's reads, which need no blocks, are tested as the block reads are.
TEST(PageCheckedReads, CopyOnlyWhereEveryPageOfTheRangeMayBeRead) {
  FakeMemory memory;
  memory.zeros(block_start, 0x3000);
  FakeRegions regions;
  regions.add(readable(block_start, 0x1000));
  regions.add(unreadable(block_start + 0x1000, 0x1000, true));
  regions.add(readable(block_start + 0x2000, 0x1000));
  const PageCheckedReader reader(memory, regions);
  std::vector<std::byte> bytes(0x1000);
  EXPECT_TRUE(guarded_read_bytes(block_start, bytes.data(), 0x1000, reader));
  EXPECT_FALSE(guarded_read_bytes(block_start + 0x800, bytes.data(), 0x1000, reader));
  EXPECT_FALSE(guarded_read_bytes(block_start + 0x1FFF, bytes.data(), 2, reader));
  EXPECT_TRUE(guarded_read_bytes(block_start + 0x2000, bytes.data(), 0x1000, reader));
  EXPECT_EQ(memory.requests(),
            (std::vector<Request>{{block_start, 0x1000}, {block_start + 0x2000, 0x1000}}));
  EXPECT_EQ(regions.queries().size(), 3u);
}

TEST_F(BlockReads, ForgottenBytesAndANewCallReadTheirBlockAgain) {
  {
    BlockReader reader(room, memory, regions);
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
  BlockReader next_call(room, memory, regions);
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
  ReadRoom room;
  BlockReader reader(room, memory, regions);
  for (std::uint64_t n = 0; n < blocks_asked; ++n) {
    ASSERT_TRUE(reader.value<std::uint8_t>(block_start + n * read_block_bytes));
  }
  ASSERT_TRUE(reader.value<std::uint8_t>(block_start + read_block_bytes));
  EXPECT_EQ(memory.requests().size(), blocks_asked);
  ASSERT_TRUE(reader.value<std::uint8_t>(block_start));
  EXPECT_EQ(memory.requests().size(), blocks_asked + 1);
}

}  // namespace
}  // namespace ravelhatch::game
