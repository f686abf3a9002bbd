// The build check on a module's PE header.

#include "game/build_header.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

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

std::optional<HeaderTest> first_failure(const Header& header) {
  FakeMemory memory;
  memory.put(base, header_page(header));
  return first_failed_header_test(base, memory);
}

TEST(BuildHeader, TheSupportedBuildPasses) {
  FakeMemory memory;
  memory.put(base, header_page({}));
  EXPECT_TRUE(check_build_header(base, memory));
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
    EXPECT_EQ(first_failure(c.header), c.failure) << c.what;
    // The same tests on the page as bytes, as they are made on the start of a game file.
    const std::vector<std::uint8_t> page = header_page(c.header);
    EXPECT_EQ(first_failed_header_test_in(HeaderPage(page.data(), page.size())), c.failure)
        << c.what;
  }
}

TEST(BuildHeader, AHeaderPageThatCannotBeReadWholeFails) {
  FakeMemory memory;
  std::vector<std::uint8_t> page = header_page({});
  page.resize(4095);  // the last byte of the page is missing
  memory.put(base, page);
  EXPECT_EQ(first_failed_header_test(base, memory), HeaderTest::header_page_readable);

  FakeMemory nothing;
  EXPECT_EQ(first_failed_header_test(base, nothing), HeaderTest::header_page_readable);
  EXPECT_EQ(first_failed_header_test(0xF000, nothing), HeaderTest::header_page_readable);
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
  EXPECT_EQ(first_failed_header_test(base, reader), HeaderTest::header_page_readable);
}

TEST(BuildHeader, TheStandInImageHasTheSupportedHeader) {
  standin::StandInGame game;
  EXPECT_TRUE(check_build_header(game.image_base(), game::process_reader()));
  game.image().set_time_date_stamp(0x6AF783D3);
  EXPECT_EQ(first_failed_header_test(game.image_base(), game::process_reader()),
            HeaderTest::time_date_stamp);
  game.image().set_time_date_stamp(0x6AF783D4);
  game.image().set_size_of_image(0x0B06C000);
  EXPECT_EQ(first_failed_header_test(game.image_base(), game::process_reader()),
            HeaderTest::size_of_image);
  game.image().set_size_of_image(0x0B06D000);
  game.image().set_e_lfanew(2048);
  EXPECT_TRUE(check_build_header(game.image_base(), game::process_reader()));
  game.image().set_e_lfanew(2049);
  EXPECT_EQ(first_failed_header_test(game.image_base(), game::process_reader()),
            HeaderTest::e_lfanew_range);
}

// Natively, on Windows and under Wine 10 a protected header page cannot be read. Under Wine 8
// it can, and the check then runs on its copy without touching the page itself, which would
// fault.
TEST(BuildHeader, AProtectedHeaderPageIsNeverTouched) {
  standin::StandInGame game;
  game.image().make_header_unreadable();
  if (testing::no_access_pages_fail()) {
    EXPECT_EQ(first_failed_header_test(game.image_base(), game::process_reader()),
              HeaderTest::header_page_readable);
  } else {
    EXPECT_TRUE(check_build_header(game.image_base(), game::process_reader()));
  }
}

}  // namespace
}  // namespace ravelhatch::game
