// The build check on a module's PE header.

#include "game/build_header.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/builds/known_builds.hpp"
#include "memory_fakes.hpp"
#include "standin/host_os.hpp"
#include "standin/stand_in_game.hpp"
#include "support/unreadable_memory.hpp"
#include "test_pages.hpp"

namespace ravelhatch::game {
namespace {

using namespace fakes;

// Far from anything the process maps: only a guarded read through FakeMemory reaches it.
constexpr std::uint64_t base = 0x7A0000000000;

struct Header {
  std::uint16_t mz = 0x5A4D;
  std::uint32_t e_lfanew = 0x100;
  std::uint32_t pe = 0x00004550;
  std::uint32_t time_date_stamp = 0x6AF783D4;
  std::uint32_t size_of_image = 0x0B06D000;
};

// A header page as the game's module starts: the PE header only where it fits without
// overwriting e_lfanew.
std::vector<std::uint8_t> header_page(const Header& header) {
  std::vector<std::uint8_t> page(4096, 0);
  std::memcpy(page.data(), &header.mz, 2);
  std::memcpy(page.data() + 0x3C, &header.e_lfanew, 4);
  const std::uint64_t at = header.e_lfanew;
  if (at >= 0x40 && at + 84 <= page.size()) {
    std::memcpy(page.data() + at, &header.pe, 4);
    std::memcpy(page.data() + at + 8, &header.time_date_stamp, 4);
    std::memcpy(page.data() + at + 80, &header.size_of_image, 4);
  }
  return page;
}

// The build the header check chooses for a module at `base` whose header page is `header`.
const GameBuild* matching(const Header& header, KnownBuilds builds = known_builds) {
  FakeMemory memory;
  memory.put(base, header_page(header));
  return matching_build(base, builds, memory);
}

TEST(BuildHeader, TheSupportedBuildPasses) {
  FakeMemory memory;
  memory.put(base, header_page({}));
  EXPECT_EQ(matching_build(base, known_builds, memory), &supported_build);
  // The page is copied with one read; nothing at `base` is touched directly.
  EXPECT_EQ(memory.requests(), (std::vector<FakeMemory::Request>{{base, 4096}}));
}

TEST(BuildHeader, EachTestFailsOnItsOwnField) {
  struct Case {
    const char* what;
    Header header;
    std::optional<HeaderTest> failure;
  } cases[] = {
      {"no MZ", {.mz = 0x4D5A}, HeaderTest::dos_magic},
      {"e_lfanew 63", {.e_lfanew = 63}, HeaderTest::e_lfanew_range},
      {"e_lfanew 64", {.e_lfanew = 64}, std::nullopt},
      {"e_lfanew 2048", {.e_lfanew = 2048}, std::nullopt},
      {"e_lfanew 2049", {.e_lfanew = 2049}, HeaderTest::e_lfanew_range},
      {"e_lfanew 0", {.e_lfanew = 0}, HeaderTest::e_lfanew_range},
      {"e_lfanew far beyond the page", {.e_lfanew = 0xFFFFFFF0}, HeaderTest::e_lfanew_range},
      {"no PE signature", {.pe = 0x00014550}, HeaderTest::pe_signature},
      {"another TimeDateStamp", {.time_date_stamp = 0x6AF783D5}, HeaderTest::time_date_stamp},
      {"another SizeOfImage", {.size_of_image = 0x0B06E000}, HeaderTest::size_of_image},
      {"both identity fields wrong: the first test in order",
       {.time_date_stamp = 1, .size_of_image = 2},
       HeaderTest::time_date_stamp},
      {"everything wrong: the first test in order",
       {.mz = 0, .e_lfanew = 1, .pe = 0, .time_date_stamp = 1, .size_of_image = 2},
       HeaderTest::dos_magic},
  };
  for (const Case& c : cases) {
    // The tests on the page as bytes, as they are made on the start of a game file.
    const std::vector<std::uint8_t> page = header_page(c.header);
    EXPECT_EQ(
        first_failed_header_test_in(HeaderPage(page.data(), page.size()), supported_build.identity),
        c.failure)
        << c.what;
    // The same tests on the copy of a module's header page.
    EXPECT_EQ(matching(c.header), c.failure ? nullptr : &supported_build) << c.what;
  }
}

// The first build whose identity the header has is chosen, from the one copy of the page.
TEST(BuildHeader, ChoosesTheFirstOfTheBuildsWhoseHeaderTheModuleHas) {
  static constexpr GameBuild other_stamp = derive(
      supported_build, [](GameBuild& build) { build.identity.time_date_stamp = 0x5EED0B1D; });
  static constexpr GameBuild same_identity = derive(
      supported_build, [](GameBuild& build) { build.functions.get_door_comp.rva = 0x2000010; });
  struct Case {
    const char* what;
    std::vector<const GameBuild*> builds;
    const GameBuild* chosen;
  } cases[] = {
      {"only another build", {&other_stamp}, nullptr},
      {"the supported build after another", {&other_stamp, &supported_build}, &supported_build},
      {"two builds of the same identity", {&same_identity, &supported_build}, &same_identity},
      {"no build at all", {}, nullptr},
  };
  for (const Case& c : cases) {
    FakeMemory memory;
    memory.put(base, header_page({}));
    EXPECT_EQ(matching_build(base, c.builds, memory), c.chosen) << c.what;
    EXPECT_EQ(memory.requests(), (std::vector<FakeMemory::Request>{{base, 4096}})) << c.what;
  }
}

TEST(BuildHeader, AHeaderPageThatCannotBeReadWholeFails) {
  FakeMemory memory;
  std::vector<std::uint8_t> page = header_page({});
  page.resize(4095);  // the last byte of the page is missing
  memory.put(base, page);
  EXPECT_EQ(matching_build(base, known_builds, memory), nullptr);

  FakeMemory nothing;
  EXPECT_EQ(matching_build(base, known_builds, nothing), nullptr);
  EXPECT_EQ(matching_build(0xF000, known_builds, nothing), nullptr);
  // One read each: below 0x10000 none at all.
  EXPECT_EQ(nothing.requests(), (std::vector<FakeMemory::Request>{{base, 4096}}));
}

// The probe may pass while the copy does not (memory that changed in between): no test is then
// made on bytes that were never read.
TEST(BuildHeader, AFailedCopyAfterAPassingProbeFails) {
  class ProbeOnly final : public MemoryReader {
   public:
    bool copy(std::uint64_t, void* destination, std::size_t count,
              std::size_t& copied) const override {
      if (count != 1) return false;
      std::memset(destination, 0, 1);
      copied = 1;
      return true;
    }
  } reader;
  EXPECT_EQ(matching_build(base, known_builds, reader), nullptr);
}

TEST(BuildHeader, TheStandInImageHasTheSupportedHeader) {
  standin::StandInGame game;
  const auto matched = [&game] {
    return matching_build(game.image_base(), known_builds, game::process_reader());
  };
  EXPECT_EQ(matched(), &supported_build);
  game.image().set_time_date_stamp(0x6AF783D3);
  EXPECT_EQ(matched(), nullptr);
  game.image().set_time_date_stamp(0x6AF783D4);
  game.image().set_size_of_image(0x0B06C000);
  EXPECT_EQ(matched(), nullptr);
  game.image().set_size_of_image(0x0B06D000);
  game.image().set_e_lfanew(2048);
  EXPECT_EQ(matched(), &supported_build);
  game.image().set_e_lfanew(2049);
  EXPECT_EQ(matched(), nullptr);
}

// Natively, on Windows and under Wine 10 a protected header page cannot be read. Under Wine 8
// it can, and the check then runs on its copy without touching the page itself, which would
// fault.
TEST(BuildHeader, AProtectedHeaderPageIsNeverTouched) {
  standin::StandInGame game;
  game.image().make_header_unreadable();
  EXPECT_EQ(matching_build(game.image_base(), known_builds, game::process_reader()),
            testing::no_access_pages_fail() ? nullptr : &supported_build);
}

}  // namespace
}  // namespace ravelhatch::game
