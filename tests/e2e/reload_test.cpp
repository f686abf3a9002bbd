// Nothing of the plug-in outlives it: loading, initialising, ticking, shutting down and unloading
// it thousands of times loses no thread-local storage slot and leaves no vectored exception
// handler behind (Windows), and init and shutdown cycled thousands of times keep the memory flat
// (natively under LeakSanitizer, which also reports any leak when the program ends).

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "standin/host_os.hpp"
#include "standin/stand_in_host.hpp"
#include "support/logged_lines.hpp"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes in live allocations (its interface header does not
// come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define RAVELHATCH_COUNTS_ALLOCATED_BYTES 1
#endif

#ifdef RAVELHATCH_COUNTS_ALLOCATED_BYTES
// Freed memory goes straight back, so that the count of live allocations is not hidden behind
// the sanitizer's quarantine of freed blocks.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}
#endif

namespace ravelhatch::testing {
namespace {

// What the host names as the game image: readable memory without a PE header, so that binding
// ends at the first interval tick with "not the expected build".
const std::array<std::byte, 4096> not_an_image{};

const std::string registered_line = logged_text(host::line<host::MessageId::tick_registered>());

// The bytes in use: the sanitizer's count of live allocations where there is one, else the
// process's own memory.
std::uint64_t memory_in_use() {
#ifdef RAVELHATCH_COUNTS_ALLOCATED_BYTES
  return __sanitizer_get_current_allocated_bytes();
#else
  return standin::private_memory_bytes();
#endif
}

// One life of the plug-in in a fresh host: an init that fails when the host's log throws (so
// that an exception passes through the plug-in's code), an init that works, ticks across an
// interval, shutdown, unload.
void one_life() {
  standin::StandInHost host;
  host.options.target_image_base = reinterpret_cast<std::uint64_t>(not_an_image.data());
  host.on_line([](const standin::LoggedLine& line) {
    if (line.text == registered_line) throw std::runtime_error("the host's log fails");
  });
  ASSERT_EQ(host.init(), 8);
  host.on_line({});
  ASSERT_EQ(host.init(), 0);
  host.tick(0.5);
  host.tick(0.6);
  host.shutdown();
  ASSERT_EQ(host.live_registrations(), 0u);
}

TEST(Reload, TwoThousandLivesInFreshHostsLeaveNothingBehind) {
  // The first lives make what the host and the system make once.
  for (int i = 0; i < 20; ++i) ASSERT_NO_FATAL_FAILURE(one_life());
  const std::optional<std::uint32_t> free_slot = standin::lowest_free_tls_slot();
  const std::uint64_t memory = memory_in_use();

  constexpr int lives = 2000;
  for (int i = 0; i < lives; ++i) ASSERT_NO_FATAL_FAILURE(one_life()) << "life " << i;

  EXPECT_EQ(standin::lowest_free_tls_slot(), free_slot) << "thread-local storage slots were lost";
  // A vectored handler left pointing into the unloaded library would fault here.
  if (const std::optional<bool> taken = standin::raise_through_vectored_handlers()) {
    EXPECT_TRUE(*taken);
  }
  const std::uint64_t after = memory_in_use();
  const std::uint64_t growth = after > memory ? after - memory : 0;
  RecordProperty("memory_growth_bytes", std::to_string(growth));
  EXPECT_LT(growth, 8u << 20) << "the host's memory grew by " << growth << " bytes";
}

TEST(Reload, TenThousandInitShutdownCyclesKeepTheMemoryFlat) {
  standin::StandInHost host;
  host.options.target_image_base = reinterpret_cast<std::uint64_t>(not_an_image.data());
  const auto cycle = [&host] {
    ASSERT_EQ(host.init(), 0);
    host.tick(1.0);
    host.shutdown();
    host.clear_lines();
  };
  for (int i = 0; i < 100; ++i) ASSERT_NO_FATAL_FAILURE(cycle());
  const std::uint64_t memory = memory_in_use();
  constexpr int cycles = 10'000;
  for (int i = 0; i < cycles; ++i) ASSERT_NO_FATAL_FAILURE(cycle()) << "cycle " << i;
  const std::uint64_t after = memory_in_use();
  const std::uint64_t growth = after > memory ? after - memory : 0;
  // The host keeps a record per init (a few dozen bytes each); the plug-in must keep nothing.
  EXPECT_LT(growth, 2u << 20) << "memory in use grew by " << growth << " bytes";
}

}  // namespace
}  // namespace ravelhatch::testing
