// Binding the game in the own process: the stand-in game's image, found through the host or by
// the scan, checked and verified, with the lines it logs.

#include "game/binding.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/builds/known_builds.hpp"
#include "host/line.hpp"
#include "memory_fakes.hpp"
#include "standin/binding_at_once.hpp"
#include "standin/host_os.hpp"
#include "standin/manual_clock.hpp"
#include "standin/regions_below_image.hpp"
#include "standin/stand_in_game.hpp"
#include "support/captured_log.hpp"
#include "support/hex_text.hpp"
#include "support/logged_lines.hpp"
#include "support/unreadable_memory.hpp"
#include "test_pages.hpp"

namespace ravelhatch::game {
namespace {

using namespace fakes;
using host::TargetImageAnswer;
using Lines = std::vector<standin::LoggedLine>;

using host::line;
using host::MessageId;
using testing::logged;

standin::LoggedLine ready_line(std::uint64_t base) {
  return logged(testing::verified_build_line(base));
}

standin::LoggedLine scanning_line(std::string_view status) {
  return logged(line<MessageId::target_image_status>(status));
}

const standin::LoggedLine not_found_line = logged(line<MessageId::game_image_not_found>());

// A host that answers target_image as a test says, and counts the questions.
struct Host {
  TargetImageQuery query() {
    return [this]() -> std::optional<TargetImageAnswer> {
      ++asked;
      return answer;
    };
  }
  std::optional<TargetImageAnswer> answer;
  int asked = 0;
};

class Binding : public ::testing::Test {
 protected:
  std::optional<GameBinding> bind(Host& host) {
    return standin::bind_game_image(host.query(), {process_reader(), regions});
  }

  testing::CapturedLog log;
  CountingRegions regions;
  standin::StandInGame game;
};

TEST_F(Binding, FindsVerifiesAndBindsTheStandInImage) {
  Host host;  // offers no target_image
  const std::optional<GameBinding> binding = bind(host);
  ASSERT_TRUE(binding.has_value()) << ::testing::PrintToString(log.texts());
  const std::uint64_t base = game.image_base();
  EXPECT_EQ(binding->image_base(), base);
  EXPECT_EQ(binding->functions, BoundFunctions(supported_build, base));
  EXPECT_EQ(log.lines(), (Lines{ready_line(base)}));
  EXPECT_GT(regions.queries, 0);
  // Binding calls no game function.
  EXPECT_TRUE(game.calls().empty());
}

TEST_F(Binding, TakesTheBaseTheHostNamesWithoutAScan) {
  Host host{TargetImageAnswer{0, game.image_base()}};
  const std::optional<GameBinding> binding = bind(host);
  ASSERT_TRUE(binding.has_value());
  EXPECT_EQ(binding->image_base(), game.image_base());
  EXPECT_EQ(host.asked, 1);
  // No walk: one region query per function row, whose page must be executable.
  EXPECT_EQ(regions.queries, static_cast<int>(game_functions.size()));
  EXPECT_EQ(log.lines(), (Lines{ready_line(game.image_base())}));
}

// A copy of the image that cannot be executed (the game's file mapped as data) has the header
// and the bytes: named by the host it leaves the plug-in inactive, found by the scan it is passed
// over. Either way no game function is called.
TEST_F(Binding, ACopyOfTheImageThatCannotBeExecutedIsRefused) {
  struct Case {
    const char* what;
    std::vector<GameFunction> data;
    host::Line reason;
  } cases[] = {
      {"all of it", {}, line<MessageId::function_not_executable>("get_door_comp", "0x4fbbe70")},
      {"one row only",
       {&GameFunctions::door_comp_get_open_ratio},
       line<MessageId::function_not_executable>("door_comp_get_open_ratio", "0x3ae9520")},
      {"the row that is never called",
       {&GameFunctions::object_pool_entity_lookup},
       line<MessageId::function_not_executable>("object_pool_entity_lookup", "0x54aa3e0")},
  };
  for (const Case& c : cases) {
    standin::StandInImage& copy = game.add_image();
    if (c.data.empty()) copy.make_all_functions_data();
    for (const GameFunction function : c.data) copy.make_function_data(function);
    testing::CapturedLog case_log;
    Host host{TargetImageAnswer{0, copy.base()}};
    EXPECT_EQ(bind(host), std::nullopt) << c.what;
    EXPECT_EQ(case_log.lines(), (Lines{logged(c.reason)})) << c.what;
  }
  EXPECT_TRUE(game.calls().empty());
}

// The own process's memory, with the reads that begin at `base` counted.
class ReadsAt final : public MemoryReader {
 public:
  explicit ReadsAt(std::uint64_t base) : base_(base) {}
  bool copy(std::uint64_t address, void* destination, std::size_t count,
            std::size_t& copied) const override {
    if (address == base_) ++reads;
    return process_reader().copy(address, destination, count, copied);
  }
  mutable int reads = 0;

