// The global allocation functions of a test program that counts its allocations.

#include "support/counted_allocations.hpp"

#include <cstdlib>
#include <new>

namespace ravelhatch::testing::allocation_count {

// Sends the program's plain and nothrow new through one malloc-based function that counts calls
// while `counting` is set, and every delete shown here to free. Both variables are atomic because
// any thread may allocate, and allocations on other threads count too.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

namespace {

void* allocate(std::size_t size) {
  if (counting.load()) ++allocations;
  // malloc(0) may return null, which would look like exhaustion, so an empty request asks for 1
  // byte.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

// Reuses the throwing path, so nothrow requests are counted alike; a failed request has already
// been counted.
void* allocate_or_null(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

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
// The size isn't needed: free works from the pointer alone.
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
