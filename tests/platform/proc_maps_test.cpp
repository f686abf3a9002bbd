// The reading of a Linux address-space map as regions, from text fixtures fed in pieces of
// every size, so that each case also crosses the reader's buffer at every place.

#include "platform/proc_maps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace ravelhatch::platform::maps {
namespace {

class TextSource final : public MapsSource {
 public:
  TextSource(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {}
  std::size_t read(char* into, std::size_t capacity) override {
    const std::size_t count = std::min({capacity, piece_, text_.size() - position_});
    std::memcpy(into, text_.data() + position_, count);
    position_ += count;
    return count;
  }

 private:
  std::string text_;
  std::size_t piece_;
  std::size_t position_ = 0;
};

constexpr std::size_t pieces[] = {1, 7, 4096, 1 << 20};

std::vector<MemoryRegion> walk(const std::string& text, std::uint64_t from, std::size_t piece) {
  TextSource source(text, piece);
  MapsWalk walk(source, from);
  std::vector<MemoryRegion> regions;
  while (const std::optional<MemoryRegion> region = walk.next()) {
    regions.push_back(*region);
    if (regions.size() > 100) break;  // a walk that does not end
  }
  return regions;
}

void expect_regions(const std::vector<MemoryRegion>& got, const std::vector<MemoryRegion>& want,
                    std::size_t piece) {
  ASSERT_EQ(got.size(), want.size()) << "piece " << piece;
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message()
                 << "piece " << piece << " region " << i << " at 0x" << std::hex << want[i].base);
    EXPECT_EQ(got[i].base, want[i].base);
    EXPECT_EQ(got[i].size, want[i].size);
    EXPECT_EQ(got[i].allocation_base, want[i].allocation_base);
    EXPECT_EQ(got[i].committed, want[i].committed);
    EXPECT_EQ(got[i].readable, want[i].readable);
    EXPECT_EQ(got[i].writable, want[i].writable);
    EXPECT_EQ(got[i].executable, want[i].executable);
  }
}

// A program, a split file mapping, anonymous memory after anonymous memory, a gap and the
// vsyscall page above the user address space.
const std::string map_text =
    "00400000-00401000 r--p 00000000 08:01 1234                       /usr/bin/game\n"
    "00401000-00403000 r-xp 00001000 08:01 1234                       /usr/bin/game\n"
    "00403000-00404000 rw-p 00000000 08:01 1234                       /usr/bin/game\n"
    "00404000-00405000 rw-p 00000000 00:00 0 \n"
    "00405000-00406000 ---p 00000000 00:00 0 \n"
    "00406000-00407000 rw-p 00000000 00:00 0                          [heap]\n"
    "00500000-00501000 rw-p 00000000 00:00 0 \n"
    "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0                  [vsyscall]\n";

TEST(MapsWalk, GivesEveryRegionWithTheAllocationItBelongsTo) {
  const std::vector<MemoryRegion> want = {
      {0x0, 0, 0x400000, false},
      {0x400000, 0x400000, 0x1000, true, true, false, false},
      // The same file at the following offset: the same allocation.
      {0x401000, 0x400000, 0x2000, true, true, false, true},
      // The same file at another offset: a new one.
      {0x403000, 0x403000, 0x1000, true, true, true, false},
      // Anonymous after a file, then anonymous without access after anonymous (reserved).
      {0x404000, 0x404000, 0x1000, true, true, true, false},
      {0x405000, 0x404000, 0x1000, false, false, false, false},
      // Anonymous of another name.
      {0x406000, 0x406000, 0x1000, true, true, true, false},
      {0x407000, 0, 0xf9000, false},
      {0x500000, 0x500000, 0x1000, true, true, true, false},
      // Free up to the end of the user address space; the vsyscall page is no region.
      {0x501000, 0, user_space_end - 0x501000, false},
  };
  for (const std::size_t piece : pieces) expect_regions(walk(map_text, 0, piece), want, piece);
}

TEST(MapsWalk, StartsAtTheRegionThatHoldsTheAddress) {
  struct Case {
    std::uint64_t from;
    MemoryRegion first, second;
  } cases[] = {
      // Inside a mapping: the whole mapping, with the allocation it continues.
      {0x401800,
       {0x401000, 0x400000, 0x2000, true, true, false, true},
       {0x403000, 0x403000, 0x1000, true, true, true, false}},
      // Inside a gap: free space from its page on, then the mapping after it.
      {0x450123,
       {0x450000, 0, 0xb0000, false},
       {0x500000, 0x500000, 0x1000, true, true, true, false}},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : pieces) {
      std::vector<MemoryRegion> got = walk(map_text, c.from, piece);
      ASSERT_GE(got.size(), 2u);
      got.resize(2);
      expect_regions(got, {c.first, c.second}, piece);
    }
  }
}

