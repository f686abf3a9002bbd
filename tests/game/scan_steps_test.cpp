// Binding by the image scan in a crowded address space: thousands of extra allocations below the
// image, each the first committed region of its allocation and so a candidate that costs one
// guarded read. Binding takes steps, ends bound to the image, and the figures (the longest step,
// the steps to bind, the total time) are printed for the record. The count of allocations is
// 2,000, or RAVELHATCH_SCAN_ALLOCATIONS.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "game/binding.hpp"
#include "game/builds/known_builds.hpp"
#include "platform/platform.hpp"
#include "standin/host_os.hpp"
#include "standin/stand_in_game.hpp"
#include "support/captured_log.hpp"
#include "test_pages.hpp"

namespace ravelhatch::game {
namespace {

using namespace fakes;

int allocation_count() {
  // Read once, before any thread of the test starts.
  const char* text = std::getenv("RAVELHATCH_SCAN_ALLOCATIONS");  // NOLINT(concurrency-mt-unsafe)
  int count = 2000;
  if (text != nullptr) std::from_chars(text, text + std::strlen(text), count);
  return std::max(1, count);
}

// Pages committed each in an allocation of its own, below `ceiling` where the system places new
// allocations upwards (Windows), and placed one by one below it otherwise.
class Allocations {
 public:
  Allocations(int count, std::uint64_t ceiling) {
    std::uint64_t at = ceiling;
    while (bases_.size() < static_cast<std::size_t>(count) && at > 0x1000000) {
      at -= 2 * page;  // a free page between two allocations keeps them apart
      void* base = standin::reserve_memory(page, reinterpret_cast<void*>(at));
      if (base == nullptr) continue;
      bases_.push_back(base);
      if (!standin::commit_memory(base, page, standin::PageAccess::read_write)) break;
    }
  }
  explicit Allocations(int count) {
    for (int i = 0; i < count; ++i) {
      void* base = standin::reserve_memory(page);
      if (base == nullptr) break;
      bases_.push_back(base);
      if (!standin::commit_memory(base, page, standin::PageAccess::read_write)) break;
    }
  }
  ~Allocations() {
    for (void* base : bases_) standin::release_memory(base, page);
  }
  Allocations(const Allocations&) = delete;
  Allocations& operator=(const Allocations&) = delete;

  std::size_t size() const { return bases_.size(); }
  std::size_t below(std::uint64_t address) const {
    return static_cast<std::size_t>(std::ranges::count_if(
        bases_, [address](void* base) { return reinterpret_cast<std::uint64_t>(base) < address; }));
  }

 private:
  std::vector<void*> bases_;
};

double milliseconds(vocab::MonotonicTime from, vocab::MonotonicTime to) {
  return std::chrono::duration<double, std::milli>(vocab::elapsed_between(from, to)).count();
}

TEST(ImageScanSteps, ACrowdedAddressSpaceIsScannedInStepsUntilTheImageIsBound) {
  const int count = allocation_count();
  testing::CapturedLog log;
  // Windows places new allocations upwards: the extra ones come first and the image above them.
  // Natively new mappings go downwards, so the extra ones are placed below the image.
  const bool upwards = standin::exports_have_ordinals();
  std::optional<Allocations> first;
  if (upwards) first.emplace(count);
  standin::StandInGame game;
  std::optional<Allocations> second;
  if (!upwards) second.emplace(count, game.image_base());
  const Allocations& allocations = upwards ? *first : *second;
  ASSERT_EQ(allocations.size(), static_cast<std::size_t>(count));
  const std::size_t below = allocations.below(game.image_base());

  const platform::MonotonicClock& clock = platform::system_clock();
  BindingSearch search;
  int steps = 0;
  double longest_ms = 0;
  const vocab::MonotonicTime started = clock.now();
  BindingStep step{BindingStep::Outcome::searching, std::nullopt};
  while (step.outcome == BindingStep::Outcome::searching) {
    const vocab::MonotonicTime step_started = clock.now();
    step =
        continue_binding(search, TargetImageQuery{}, clock, game::process_memory(), known_builds);
    longest_ms = std::max(longest_ms, milliseconds(step_started, clock.now()));
    ++steps;
  }
  const double total_ms = milliseconds(started, clock.now());

  ASSERT_EQ(step.outcome, BindingStep::Outcome::bound) << ::testing::PrintToString(log.texts());
  EXPECT_EQ(step.binding->image_base(), game.image_base());
  std::cout << "scan figures: " << count << " extra allocations (" << below
            << " below the image): longest step " << longest_ms << " ms, " << steps
            << " steps to bind, " << total_ms << " ms in all\n";
  RecordProperty("longest_step_ms", std::to_string(longest_ms));
  RecordProperty("steps", std::to_string(steps));
  RecordProperty("total_ms", std::to_string(total_ms));
}

}  // namespace
}  // namespace ravelhatch::game
