// A pass over a world where the game's pointers lead into a guard page: a stale or garbage
// pointer into another thread's stack guard page. The system's copy of a guard page disarms it
// on Windows and under Wine 10, and a thread's stack then no longer grows; so no read of the
// pass may reach such a page. Each read that meets one fails as an unreadable read, without a
// request, and the page keeps its guard. Where the system's copy leaves the guard (Wine 8), the
// same holds: there the reads are refused all the same. Only Windows and Wine have guard pages.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "door_world.hpp"
#include "game/test_pages.hpp"
#include "standin/game_layout.hpp"
#include "standin/host_os.hpp"
#include "support/unreadable_memory.hpp"

namespace ravelhatch::testing {
namespace {

using game::fakes::page;
using game::fakes::TestPages;

// Pages 0 to 3 readable, page 4 guarded, page 5 readable.
constexpr std::size_t guard_index = 4;

struct GuardPageCase {
  const char* what;
  // Puts into the world the pointer of the case, given the first address of the guard page.
  void (*arrange)(standin::StandInGame& game, std::uint64_t guard);
  // The ordinary door beside it is opened by the same pass.
  bool door_beside_opens = true;
};
void PrintTo(const GuardPageCase& c, std::ostream* out) { *out << c.what; }

standin::EntitySpec door_whose(standin::DoorSpec door) { return door_entity(1.0f, 0, 0, door); }

standin::EntitySpec door_with_model_record_at(std::uint64_t record) {
  standin::EntitySpec spec = door_entity(1.0f);
  spec.model_record_field = record;
  return spec;
}

constexpr std::uint64_t model_id_offset = standin::game_layout::objects.model_record.model_id;

class GuardPagePass : public ::testing::TestWithParam<GuardPageCase> {
 protected:
  void SetUp() override {
    if (!guard_page_behaviour().made) GTEST_SKIP() << no_guard_pages;
    for (std::size_t n = 0; n < 6; ++n) pages_.commit(n);
    pages_.protect(guard_index, standin::PageAccess::guarded);
    world_.block_reads = true;
  }
  std::uint64_t guard() const { return pages_.address(guard_index); }

  TestPages pages_{6};
  DoorWorld world_;
};

TEST_P(GuardPagePass, ReadsNothingOfTheGuardPageAndLeavesItsGuard) {
  const std::uint32_t beside = world_.game.add_entity(door_entity(2.0f));
  GetParam().arrange(world_.game, guard());
  world_.pass();
  EXPECT_EQ(standin::page_guard_armed(pages_.bytes(guard_index)), true)
      << "a read of the pass disarmed the guard page"
      << (guard_page_behaviour().disarmed_by_system_copy ? "" : " (not by the system's copy)");
  EXPECT_EQ(world_.memory.requests_touching(guard(), page), 0u);
  EXPECT_FALSE(world_.scan_state.pass_under_way());
  EXPECT_EQ(world_.game.open_requests(beside), GetParam().door_beside_opens ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardPagePass,
    ::testing::Values(
        GuardPageCase{"a_model_record_on_it",
                      [](standin::StandInGame& game, std::uint64_t guard) {
                        game.add_entity(door_with_model_record_at(guard + 0x100));
                      }},
        // The model id lies on the page before it, the direct hash on it.
        GuardPageCase{"a_model_record_running_into_it",
                      [](standin::StandInGame& game, std::uint64_t guard) {
                        game.add_entity(door_with_model_record_at(guard - 4 - model_id_offset));
                      }},
        GuardPageCase{"a_door_component_on_it",
                      [](standin::StandInGame& game, std::uint64_t guard) {
                        game.add_entity(door_whose({.reported_component = guard + 0x100}));
                      }},
        GuardPageCase{"a_door_component_running_into_it",
                      [](standin::StandInGame& game, std::uint64_t guard) {
                        game.add_entity(door_whose({.reported_component = guard - 0x80}));
                      }},
        GuardPageCase{"a_lock_object_on_it",
                      [](standin::StandInGame& game, std::uint64_t guard) {
                        game.add_entity(door_whose({.lock_field = guard + 0x100}));
                      }},
        // The pool's elements from four pages before it, so that the end of the one chunk of
        // 64 slots of 256 bytes lies on it.
        GuardPageCase{"the_end_of_a_chunk",
                      [](standin::StandInGame& game, std::uint64_t guard) {
                        game.override_pool_descriptor({.data = guard - 4 * page + 0x800});
                      },
                      false}),
    [](const auto& test) { return std::string(test.param.what); });

}  // namespace
}  // namespace ravelhatch::testing
