// The whole-object reads that decide whether a door component or a lock object is usable, on a
// real page boundary: a readable page followed by one that cannot be read. Each succeeds exactly
// where a probe of the object's first and last byte succeeds.

#include <gtest/gtest.h>

#include <cstdint>

#include "doors/door_policy.hpp"
#include "game/builds/known_builds.hpp"
#include "game/guarded_read.hpp"
#include "game/test_pages.hpp"
#include "standin/host_os.hpp"
#include "support/unreadable_memory.hpp"

namespace ravelhatch::doors {
namespace {

using game::fakes::TestPages;

class DoorObjectPages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::no_access_pages_fail()) GTEST_SKIP() << testing::no_access_pages_read;
    pages_.commit(0);
    pages_.commit(1);
    pages_.protect(1, standin::PageAccess::none);
  }
  // The first address of the page that cannot be read.
  std::uint64_t boundary() const { return pages_.address(1); }

  // The own process, read by one read per read.
  game::CallMemory own_process() { return {reads_, game::process_regions()}; }

  TestPages pages_{2};
  game::BlockReader reads_{game::process_reader()};
};

// Each object before the boundary, from flush against it to a few bytes past its own size.
TEST_F(DoorObjectPages, AnObjectIsUsableExactlyWhenItsFirstAndLastByteAreReadable) {
  struct Object {
    const char* what;
    std::uint64_t size;
    bool (*usable)(std::uint64_t address, game::CallMemory memory);
  };
  const Object objects[] = {
      {"door component", game::supported_build.door_component.readable_bytes,
       [](std::uint64_t address, game::CallMemory memory) {
         return usable_door_component(address, game::supported_build, memory).has_value();
       }},
      {"lock object", game::supported_build.lock_object.readable_bytes,
       [](std::uint64_t address, game::CallMemory memory) {
         return usable_lock_object(address, game::supported_build, memory);
       }},
  };
  for (const Object& object : objects) {
    for (std::uint64_t back = 0; back <= object.size + 2; ++back) {
      const std::uint64_t address = boundary() - back;
      const bool probe = game::range_readable(address, object.size, game::process_reader());
      EXPECT_EQ(object.usable(address, own_process()), probe)
          << object.what << " " << back << " bytes before the boundary";
      EXPECT_EQ(probe, back >= object.size) << object.what << " " << back;
    }
    // Starting on the readable page before it, far from the boundary.
    EXPECT_TRUE(object.usable(pages_.address(0), own_process())) << object.what;
  }
}

TEST_F(DoorObjectPages, TheComponentsBytesAreTheOnesInMemory) {
  const std::uint64_t component = boundary() - 0x100;
  for (std::uint64_t n = 0; n < 0x100; ++n) {
    *reinterpret_cast<std::uint8_t*>(component + n) = static_cast<std::uint8_t>(n * 7);
  }
  const auto bytes = usable_door_component(component, game::supported_build, own_process());
  ASSERT_TRUE(bytes.has_value());
  for (std::uint64_t n = 0; n < 0x100; ++n) {
    EXPECT_EQ(static_cast<std::uint8_t>((*bytes)[n]), static_cast<std::uint8_t>(n * 7));
  }
}

// The address tests that come before any read.
TEST(DoorObjectAddresses, LowAddressesAreRefusedWithoutARead) {
  struct Counting final : game::MemoryReader {
    bool copy(std::uint64_t, void*, std::size_t, std::size_t&) const override {
      ++reads;
      return false;
    }
    mutable int reads = 0;
  } memory;
  game::BlockReader reads(memory);
  const game::CallMemory call{reads, game::process_regions()};
  EXPECT_FALSE(usable_door_component(0, game::supported_build, call).has_value());
  EXPECT_FALSE(usable_door_component(0xFFFF, game::supported_build, call).has_value());
  EXPECT_FALSE(usable_lock_object(0, game::supported_build, call));
  EXPECT_FALSE(usable_lock_object(0x10000, game::supported_build, call));
  EXPECT_EQ(memory.reads, 0);
  EXPECT_FALSE(usable_door_component(0x10000, game::supported_build, call).has_value());
  EXPECT_FALSE(usable_lock_object(0x10001, game::supported_build, call));
  EXPECT_EQ(memory.reads, 2);
}

}  // namespace
}  // namespace ravelhatch::doors
