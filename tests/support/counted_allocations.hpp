#pragma once

// For a test program that counts the memory its code allocates: counted_allocations.cpp, a source
// of that program, replaces the program's global allocation functions.

#include <atomic>

namespace ravelhatch::testing {

namespace allocation_count {
extern std::atomic<bool> counting;
extern std::atomic<long> allocations;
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

}  // namespace ravelhatch::testing
