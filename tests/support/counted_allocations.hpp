#pragma once

// For a test program that counts the memory its code allocates: counted_allocations.cpp, a source
// of that program, replaces the program's global allocation functions.

#include <atomic>

namespace ravelhatch::testing {

namespace allocation_count {
// Allocations are counted while this is set.
extern std::atomic<bool> counting;
// Allocations made while counting.
extern std::atomic<long> allocations;
// The bytes asked for by the allocations made while counting that are not yet freed, whenever
// they are freed: what the code run while counting still holds.
extern std::atomic<long long> bytes_held;
}  // namespace allocation_count

// The allocations that `run` makes.
template <typename Run>
long allocations_during(const Run& run) {
  allocation_count::allocations = 0;
  allocation_count::counting = true;
  run();
  allocation_count::counting = false;
  return allocation_count::allocations.load();
}

// Runs `run` with its allocations counted in bytes_held, as part of what some code holds.
template <typename Run>
void holding_counted(const Run& run) {
  const bool was_counting = allocation_count::counting.exchange(true);
  run();
  allocation_count::counting = was_counting;
}

// Runs `run` with its allocations left out of the count (a test's own bookkeeping inside code
// that is counted).
template <typename Run>
void uncounted(const Run& run) {
  const bool was_counting = allocation_count::counting.exchange(false);
  run();
  allocation_count::counting = was_counting;
}

}  // namespace ravelhatch::testing
