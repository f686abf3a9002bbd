// Guarded reads: what they ask of the system, and what they make of its answer.

#include "game/guarded_read.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "memory_fakes.hpp"
#include "standin/host_os.hpp"
#include "support/unreadable_memory.hpp"
#include "test_pages.hpp"

namespace ravelhatch::game {
namespace {

using namespace fakes;

using standin::PageAccess;
using Request = FakeMemory::Request;

// Exercises the guarded reads at two levels. Fake readers record each request or script an answer,
// which shows what is asked and how the answer is judged. The process reader then makes real calls
// on pages that are committed, protected, reserved, released or outside the user space. A typed
// read gives an optional, while the byte read and the range probe give a bool, and bad addresses
// must end in an empty or false result instead of a fault. Tests that depend on how the system
// treats protected or unmapped pages ask the support helpers first.
struct Position {
  float x, y, z;
  std::int16_t cell_x, cell_y;
};

// Only the sizes the game's values have; anything else does not compile.
static_assert(GuardedValue<std::uint8_t> && GuardedValue<std::uint32_t> && GuardedValue<float>);
// Position is three 4-byte floats and two 2-byte integers, 16 bytes without padding, so the
// accepted sizes shown here are 1, 4, 8 and 16.
static_assert(GuardedValue<std::uint64_t> && GuardedValue<Position>);
static_assert(!GuardedValue<std::uint16_t> && !GuardedValue<std::array<std::uint8_t, 3>>);
// A 32-byte block has no typed read; guarded_read_bytes takes such sizes with a count given at run
// time.
static_assert(!GuardedValue<std::array<std::uint8_t, 32>>);

TEST(GuardedRead, ReadsEachSizeExactlyAsStored) {
  TestPages pages(1);
  pages.commit(0);
  const Position position{1.5f, -2.25f, 3.0f, -1, 7};
  const std::uint64_t hash = 0x1122334455667788;
  // Stored little-endian, the hash lies in memory as 88 77 66 55 44 33 22 11. So the byte at
  // offset 0 is 0x88, the four bytes at offset 4 give 0x11223344, and the three at offset 1 are 77
  // 66 55.
  std::memcpy(pages.bytes(0), &hash, 8);
  std::memcpy(pages.bytes(0) + 16, &position, 16);

  EXPECT_EQ(guarded_read<std::uint8_t>(pages.address(0), game::process_reader()), 0x88);
  EXPECT_EQ(guarded_read<std::uint32_t>(pages.address(0) + 4, game::process_reader()), 0x11223344u);
  EXPECT_EQ(guarded_read<std::uint64_t>(pages.address(0), game::process_reader()), hash);
  EXPECT_EQ(guarded_read<float>(pages.address(0) + 16, game::process_reader()), 1.5f);
  const std::optional<Position> read =
      guarded_read<Position>(pages.address(0) + 16, game::process_reader());
  // An ASSERT, because the lines below dereference the optional and must not run when it is empty.
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->y, -2.25f);
  EXPECT_EQ(read->cell_x, -1);
  EXPECT_EQ(read->cell_y, 7);

  std::array<std::uint8_t, 3> bytes{};
  EXPECT_TRUE(
      guarded_read_bytes(pages.address(0) + 1, bytes.data(), bytes.size(), game::process_reader()));
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 3>{0x77, 0x66, 0x55}));
}

TEST(GuardedRead, NothingBelowTheLowestAddressReachesTheSystem) {
  FakeMemory memory;
  // Backing the addresses from 0x10000 up makes the limit itself the thing under test: one byte
  // lower is refused, while 0x10000 succeeds.
  memory.zeros(0x10000, 64);
  std::uint8_t byte = 0;
  for (const std::uint64_t low : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0xFFFF}}) {
    EXPECT_FALSE(guarded_read<std::uint64_t>(low, memory).has_value()) << low;
    EXPECT_FALSE(guarded_read_bytes(low, &byte, 1, memory)) << low;
  }
  // Checked before the accepted reads below, which add to the same log. A refusal has to come
  // before the reader is called, not from a failed call.
  EXPECT_TRUE(memory.requests().empty());

  EXPECT_TRUE(guarded_read<std::uint64_t>(0x10000, memory).has_value());
  EXPECT_TRUE(guarded_read_bytes(0x10000, &byte, 1, memory));
  // Each read is one request for its full size; splitting the 8 bytes into smaller requests would
  // break this.
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{0x10000, 8}, {0x10000, 1}}));
}

TEST(GuardedRead, ACountOfZeroFailsWhateverTheAddress) {
  FakeMemory memory;
  memory.zeros(0x20000, 16);
  std::uint8_t byte = 0;
  // The address is backed by readable memory, so the count alone causes the failure.
  EXPECT_FALSE(guarded_read_bytes(0x20000, &byte, 0, memory));
  EXPECT_FALSE(guarded_read_bytes(0x100, &byte, 0, memory));
  EXPECT_TRUE(memory.requests().empty());
}

