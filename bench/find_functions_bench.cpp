// ravelhatch-check --find over a code section of 200 MiB, in bytes per second, next to memchr
// over the same bytes (a search for a byte that does not occur there, so that memchr reads them
// all).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "byte_source.hpp"
#include "function_search.hpp"
#include "pe_file.hpp"

namespace ravelhatch::check {
namespace {

constexpr std::size_t section_bytes = std::size_t{200} << 20;

// A byte value that no function's leading bytes hold.
std::uint8_t absent_byte() {
  static const std::uint8_t absent = [] {
    for (unsigned value = 0; value < 256; ++value) {
      bool used = false;
      for (const game::GameFunctionRow& row : game::supported_build.rows()) {
        for (std::uint8_t byte : row.expected_bytes) used = used || byte == value;
      }
      if (!used) return static_cast<std::uint8_t>(value);
    }
    return std::uint8_t{0};
  }();
  return absent;
}

// Every byte value but absent_byte() in a fixed pseudo-random order, with the functions'
// leading bytes in a few places.
const std::vector<std::uint8_t>& code_bytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> made(section_bytes);
    std::uint64_t state = 0x9E3779B97F4A7C15;
    for (std::uint8_t& byte : made) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      const auto value = static_cast<std::uint8_t>(state % 255);
      byte = value >= absent_byte() ? static_cast<std::uint8_t>(value + 1) : value;
    }
    for (std::size_t row = 0; row < game::game_functions.size(); ++row) {
      const auto expected = game::supported_build.rows()[row].expected_bytes;
      std::memcpy(made.data() + (row + 1) * (section_bytes / 9), expected.data(), expected.size());
    }
    return made;
  }();
  return bytes;
}

PeFile one_code_section() {
  PeFile file;
  file.file_size = section_bytes;
  file.sections.push_back({".text", 0x1000, static_cast<std::uint32_t>(section_bytes),
                           static_cast<std::uint32_t>(section_bytes), 0, 0x60000020});
  return file;
}

void find_functions_200mib(benchmark::State& state) {
  const MemorySource source(code_bytes());
  const PeFile file = one_code_section();
  for (auto _ : state) {
    const FunctionSearch search = find_functions(file, source);
    if (search.functions[0].count != 1) state.SkipWithError("the function was not found once");
    benchmark::DoNotOptimize(search);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * section_bytes));
}
BENCHMARK(find_functions_200mib)->Unit(benchmark::kMillisecond);

void memchr_200mib(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = code_bytes();
  for (auto _ : state) {
    // Without the clobber the compiler may search once for all iterations.
    benchmark::ClobberMemory();
    const void* found = std::memchr(bytes.data(), absent_byte(), bytes.size());
    if (found != nullptr) state.SkipWithError("the byte occurs");
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * section_bytes));
}
BENCHMARK(memchr_200mib)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ravelhatch::check

BENCHMARK_MAIN();
