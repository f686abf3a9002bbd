// The search of the address space for the supported build's image.

#include "game/image_scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/build_header.hpp"
#include "memory_fakes.hpp"
#include "platform/host_os.hpp"
#include "platform/platform.hpp"
#include "support/stand_in_game.hpp"
#include "test_pages.hpp"

namespace ravelhatch::game {
namespace {

using namespace fakes;
using platform::MemoryRegion;

std::vector<std::uint8_t> supported_header() {
  std::vector<std::uint8_t> page(4096, 0);
  const std::uint16_t mz = 0x5A4D;
  const std::uint32_t e_lfanew = 0x80;
  const std::uint32_t pe = 0x00004550;
  const std::uint32_t stamp = 0x6AF783D4;
  const std::uint32_t size = 0x0B06D000;
  std::memcpy(page.data(), &mz, 2);
  std::memcpy(page.data() + 0x3C, &e_lfanew, 4);
  std::memcpy(page.data() + 0x80, &pe, 4);
  std::memcpy(page.data() + 0x88, &stamp, 4);
  std::memcpy(page.data() + 0xD0, &size, 4);
  return page;
}

// An address space of fake regions, with the supported header in some of them.
struct FakeSpace {
  void region(std::uint64_t base, std::uint64_t allocation_base, std::uint64_t size, bool committed,
              bool with_header) {
    regions.add(MemoryRegion{base, allocation_base, size, committed});
    if (with_header) memory.put(base, supported_header());
  }
  std::optional<std::uint64_t> scan() const { return scan_for_game_image(memory, regions); }

  FakeMemory memory;
  FakeRegions regions;
};

TEST(ImageScan, ChoosesTheFirstCommittedFirstRegionOfAPageOrMoreWithTheHeader) {
  FakeSpace space;
  space.region(0x100000, 0x0F0000, 0x10000, true, true);   // not the first of its allocation
  space.region(0x200000, 0x200000, 0x10000, false, true);  // reserved, not committed
  space.region(0x300000, 0x300000, 0x0FFF, true, true);    // smaller than a page
  space.region(0x400000, 0x400000, 0x10000, true, false);  // another module
  space.region(0x500000, 0x500000, 0x1000, true, true);    // the image
  space.region(0x600000, 0x600000, 0x10000, true, true);   // a second image, higher up
  EXPECT_EQ(space.scan(), 0x500000u);

  // The walk starts at 0x10000 and moves from each region to the next.
  const std::vector<std::uint64_t>& queries = space.regions.queries();
  ASSERT_FALSE(queries.empty());
  EXPECT_EQ(queries.front(), 0x10000u);
  EXPECT_TRUE(std::ranges::is_sorted(queries));
  EXPECT_EQ(queries.back(), 0x500000u);
  // Only the header of the other module was probed before the image was found.
  EXPECT_EQ(std::ranges::count(space.memory.requests(), FakeMemory::Request{0x100000, 1}), 0);
  EXPECT_EQ(std::ranges::count(space.memory.requests(), FakeMemory::Request{0x200000, 1}), 0);
  EXPECT_EQ(std::ranges::count(space.memory.requests(), FakeMemory::Request{0x300000, 1}), 0);
  EXPECT_EQ(std::ranges::count(space.memory.requests(), FakeMemory::Request{0x400000, 1}), 1);
}

TEST(ImageScan, FindsNothingWhenTheWalkEnds) {
  struct Case {
    const char* what;
    void (*arrange)(FakeSpace&);
  } cases[] = {
      {"no image at all",
       [](FakeSpace& space) { space.region(0x400000, 0x400000, 0x10000, true, false); }},
      {"the system has no answer before the image",
       [](FakeSpace& space) {
         space.regions.set_end(0x500000);
         space.region(0x600000, 0x600000, 0x10000, true, true);
       }},
      {"a region that does not move the walk forward",
       [](FakeSpace& space) {
         space.regions.answer(0x10000, MemoryRegion{0x10000, 0, 0, false});
         space.region(0x600000, 0x600000, 0x10000, true, true);
       }},
      {"a region below the address asked about",
       [](FakeSpace& space) {
         space.regions.answer(0x10000, MemoryRegion{0x8000, 0, 0x8000, false});
         space.region(0x600000, 0x600000, 0x10000, true, true);
       }},
      {"a region whose end wraps around",
       [](FakeSpace& space) {
         space.regions.answer(0x10000, MemoryRegion{0x10000, 0, ~std::uint64_t{0} - 0xFFFF, false});
       }},
      {"the image begins above the end of the scan",
       [](FakeSpace& space) {
         space.regions.set_end(0x7FFFFFFF0000);
         space.region(0x7FFFFFFE0000, 0x7FFFFFFE0000, 0x10000, true, true);
       }},
  };
  for (const Case& c : cases) {
    FakeSpace space;
    c.arrange(space);
    EXPECT_EQ(space.scan(), std::nullopt) << c.what;
    EXPECT_LE(space.regions.queries().size(), 3u) << c.what;
  }
}

TEST(ImageScan, AnImageThatEndsTheScannedSpaceIsStillFound) {
  FakeSpace space;
  space.region(0x7FFFFFFD0000, 0x7FFFFFFD0000, 0x1000, true, true);
  EXPECT_EQ(space.scan(), 0x7FFFFFFD0000u);
}

// The real walk, natively over /proc/self/maps and under Wine through VirtualQuery.
TEST(ProcessRegions, TheStandInImageStartsItsAllocation) {
  testing::StandInGame game;
  const std::uint64_t base = game.image_base();
  const std::optional<MemoryRegion> header = process_regions().region_at(base + 0x10);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->base, base);
  EXPECT_EQ(header->allocation_base, base);
  EXPECT_TRUE(header->committed);
  EXPECT_GE(header->size, 4096u);

