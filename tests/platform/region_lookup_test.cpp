// The region query of the own process by both of its paths: the kernel's direct lookup where the
// kernel offers it, and the map read up to the address that older kernels get. Both must give
// the same answer. Linux only.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "platform/posix_region_query.hpp"
#include "platform/proc_maps.hpp"

namespace ravelhatch::platform {
namespace {

constexpr std::uint64_t page = 4096;

// Four pages of one file mapping split by their protections, with unmapped pages on both sides:
// a file mapping, unlike anonymous memory, never merges with a neighbour the test does not own.
class SplitFileMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = memfd_create("ravelhatch-region-lookup", MFD_CLOEXEC);
    ASSERT_GE(file_, 0);
    ASSERT_EQ(ftruncate(file_, 4 * page), 0);
    void* reserved = mmap(nullptr, 6 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(reserved, MAP_FAILED);
    base_ = reinterpret_cast<std::uint64_t>(reserved);
    ASSERT_NE(mmap(at(1), 4 * page, PROT_NONE, MAP_SHARED | MAP_FIXED, file_, 0), MAP_FAILED);
    ASSERT_EQ(munmap(at(0), page), 0);
    ASSERT_EQ(munmap(at(5), page), 0);
    ASSERT_EQ(mprotect(at(2), page, PROT_READ), 0);
    ASSERT_EQ(mprotect(at(3), page, PROT_READ | PROT_WRITE), 0);
    ASSERT_EQ(mprotect(at(4), page, PROT_READ | PROT_EXEC), 0);
  }
  void TearDown() override {
    if (base_ != 0) munmap(at(1), 4 * page);
    if (file_ >= 0) close(file_);
  }
  [[nodiscard]] void* at(std::uint64_t index) const {
    return reinterpret_cast<void*>(address(index));
  }
  [[nodiscard]] std::uint64_t address(std::uint64_t index) const { return base_ + index * page; }

  int file_ = -1;
  std::uint64_t base_ = 0;
};

constexpr RegionLookup lookups[] = {RegionLookup::direct_where_offered,
                                    RegionLookup::map_read_only};

TEST_F(SplitFileMapping, BothLookupsGiveEachPieceWithTheAllocationOfTheFirst) {
  struct Case {
    std::uint64_t page, offset;
    bool committed, readable, writable, executable;
  } cases[] = {
      {1, 0, false, false, false, false},
      {2, 0x10, true, true, false, false},
      {3, 0x800, true, true, true, false},
      {4, 0xfff, true, true, false, true},
  };
  for (const RegionLookup lookup : lookups) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "lookup " << static_cast<int>(lookup) << " page " << c.page);
      const std::optional<MemoryRegion> region =
          query_memory_region(address(c.page) + c.offset, lookup);
      ASSERT_TRUE(region.has_value());
      EXPECT_EQ(region->base, address(c.page));
      EXPECT_EQ(region->size, page);
      EXPECT_EQ(region->allocation_base, address(1));
      EXPECT_EQ(region->committed, c.committed);
      EXPECT_EQ(region->readable, c.readable);
      EXPECT_EQ(region->writable, c.writable);
      EXPECT_EQ(region->executable, c.executable);
    }
  }
}

TEST_F(SplitFileMapping, BothLookupsGiveTheUnmappedPageAsFreeSpace) {
  for (const RegionLookup lookup : lookups) {
    const std::optional<MemoryRegion> after = query_memory_region(address(5) + 8, lookup);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->base, address(5));
    EXPECT_GE(after->size, page);
    EXPECT_EQ(after->allocation_base, 0u);
    EXPECT_FALSE(after->committed || after->readable || after->writable || after->executable);
  }
}

TEST(RegionLookup, NeitherPathAnswersAboveTheUserAddressSpace) {
  for (const RegionLookup lookup : lookups) {
    EXPECT_FALSE(query_memory_region(maps::user_space_end, lookup).has_value());
    // The vsyscall page, which the map lists, is no region either.
    EXPECT_FALSE(query_memory_region(0xffffffffff600000, lookup).has_value());
  }
}

}  // namespace
}  // namespace ravelhatch::platform
