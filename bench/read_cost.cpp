// read_cost: what one guarded read of the own process costs by its size, next to one 8-byte read
// measured in the same run. Under Wine 8 every guarded read is a round trip to the wineserver,
// so the ratios tell how many bytes one read may copy before the copying, not the round trip, is
// what it costs; Wine 10 copies in the process, as Windows does. Then what one question to the
// regions costs, which a call asks once for each region it reads in before its first read there,
// next to the same 8-byte read. Plain C++ without Google Benchmark, so that the Windows build has
// it too.
//
//     read_cost [--repeats N]      (default 30; the test command's smoke run uses 1)

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

#include "cost_run.hpp"
#include "game/guarded_read.hpp"
#include "game/region_query.hpp"
#include "standin/host_os.hpp"

namespace {

using namespace ravelhatch;

constexpr std::size_t kib = 1024;
constexpr std::array<std::size_t, 7> sizes = {8,         4 * kib,    16 * kib,  64 * kib,
                                              256 * kib, 1024 * kib, 4096 * kib};
constexpr std::size_t largest = sizes.back();
constexpr int default_repeats = 30;
constexpr int most_repeats = 100'000;

// Microseconds of one guarded read of `count` bytes; negative when the read failed.
[[nodiscard]] double time_one_read(const std::byte* source, std::byte* destination,
                                   std::size_t count) {
  const auto started = std::chrono::steady_clock::now();
  const bool read = game::guarded_read_bytes(reinterpret_cast<std::uintptr_t>(source), destination,
                                             count, game::process_reader());
  const auto ended = std::chrono::steady_clock::now();
  if (!read) return -1;
  return std::chrono::duration<double, std::micro>(ended - started).count();
}

// Microseconds of one question to the regions of the own process about `address`; negative when
// it found no readable region there.
[[nodiscard]] double time_one_region_query(const std::byte* address) {
  const auto started = std::chrono::steady_clock::now();
  const std::optional<platform::MemoryRegion> region =
      game::process_regions().region_at(reinterpret_cast<std::uintptr_t>(address));
  const auto ended = std::chrono::steady_clock::now();
  if (!region || !region->readable) return -1;
  return std::chrono::duration<double, std::micro>(ended - started).count();
}

void print_size(std::size_t bytes) {
  if (bytes < kib) {
    std::printf("%7zu B  ", bytes);
  } else {
    std::printf("%7zu KiB", bytes / kib);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = 0;
  if (!bench::parse_repeats(argc, argv, default_repeats, most_repeats, repeats)) {
    std::fprintf(stderr, "usage: read_cost [--repeats N]  (N from 1 to %d)\n", most_repeats);
    return 2;
  }
  // Both buffers written once, so that every page is committed before the first timed read.
  std::vector<std::byte> source(largest, std::byte{0x5a});
  std::vector<std::byte> destination(largest, std::byte{0});

  // One untimed read of each size first. Then the sizes take turns in every round, in an order
  // shuffled anew each round, so that a burst of load on the machine, or what the read before
  // leaves in the caches (a 4 MiB copy evicts them), stretches every size alike.
  // The region query takes its turn in each round too, after a read of a size of that round.
  std::array<std::vector<double>, sizes.size()> times;
  std::vector<double> query_times;
  std::array<std::size_t, sizes.size()> order;
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::mt19937 shuffle_source(std::random_device{}());
  for (int round = -1; round < repeats; ++round) {
    std::shuffle(order.begin(), order.end(), shuffle_source);
    for (const std::size_t s : order) {
      const double us = time_one_read(source.data(), destination.data(), sizes[s]);
      if (us < 0) {
        std::fprintf(stderr, "read_cost: a guarded read of %zu bytes failed\n", sizes[s]);
        return 1;
      }
      if (round >= 0) times[s].push_back(us);
      if (s == 0) {
        const double query_us = time_one_region_query(source.data());
        if (query_us < 0) {
          std::fprintf(stderr, "read_cost: the regions have no readable region at the source\n");
          return 1;
        }
        if (round >= 0) query_times.push_back(query_us);
      }
    }
  }
  if (std::memcmp(source.data(), destination.data(), largest) != 0) {
    std::fprintf(stderr, "read_cost: the bytes read differ from the source\n");
    return 1;
  }

  std::array<bench::Spread, sizes.size()> spreads;
  for (std::size_t s = 0; s < sizes.size(); ++s) spreads[s] = bench::spread_of(times[s]);
  const bench::Spread one_read = spreads[0];
  const bench::Spread page = spreads[1];
  std::printf("read_cost: one guarded read of the own process, on %s; reads of each size: %d\n",
              standin::system_name().c_str(), repeats);
  std::printf("%11s %11s %11s %13s %10s %20s\n", "size", "median us", "p90 us", "median / 8 B",
              "p90 / 8 B", "us per KiB > 4 KiB");
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    print_size(sizes[s]);
    std::printf(" %11.1f %11.1f %13.2f %10.2f", spreads[s].median_us, spreads[s].p90_us,
                spreads[s].median_us / one_read.median_us, spreads[s].p90_us / one_read.p90_us);
    if (sizes[s] > 4 * kib) {
      const double extra_kib = static_cast<double>(sizes[s] - 4 * kib) / kib;
      std::printf(" %20.2f", (spreads[s].median_us - page.median_us) / extra_kib);
    }
    std::printf("\n");
  }
  // What one round trip is worth in copying: the 8-byte read's time over the cost of a KiB
  // beyond the first page, taken from the 1 MiB reads (large enough that noise in the small
  // ones hardly moves it).
  const std::size_t mib_at = 5;
  const double per_kib = (spreads[mib_at].median_us - page.median_us) /
                         (static_cast<double>(sizes[mib_at] - 4 * kib) / kib);
  if (per_kib > 0) {
    std::printf("one 8-byte read costs as much as copying %.1f KiB beyond 4 KiB\n",
                one_read.median_us / per_kib);
  }
  const bench::Spread query = bench::spread_of(query_times);
  std::printf(
      "one region query, asked once per region a call reads in: median %.2f us, p90 %.2f us"
      ", %.2f and %.2f times one 8-byte read\n",
      query.median_us, query.p90_us, query.median_us / one_read.median_us,
      query.p90_us / one_read.p90_us);
  return 0;
}
