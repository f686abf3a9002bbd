// The search of the address space for the supported build's image.

#include "game/image_scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/build_header.hpp"
#include "game/builds/known_builds.hpp"
#include "game/pe_header.hpp"
#include "memory_fakes.hpp"
#include "platform/platform.hpp"
#include "standin/binding_at_once.hpp"
#include "standin/host_os.hpp"
#include "standin/manual_clock.hpp"
#include "standin/stand_in_game.hpp"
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
  // A region whose pages allow no reading (`readable` false) still gives its bytes to a read, as
  // a no-access page does under Wine 8.
  void region(std::uint64_t base, std::uint64_t allocation_base, std::uint64_t size, bool committed,
              bool with_header, bool executable_code = true, bool readable = true) {
    regions.add(MemoryRegion{base, allocation_base, size, committed, committed && readable,
                             committed, false});
    if (with_header) {
      memory.put(base, supported_header());
      // The page of the first game function, as the region query shows it.
      const std::uint64_t code = base + supported_build.rows().front().rva;
      code_queries.push_back(code);
      regions.answer(code, MemoryRegion{code & ~std::uint64_t{0xFFF}, base, 0x1000, true, true,
                                        !executable_code, executable_code});
    }
  }
  // `count` one-page allocations from `first` on, each followed by a free page, none with the
  // header.
  void allocations_without_header(std::uint64_t first, int count) {
    for (int i = 0; i < count; ++i) {
      const std::uint64_t base = first + static_cast<std::uint64_t>(i) * 0x2000;
      region(base, base, 0x1000, true, false);
    }
  }
  // The queries of the walk itself, without those of the first function's pages.
  std::vector<std::uint64_t> walk_queries() const {
    std::vector<std::uint64_t> walk;
    for (const std::uint64_t query : regions.queries()) {
      if (std::ranges::find(code_queries, query) == code_queries.end()) walk.push_back(query);
    }
    return walk;
  }
  std::optional<std::uint64_t> scan() const {
    return standin::scan_for_game_image({memory, regions});
  }

  FakeMemory memory;
  FakeRegions regions;
  std::vector<std::uint64_t> code_queries;
};

TEST(ImageScan, ChoosesTheFirstCommittedFirstRegionOfAPageOrMoreWithTheHeader) {
  FakeSpace space;
  space.region(0x100000, 0x0F0000, 0x10000, true, true);   // not the first of its allocation
  space.region(0x200000, 0x200000, 0x10000, false, true);  // reserved, not committed
  space.region(0x300000, 0x300000, 0x0FFF, true, true);    // smaller than a page
  space.region(0x400000, 0x400000, 0x10000, true, false);  // another module
  space.region(0x480000, 0x480000, 0x10000, true, true, true, false);  // pages without reading
  space.region(0x500000, 0x500000, 0x1000, true, true);                // the image
  space.region(0x600000, 0x600000, 0x10000, true, true);               // a second image, higher up
  EXPECT_EQ(space.scan(), 0x500000u);

  // The walk starts at 0x10000 and moves from each region to the next.
  const std::vector<std::uint64_t> queries = space.walk_queries();
  ASSERT_FALSE(queries.empty());
  EXPECT_EQ(queries.front(), 0x10000u);
  EXPECT_TRUE(std::ranges::is_sorted(queries));
  EXPECT_EQ(queries.back(), 0x500000u);
  // Only the header of the other module was read before the image was found, with one read.
  EXPECT_EQ(space.memory.requests(),
            (std::vector<FakeMemory::Request>{{0x400000, 4096}, {0x500000, 4096}}));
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
    EXPECT_LE(space.walk_queries().size(), 3u) << c.what;
  }
}

TEST(ImageScan, AnImageThatEndsTheScannedSpaceIsStillFound) {
  FakeSpace space;
  space.region(0x7FFFFFFD0000, 0x7FFFFFFD0000, 0x1000, true, true);
  EXPECT_EQ(space.scan(), 0x7FFFFFFD0000u);
}

// The real walk, natively over /proc/self/maps and under Wine through VirtualQuery.
TEST(ProcessRegions, TheStandInImageStartsItsAllocation) {
  standin::StandInGame game;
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

  const std::uint64_t function = game.image().address_of(&GameFunctions::door_set_open_ratio);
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
  standin::StandInGame game;
  EXPECT_EQ(standin::scan_for_game_image(game::process_memory()), game.image_base());
}

TEST(ImageScan, FindsNoImageInAProcessWithoutOne) {
  standin::StandInGame game(standin::GameOptions{.with_image = false});
  EXPECT_EQ(standin::scan_for_game_image(game::process_memory()), std::nullopt);
}

TEST(ImageScan, ChoosesTheLowerOfTwoImages) {
  standin::StandInGame game;
  const std::uint64_t second = game.add_image().base();
  EXPECT_EQ(standin::scan_for_game_image(game::process_memory()),
            std::min(game.image_base(), second));
}