  // The pages after the header are reserved, and part of the same allocation.
  const std::optional<MemoryRegion> reserved = process_regions().region_at(base + 0x2000);
  ASSERT_TRUE(reserved.has_value());
  EXPECT_FALSE(reserved->committed);
  EXPECT_EQ(reserved->allocation_base, base);

  const std::uint64_t function = game.image().address_of(GameFunction::door_set_open_ratio);
  const std::optional<MemoryRegion> code = process_regions().region_at(function);
  ASSERT_TRUE(code.has_value());
  EXPECT_TRUE(code->committed);
  EXPECT_EQ(code->allocation_base, base);
  EXPECT_EQ(code->base, function & ~std::uint64_t{0xFFF});
}

TEST(ProcessRegions, FreeSpaceIsNeitherCommittedNorAllocated) {
  TestPages pages(1);
  const std::uint64_t gone = pages.address(0);
  pages.release();
  const std::optional<MemoryRegion> region = process_regions().region_at(gone);
  ASSERT_TRUE(region.has_value());
  EXPECT_FALSE(region->committed);
  EXPECT_LE(region->base, gone);
  EXPECT_GT(region->base + region->size, gone);
}

TEST(ImageScan, FindsTheStandInImage) {
  testing::StandInGame game;
  EXPECT_EQ(scan_for_game_image(), game.image_base());
}

TEST(ImageScan, FindsNoImageInAProcessWithoutOne) {
  testing::StandInGame game(testing::GameOptions{.with_image = false});
  EXPECT_EQ(scan_for_game_image(), std::nullopt);
}

TEST(ImageScan, ChoosesTheLowerOfTwoImages) {
  testing::StandInGame game;
  const std::uint64_t second = game.add_image().base();
  EXPECT_EQ(scan_for_game_image(), std::min(game.image_base(), second));
}

TEST(ImageScan, PassesOverAHeaderThatIsNotTheFirstRegionOfItsAllocation) {
  TestPages pages(3);
  pages.commit(0);
  pages.commit(1);
  const std::vector<std::uint8_t> header = supported_header();
  std::memcpy(pages.bytes(1), header.data(), header.size());
  // A protection of its own makes the second page a region of its own.
  pages.protect(1, platform::PageAccess::read);
  const std::optional<MemoryRegion> region = process_regions().region_at(pages.address(1));
  ASSERT_TRUE(region.has_value());
  ASSERT_EQ(region->base, pages.address(1));
  EXPECT_EQ(region->allocation_base, pages.address(0));
  EXPECT_TRUE(check_build_header(pages.address(1)));

  EXPECT_EQ(scan_for_game_image(), std::nullopt);
}

// A protected first region is passed over without a fault: natively and on Windows it cannot be
// read, and under Wine, which reads it anyway, its header is tested on a copy.
TEST(ImageScan, PassesOverAProtectedFirstRegionWithoutAFault) {
  testing::StandInGame game;
  testing::StandInImage& other = game.add_image();
  testing::StandInImage& lower = other.base() < game.image_base() ? other : game.image();
  testing::StandInImage& higher = other.base() < game.image_base() ? game.image() : other;
  lower.set_time_date_stamp(0x12345678);
  lower.make_header_unreadable();
  EXPECT_EQ(scan_for_game_image(), higher.base());
}

// Under Wine a protected header page reads like any other, so the image behind it is found
// (without touching it); natively and on Windows it is passed over.
TEST(ImageScan, AProtectedImageIsFoundOnlyWhereItCanBeRead) {
  testing::StandInGame game;
  testing::StandInImage& other = game.add_image();
  testing::StandInImage& lower = other.base() < game.image_base() ? other : game.image();
  testing::StandInImage& higher = other.base() < game.image_base() ? game.image() : other;
  lower.make_header_unreadable();
  const std::uint64_t expected = platform::running_under_wine() ? lower.base() : higher.base();
  EXPECT_EQ(scan_for_game_image(), expected);
}

}  // namespace
}  // namespace ravelhatch::game
