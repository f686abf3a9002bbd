#pragma once

// For a test program that counts the memory its code allocates: replaces the global allocation
// functions of the program, so include it in one file of the program only.

#include <atomic>
#include <cstdlib>
#include <new>

namespace ravelhatch::testing::allocation_count {

inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};

inline void* allocate(std::size_t size) {
  if (counting.load()) ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

inline void* allocate_or_null(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace ravelhatch::testing::allocation_count

void* operator new(std::size_t size) {
  return ravelhatch::testing::allocation_count::allocate(size);
}
void* operator new[](std::size_t size) {
  return ravelhatch::testing::allocation_count::allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return ravelhatch::testing::allocation_count::allocate_or_null(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ravelhatch::testing::allocation_count::allocate_or_null(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace ravelhatch::testing {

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