 private:
  std::uint64_t base_;
};

// Found by the scan or named by the host, the image's header page is read once: binding
// verifies the build that the scan's header check chose.
TEST_F(Binding, ReadsTheHeaderPageOnce) {
  struct Case {
    const char* what;
    std::optional<TargetImageAnswer> answer;
  } cases[] = {
      {"found by the scan", std::nullopt},
      {"named by the host", TargetImageAnswer{0, game.image_base()}},
  };
  for (const Case& c : cases) {
    const ReadsAt header(game.image_base());
    Host host{c.answer};
    ASSERT_TRUE(standin::bind_game_image(host.query(), {header, regions}).has_value()) << c.what;
    EXPECT_EQ(header.reads, 1) << c.what;
  }
}

TEST_F(Binding, TheScanBindsTheRealImageAboveACopyThatCannotBeExecuted) {
  standin::StandInImage& other = game.add_image();
  standin::StandInImage& lower = other.base() < game.image_base() ? other : game.image();
  standin::StandInImage& higher = other.base() < game.image_base() ? game.image() : other;
  lower.make_all_functions_data();
  Host host;
  const std::optional<GameBinding> binding = bind(host);
  ASSERT_TRUE(binding.has_value()) << ::testing::PrintToString(log.texts());
  EXPECT_EQ(binding->image_base(), higher.base());
}

// The scan runs in steps: with a clock that moves 1 ms at every reading a step ends after ten
// regions, and binding answers `searching` until the scan reaches the image.
TEST_F(Binding, ScanStepsReportSearchingUntilTheImageIsFound) {
  // A fixed walk below the image, whatever the test process maps there.
  const standin::RegionsBelowImage regions_below(game.image_base(), 8);
  // Every reading of the clock ends the step's budget: one region per step.
  standin::ManualClock clock;
  clock.step_every_reading(image_scan_step_budget);
  BindingSearch search;
  Host host{TargetImageAnswer{7, 0}};
  int searching = 0;
  BindingStep step{BindingStep::Outcome::searching, std::nullopt};
  while (step.outcome == BindingStep::Outcome::searching && searching < 100'000) {
    step = continue_binding(search, host.query(), clock, {process_reader(), regions_below},
                            known_builds);
    if (step.outcome == BindingStep::Outcome::searching) ++searching;
  }
  ASSERT_EQ(step.outcome, BindingStep::Outcome::bound);
  EXPECT_EQ(step.binding->image_base(), game.image_base());
  EXPECT_EQ(searching, static_cast<int>(regions_below.regions_before_image()));
  EXPECT_EQ(host.asked, 1);
  // The warning once, the ready line once.
  EXPECT_EQ(log.lines(), (Lines{scanning_line("7"), ready_line(game.image_base())}));
}

TEST_F(Binding, ScansWhenTheHostHasNoBase) {
  struct Case {
    TargetImageAnswer answer;
    const char* status;
  } cases[] = {{{0, 0}, "0"},
               {{-5, 0}, "-5"},
               {{-2147483647 - 1, 0x140000000}, "-2147483648"},
               {{3, game.image_base()}, "3"}};
  for (const Case& c : cases) {
    testing::CapturedLog case_log;
    Host host{c.answer};
    const std::optional<GameBinding> binding = bind(host);
    ASSERT_TRUE(binding.has_value()) << c.status;
    EXPECT_EQ(binding->image_base(), game.image_base());
    EXPECT_EQ(case_log.lines(), (Lines{scanning_line(c.status), ready_line(game.image_base())}));
  }
}

TEST_F(Binding, AWrongModuleNamedByTheHostLeavesThePluginInactiveWithoutAScan) {
  game.image().set_size_of_image(0x0B06C000);
  Host host{TargetImageAnswer{0, game.image_base()}};
  EXPECT_EQ(bind(host), std::nullopt);
  EXPECT_EQ(regions.queries, 0);
  EXPECT_EQ(
      log.lines(),
      (Lines{logged(testing::not_the_expected_build_line(game.image_base(), supported_build))}));
}

TEST_F(Binding, AHostBaseWithNothingThereIsAWrongModuleToo) {
  TestPages pages(1);
  const std::uint64_t nothing = pages.address(0);
  pages.release();
  Host host{TargetImageAnswer{0, nothing}};
  EXPECT_EQ(bind(host), std::nullopt);
  EXPECT_EQ(regions.queries, 0);
  EXPECT_EQ(log.lines(),
            (Lines{logged(testing::not_the_expected_build_line(nothing, supported_build))}));
}

TEST_F(Binding, AnImageOfAnotherBuildIsNotFoundByTheScan) {
  game.image().set_time_date_stamp(0x6AF783D5);
  Host host;
  EXPECT_EQ(bind(host), std::nullopt);
  EXPECT_EQ(log.lines(), (Lines{not_found_line}));
}

TEST_F(Binding, AnEmptyQueryCountsAsAHostWithoutTheService) {
  const std::optional<GameBinding> binding =
      standin::bind_game_image(TargetImageQuery{}, {process_reader(), regions});
  ASSERT_TRUE(binding.has_value());
  EXPECT_EQ(log.lines(), (Lines{ready_line(game.image_base())}));
}

TEST_F(Binding, AFunctionThatFailsLeavesThePluginInactiveAndCallsNothing) {
  struct Case {
    std::vector<GameFunction> changed;
    host::Line reason;
  } cases[] = {
      {{&GameFunctions::object_pool_entity_lookup},
       line<MessageId::function_not_matching>("object_pool_entity_lookup", "0x54aa3e0")},
      {{&GameFunctions::door_comp_get_open_ratio, &GameFunctions::door_set_flag_layer},
       line<MessageId::function_not_matching>("door_set_flag_layer", "0x1360120")},
  };
  for (const Case& c : cases) {
    standin::StandInImage& image = game.add_image();
    for (const GameFunction function : c.changed) {
      image.change_function_byte(function, 17,
                                 supported_build.row(function).expected_bytes[17] ^ 0xFF);
    }
    testing::CapturedLog case_log;
    Host host{TargetImageAnswer{0, image.base()}};
    EXPECT_EQ(bind(host), std::nullopt);
    EXPECT_EQ(case_log.lines(), (Lines{logged(c.reason)}));
  }
  EXPECT_TRUE(game.calls().empty());
}

TEST_F(Binding, AFunctionOnAnUnreadablePageIsNotReadable) {
  if (!testing::no_access_pages_fail()) GTEST_SKIP() << testing::no_access_pages_read;
  game.image().make_function_unreadable(&GameFunctions::door_set_open_ratio);
  Host host;
  EXPECT_EQ(bind(host), std::nullopt);
  EXPECT_EQ(
      log.lines(),
      (Lines{logged(line<MessageId::function_not_readable>("door_set_open_ratio", "0x5e8200"))}));
}

// Where a protected page reads like any other (Wine 8), its bytes are compared on a copy, so
// the verification gives its answer without touching the page, which would fault.
TEST_F(Binding, AProtectedFunctionPageIsNeverTouched) {
  const GameFunction function = &GameFunctions::get_model_info_by_id;
  game.image().change_function_byte(function, 40,
                                    supported_build.row(function).expected_bytes[40] ^ 0xFF);
  game.image().make_function_unreadable(function);
  Host host;
  EXPECT_EQ(bind(host), std::nullopt);
  const host::Line reason =
      testing::no_access_pages_fail()
          ? line<MessageId::function_not_readable>("get_model_info_by_id", "0x4e929d0")
          : line<MessageId::function_not_matching>("get_model_info_by_id", "0x4e929d0");
  EXPECT_EQ(log.lines(), (Lines{logged(reason)}));
}

TEST(BindingWithoutAnImage, SaysTheImageWasNotFound) {
  testing::CapturedLog log;
  standin::StandInGame game(standin::GameOptions{.with_image = false});
  EXPECT_EQ(standin::bind_game_image(TargetImageQuery{}, game::process_memory()), std::nullopt);
  EXPECT_EQ(log.lines(), (Lines{not_found_line}));
}

}  // namespace
}  // namespace ravelhatch::game