TEST(ImageScan, PassesOverAHeaderThatIsNotTheFirstRegionOfItsAllocation) {
  TestPages pages(3);
  pages.commit(0);
  pages.commit(1);
  const std::vector<std::uint8_t> header = supported_header();
  std::memcpy(pages.bytes(1), header.data(), header.size());
  // A protection of its own makes the second page a region of its own.
  pages.protect(1, standin::PageAccess::read);
  const std::optional<MemoryRegion> region = process_regions().region_at(pages.address(1));
  ASSERT_TRUE(region.has_value());
  ASSERT_EQ(region->base, pages.address(1));
  EXPECT_EQ(region->allocation_base, pages.address(0));
  EXPECT_EQ(matching_build(pages.address(1), known_builds, game::process_reader()),
            &supported_build);

  EXPECT_EQ(standin::scan_for_game_image(game::process_memory()), std::nullopt);
}

// A protected first region is passed over without a fault, with the supported header or with
// another build's stamp in it: natively, on Windows and under Wine 10 it cannot be read, and under
// Wine 8, which reads it anyway, the region says its pages allow no reading.
TEST(ImageScan, PassesOverAProtectedFirstRegionWithoutAFault) {
  for (const bool other_stamp : {false, true}) {
    SCOPED_TRACE(other_stamp ? "another build's stamp" : "the supported header");
    standin::StandInGame game;
    standin::StandInImage& other = game.add_image();
    standin::StandInImage& lower = other.base() < game.image_base() ? other : game.image();
    standin::StandInImage& higher = other.base() < game.image_base() ? game.image() : other;
    if (other_stamp) lower.set_time_date_stamp(0x12345678);
    lower.make_header_unreadable();
    EXPECT_EQ(standin::scan_for_game_image(game::process_memory()), higher.base());
  }
}

// A tool that maps the game's file as data lays out the same header and bytes, on pages that
// cannot be executed: the scan passes over such a copy below the real image.
TEST(ImageScan, PassesOverACopyOfTheImageThatCannotBeExecuted) {
  standin::StandInGame game;
  standin::StandInImage& other = game.add_image();
  standin::StandInImage& lower = other.base() < game.image_base() ? other : game.image();
  standin::StandInImage& higher = other.base() < game.image_base() ? game.image() : other;
  lower.make_all_functions_data();
  EXPECT_EQ(standin::scan_for_game_image(game::process_memory()), higher.base());
}

TEST(ImageScan, PassesOverAFakeHeaderMatchWhoseFirstFunctionCannotBeExecuted) {
  FakeSpace space;
  space.region(0x400000, 0x400000, 0x10000, true, true, false);  // a copy mapped as data
  space.region(0x500000, 0x500000, 0x1000, true, true);          // the image
  EXPECT_EQ(space.scan(), 0x500000u);
}

// A space of 40 one-page allocations without the header, then the image, and a clock that moves
// 1 ms at every reading: each step looks at regions until 10 ms have gone by, and the next step
// goes on at the next region, so every region is looked at exactly once.
TEST(ImageScan, AStepEndsWhenItsTimeIsUpAndTheNextGoesOnWhereItStopped) {
  FakeSpace space;
  constexpr std::uint64_t first = 0x100000;
  constexpr int allocations = 40;
  space.allocations_without_header(first, allocations);
  const std::uint64_t image = first + allocations * 0x2000;
  space.region(image, image, 0x1000, true, true);
  standin::ManualClock clock;
  clock.step_every_reading(std::chrono::milliseconds(1));

  ImageScanCursor cursor;
  std::vector<ImageScanStep::Outcome> outcomes;
  std::vector<std::uint64_t> stops;
  for (int step = 0; step < 100; ++step) {
    const ImageScanStep result = continue_image_scan(cursor, clock, std::chrono::milliseconds(10),
                                                     {space.memory, space.regions}, known_builds);
    outcomes.push_back(result.outcome);
    if (result.outcome != ImageScanStep::Outcome::paused) {
      EXPECT_EQ(result.outcome, ImageScanStep::Outcome::found);
      EXPECT_EQ(result.image_base, image);
      EXPECT_EQ(result.build, &supported_build);
      break;
    }
    stops.push_back(cursor.next_region);
  }
  // 81 regions (the 40 allocations, the gaps after them, the free space before the first), ten
  // of them per step.
  EXPECT_EQ(outcomes.size(), 9u);
  EXPECT_TRUE(std::ranges::is_sorted(stops));
  std::vector<std::uint64_t> walk = space.walk_queries();
  EXPECT_EQ(std::ranges::adjacent_find(walk), walk.end()) << "a region was looked at twice";
  // One guarded read per allocation without the header, one for the image.
  EXPECT_EQ(space.memory.requests().size(), static_cast<std::size_t>(allocations + 1));
}

// A clock that goes back an hour at every reading measures no time: each step looks at one
// region and ends, as a step whose time is up does, instead of walking the whole space.
TEST(ImageScan, AClockThatGoesBackEndsTheStepAfterOneRegion) {
  FakeSpace space;
  constexpr std::uint64_t first = 0x100000;
  constexpr int allocations = 8;
  space.allocations_without_header(first, allocations);
  standin::ManualClock clock;
  clock.step_every_reading(-std::chrono::hours(1));

  ImageScanCursor cursor;
  const ImageScanStep result = continue_image_scan(cursor, clock, std::chrono::milliseconds(10),
                                                   {space.memory, space.regions}, known_builds);
  EXPECT_EQ(result.outcome, ImageScanStep::Outcome::paused);
  EXPECT_EQ(space.walk_queries().size(), 1u);
  EXPECT_LE(space.memory.requests().size(), 1u);
}