// A reader whose call reports success without a word about the count, or a short count.
class ScriptedReader final : public MemoryReader {
 public:
  ScriptedReader(bool succeeds, std::optional<std::size_t> reports)
      : succeeds_(succeeds), reports_(reports) {}
  bool copy(std::uint64_t, void* destination, std::size_t count,
            std::size_t& copied) const override {
    // The whole destination is filled even when the call fails or reports a short count, so the
    // bytes there say nothing about success.
    std::memset(destination, 0xAB, count);
    // Without a scripted count the caller's variable keeps its earlier value. A caller that
    // started it at the requested size would take silence for a full copy.
    if (reports_.has_value()) copied = *reports_;
    return succeeds_;
  }

 private:
  bool succeeds_;
  std::optional<std::size_t> reports_;
};

// Success needs both a true result and a count equal to the size asked for: 4 of 8 bytes fails,
// and so does a false result with a count of 8.
TEST(GuardedRead, OnlyASuccessfulCallThatCopiedEveryByteSucceeds) {
  struct Case {
    const char* what;
    bool call_succeeds;
    std::optional<std::size_t> copied;
    bool read_succeeds;
  } cases[] = {
      {"all bytes copied", true, 8, true},
      {"a partial copy", true, 4, false},
      {"the count left as it was before the call", true, std::nullopt, false},
      {"a failed call that claims every byte", false, 8, false},
  };
  for (const Case& c : cases) {
    const ScriptedReader reader(c.call_succeeds, c.copied);
    EXPECT_EQ(guarded_read<std::uint64_t>(0x20000, reader).has_value(), c.read_succeeds) << c.what;
    std::array<std::uint8_t, 8> bytes{};
    EXPECT_EQ(guarded_read_bytes(0x20000, bytes.data(), bytes.size(), reader), c.read_succeeds)
        << c.what;
  }
}

TEST(RangeReadable, ProbesTheFirstAndTheLastByteOnly) {
  FakeMemory memory;
  memory.zeros(0x40000, 4096);
  EXPECT_TRUE(range_readable(0x40000, 4096, memory));
  // The last byte is at 0x40000 + 4096 - 1 = 0x40FFF. Two one-byte probes stand for the whole
  // range, so a true result does not vouch for the pages between them.
  EXPECT_EQ(memory.requests(), (std::vector<Request>{{0x40000, 1}, {0x40FFF, 1}}));

  memory.make_unreadable(0x40800);  // in the middle: not looked at
  EXPECT_TRUE(range_readable(0x40000, 4096, memory));
  memory.make_unreadable(0x40FFF);
  EXPECT_FALSE(range_readable(0x40000, 4096, memory));
  // In a range of one byte the first and the last byte are the same address, here the unreadable
  // one.
  EXPECT_FALSE(range_readable(0x40FFF, 1, memory));
}

TEST(RangeReadable, RefusesRangesThatWrapOrStartLow) {
  FakeMemory memory;
  memory.zeros(0x10000, 16);
  constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
  // The start is 0xFFFFFFFFFFFFFFF0, and adding 0x20 wraps to 0x10, so the end would lie below the
  // start.
  EXPECT_FALSE(range_readable(top - 0xF, 0x20, memory));
  EXPECT_FALSE(range_readable(top - 0xFFF, 0x1000, memory));  // ends exactly at 2^64
  // The second byte, 0x10000, is readable, but the range is judged by its start.
  EXPECT_FALSE(range_readable(0xFFFF, 2, memory));
  // These ranges are refused by arithmetic alone, before any probe.
  EXPECT_TRUE(memory.requests().empty());
  EXPECT_TRUE(range_readable(0x10000, 16, memory));
}

// The failure path of the real system call, everywhere, also under Wine 8, which reads every
// page Linux maps: addresses above the user address space and non-canonical ones fail as a
// whole, without a fault, whatever the size, as do ranges that run into them.
TEST(GuardedRead, AddressesOutsideTheUserSpaceFailWithoutAFault) {
  const std::uint64_t addresses[] = {
      0x0000800000000000,  // the first address above the user space
      0x0000800000001000,
      0x00FF000000000000,  // non-canonical
      0x7FFFFFFFFFFFF000,  // non-canonical
      0xFFFF800000000000,  // the kernel's half
      0xFFFFFFFFFFFFFFF0,
  };
  for (const std::uint64_t address : addresses) {
    EXPECT_EQ(guarded_read<std::uint8_t>(address, game::process_reader()), std::nullopt)
        << std::hex << address;
    EXPECT_EQ(guarded_read<std::uint64_t>(address, game::process_reader()), std::nullopt)
        << std::hex << address;
    std::array<std::uint8_t, 4096> page{};
    EXPECT_FALSE(guarded_read_bytes(address, page.data(), page.size(), game::process_reader()))
        << std::hex << address;
    EXPECT_FALSE(range_readable(address, 256, game::process_reader())) << std::hex << address;
  }
  // The last bytes of the user space and the first above it, in one read.
  std::array<std::uint8_t, 32> across{};
  // 16 of the 32 bytes lie on either side of the boundary, so the read must fail whatever is
  // mapped below it.
  EXPECT_FALSE(guarded_read_bytes(0x0000800000000000 - 16, across.data(), across.size(),
                                  game::process_reader()));
}