TEST(MapsWalk, EndsAtTheEndOfTheUserAddressSpace) {
  for (const std::size_t piece : pieces) {
    expect_regions(walk(map_text, user_space_end - 0x1800, piece),
                   {{user_space_end - 0x2000, 0, 0x2000, false}}, piece);
    EXPECT_TRUE(walk(map_text, user_space_end, piece).empty());
    // Not even the vsyscall page is a region of its own.
    EXPECT_TRUE(walk(map_text, 0xffffffffff600000, piece).empty());
  }
}

TEST(MapsWalk, ReadsTheLastLineWithoutANewline) {
  const std::string text = "00400000-00401000 r--p 00000000 08:01 1234  /usr/bin/game";
  for (const std::size_t piece : pieces) {
    const std::vector<MemoryRegion> got = walk(text, 0x400000, piece);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].base, 0x400000u);
    EXPECT_TRUE(got[0].readable);
  }
}

TEST(MapsWalk, ALineOverTheBufferCountsByItsHeadAndItsTailIsNoLine) {
  // The tail of the long name, past the part that is read, reads like a mapping of its own.
  std::string line = "00400000-00401000 r--p 00000000 08:01 1234  /";
  line.append(longest_line - line.size(), 'n');
  line += "00600000-00700000 rwxp 00000000 00:00 0\n";
  const std::string text = line + "00401000-00402000 rw-p 00000000 00:00 0\n";
  const std::vector<MemoryRegion> want = {
      {0x400000, 0x400000, 0x1000, true, true, false, false},
      {0x401000, 0x401000, 0x1000, true, true, true, false},
      {0x402000, 0, user_space_end - 0x402000, false},
  };
  for (const std::size_t piece : pieces) expect_regions(walk(text, 0x400000, piece), want, piece);
}

TEST(MapsWalk, PassesOverLinesThatAreNoMappings) {
  const std::string text =
      "\n"
      "garbage\n"
      "00400000 r--p 00000000 08:01 1 /no/dash\n"
      "00402000-00401000 r--p 00000000 08:01 1 /ends/before/start\n"
      "00400000-00401000 r- 00000000 08:01 1 /short/permissions\n"
      "00400000-0040100g r--p 00000000 08:01 1 /not/hex\n"
      "00400000-00401000 r--p 00000000 08:01 x /inode/not/decimal\n"
      "00400000-00401000 r--p 00000000\n"
      "00403000-00404000 r--p 00000000 08:01 1 /the/only/mapping\n";
  const std::vector<MemoryRegion> want = {
      {0x400000, 0, 0x3000, false},
      {0x403000, 0x403000, 0x1000, true, true, false, false},
      {0x404000, 0, user_space_end - 0x404000, false},
  };
  for (const std::size_t piece : pieces) expect_regions(walk(text, 0x400000, piece), want, piece);
}

TEST(MapsContinues, OnlyTheSameFileAtTheFollowingOffsetOrTheSameAnonymousMemory) {
  const Mapping file{0x1000, 0x3000, true, false, false, 0x5000, 7, 42, 9};
  struct Case {
    const char* what;
    Mapping after;
    bool continues;
  } cases[] = {
      {"following offset", {0x3000, 0x4000, true, true, false, 0x7000, 7, 42, 9}, true},
      {"another offset", {0x3000, 0x4000, true, true, false, 0x5000, 7, 42, 9}, false},
      {"another inode", {0x3000, 0x4000, true, true, false, 0x7000, 7, 43, 9}, false},
      {"another device", {0x3000, 0x4000, true, true, false, 0x7000, 8, 42, 9}, false},
      {"not adjacent", {0x4000, 0x5000, true, true, false, 0x7000, 7, 42, 9}, false},
      {"anonymous", {0x3000, 0x4000, true, true, false, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(continues(file, c.after), c.continues) << c.what;
  const Mapping anonymous{0x1000, 0x3000, true, true, false, 0, 0, 0, text_hash("")};
  Mapping after = anonymous;
  after.start = 0x3000;
  after.end = 0x4000;
  EXPECT_TRUE(continues(anonymous, after));
  after.name = text_hash("[stack]");
  EXPECT_FALSE(continues(anonymous, after));
}

}  // namespace
}  // namespace ravelhatch::platform::maps