TEST(ImageScan, AStepThatReachesTheEndFindsNothingAndSaysSo) {
  FakeSpace space;
  space.region(0x400000, 0x400000, 0x10000, true, false);
  standin::ManualClock clock;
  ImageScanCursor cursor;
  EXPECT_EQ(continue_image_scan(cursor, clock, std::chrono::milliseconds(10),
                                {space.memory, space.regions}, known_builds)
                .outcome,
            ImageScanStep::Outcome::not_found);
}

// The region query of the own process: what each kind of page allows, and a batch that answers
// as the single query does for every region in it.
TEST(ProcessRegions, TellWhatThePagesAllow) {
  struct Case {
    standin::PageAccess access;
    bool readable, writable, executable;
  } cases[] = {
      {standin::PageAccess::read, true, false, false},
      {standin::PageAccess::read_write, true, true, false},
      {standin::PageAccess::read_execute, true, false, true},
  };
  for (const Case& c : cases) {
    TestPages pages(3);
    pages.commit(1, c.access);
    const std::optional<MemoryRegion> region = process_regions().region_at(pages.address(1));
    ASSERT_TRUE(region.has_value());
    EXPECT_TRUE(region->committed);
    EXPECT_EQ(region->readable, c.readable);
    EXPECT_EQ(region->writable, c.writable);
    EXPECT_EQ(region->executable, c.executable);
    EXPECT_EQ(range_writable(pages.address(1), 0x1000, game::process_regions()), c.writable);
    EXPECT_EQ(range_executable(pages.address(1), 0x1000, game::process_regions()), c.executable);
    // The reserved pages on either side allow nothing.
    const std::optional<MemoryRegion> reserved = process_regions().region_at(pages.address(2));
    ASSERT_TRUE(reserved.has_value());
    EXPECT_FALSE(reserved->readable || reserved->writable || reserved->executable);
    EXPECT_FALSE(range_writable(pages.address(1) + 0xF00, 0x200, game::process_regions()));
    EXPECT_FALSE(range_writable(pages.address(0), 0x1001, game::process_regions()));
  }
}

TEST(ProcessRegions, ARangeOverTwoWritableRegionsIsWritable) {
  TestPages pages(4);
  pages.commit(1, standin::PageAccess::read_write);
  pages.commit(2, standin::PageAccess::read_write);
  pages.protect(2, standin::PageAccess::read_write);
  EXPECT_TRUE(range_writable(pages.address(1) + 0xF80, 0x100, game::process_regions()));
  EXPECT_FALSE(range_writable(pages.address(1), 0, game::process_regions()));
  EXPECT_FALSE(range_writable(~std::uint64_t{0} - 0x10, 0x100, game::process_regions()));
}

// The walk reads the map once from where it stands; each region it gives begins where the one
// before ends, and each region of the stand-in image (whose mappings nothing else changes, while
// a sanitizer's runtime may map memory of its own at any time) is the one the single query gives.
TEST(ProcessRegions, AWalkAnswersAsTheSingleQueryDoes) {
  standin::StandInGame game;
  const std::uint64_t image_end = game.image_base() + supported_build.identity.size_of_image;
  platform::RegionWalk walk(scan_start);
  std::vector<MemoryRegion> walked;
  // No allocation while walking: the sanitizer's allocator maps memory of its own.
  walked.reserve(100'000);
  while (const std::optional<MemoryRegion> region = walk.next()) {
    walked.push_back(*region);
    if (walked.size() == walked.capacity() || region->base >= image_end) break;
  }
  ASSERT_GT(walked.size(), 1u);
  int image_regions = 0;
  for (std::size_t i = 0; i < walked.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(walked[i].base, walked[i - 1].base + walked[i - 1].size) << i;
    }
    if (walked[i].base < game.image_base() || walked[i].base >= image_end) continue;
    ++image_regions;
    const std::optional<MemoryRegion> single = platform::query_memory_region(walked[i].base);
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(single->base, walked[i].base) << i;
    EXPECT_EQ(single->size, walked[i].size) << i;
    EXPECT_EQ(single->allocation_base, game.image_base()) << i;
    EXPECT_EQ(walked[i].allocation_base, game.image_base()) << i;
    EXPECT_EQ(single->committed, walked[i].committed) << i;
    EXPECT_EQ(single->writable, walked[i].writable) << i;
    EXPECT_EQ(single->executable, walked[i].executable) << i;
  }
  // The header, the reserved pages and the function pages at the least.
  EXPECT_GE(image_regions, 3);
  // The walk goes on from where it stopped, at any later time.
  if (const std::optional<MemoryRegion> later = walk.next()) {
    EXPECT_EQ(later->base, walked.back().base + walked.back().size);
  }
}

}  // namespace
}  // namespace ravelhatch::game