TEST(GuardedRead, UnreadablePagesFailWithoutAFault) {
  if (!testing::no_access_pages_fail()) GTEST_SKIP() << testing::no_access_pages_read;
  // This test needs both conditions, as it reads a protected page as well as reserved and released
  // ones.
  if (!testing::unmapped_memory_fails()) GTEST_SKIP() << testing::unmapped_memory_reads;
  TestPages pages(2);
  pages.commit(0, PageAccess::none);
  EXPECT_FALSE(guarded_read<std::uint8_t>(pages.address(0), game::process_reader()).has_value());
  EXPECT_FALSE(
      guarded_read<std::uint64_t>(pages.address(0) + 8, game::process_reader()).has_value());
  // Reserved and never committed.
  EXPECT_FALSE(guarded_read<std::uint32_t>(pages.address(1), game::process_reader()).has_value());
  EXPECT_FALSE(range_readable(pages.address(0), 16, game::process_reader()));

  // The address is taken while the pages are still held, then read after their release.
  const std::uint64_t gone = pages.address(0);
  pages.release();
  EXPECT_FALSE(guarded_read<std::uint64_t>(gone, game::process_reader()).has_value());
  std::array<std::uint8_t, 32> bytes{};
  EXPECT_FALSE(guarded_read_bytes(gone, bytes.data(), bytes.size(), game::process_reader()));
}

TEST(GuardedRead, AReadIntoTheNextUnmappedPageFailsAsAWhole) {
  if (!testing::unmapped_memory_fails()) GTEST_SKIP() << testing::unmapped_memory_reads;
  const PageBeforeAHole memory;
  const std::uint64_t filler = 0x0123456789ABCDEF;
  std::memcpy(reinterpret_cast<void*>(memory.hole() - 8), &filler, 8);

  // These 8 bytes end exactly where the hole begins. Starting 4 bytes later puts half of the read
  // in the hole, and the result is then empty, not a partial value.
  EXPECT_EQ(guarded_read<std::uint64_t>(memory.hole() - 8, game::process_reader()), filler);
  EXPECT_FALSE(guarded_read<std::uint64_t>(memory.hole() - 4, game::process_reader()).has_value());
  std::array<std::uint8_t, 16> bytes{};
  EXPECT_FALSE(
      guarded_read_bytes(memory.hole() - 8, bytes.data(), bytes.size(), game::process_reader()));
  EXPECT_FALSE(guarded_read<std::uint8_t>(memory.hole(), game::process_reader()).has_value());
  EXPECT_TRUE(range_readable(memory.readable(), 4096, game::process_reader()));
  // Moved up by one, the range has its last byte at readable() + 4096, just past the page, and the
  // probe there fails.
  EXPECT_FALSE(range_readable(memory.readable() + 1, 4096, game::process_reader()));
}

TEST(GuardedRead, AReadIntoTheNextProtectedPageFailsAsAWhole) {
  if (!testing::no_access_pages_fail()) GTEST_SKIP() << testing::no_access_pages_read;
  TestPages pages(2);
  pages.commit(0);
  pages.commit(1, PageAccess::none);
  EXPECT_TRUE(
      guarded_read<std::uint32_t>(pages.address(1) - 4, game::process_reader()).has_value());
  EXPECT_FALSE(
      guarded_read<std::uint64_t>(pages.address(1) - 4, game::process_reader()).has_value());
  // The range covers the last 2048 bytes of the first page and the first 2048 of the protected
  // one, so the probe of its last byte fails.
  EXPECT_FALSE(range_readable(pages.address(1) - 2048, 4096, game::process_reader()));
}

// A protected page either fails to read or, where the system reads it anyway (Wine 8, whose
// wineserver copies it), gives its own bytes, without a fault either way. The binding relies on
// the second form: there a successful read cannot prove a page safe to touch.
TEST(GuardedRead, AProtectedPageFailsOrGivesItsOwnBytesWithoutAFault) {
  TestPages pages(1);
  pages.commit(0);
  const std::uint32_t marker = 0x5EC12E7;
  // The marker is written before the protection is set, since a direct write to a page without
  // access would fault.
  std::memcpy(pages.bytes(0), &marker, 4);
  pages.protect(0, PageAccess::none);
  if (testing::no_access_pages_fail()) {
    EXPECT_FALSE(guarded_read<std::uint32_t>(pages.address(0), game::process_reader()).has_value());
  } else {
    // Comparing with the marker also fails on an empty result, so this branch demands both success
    // and the right bytes.
    EXPECT_EQ(guarded_read<std::uint32_t>(pages.address(0), game::process_reader()), marker);
  }
}

}  // namespace
}  // namespace ravelhatch::game
