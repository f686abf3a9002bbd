// The global allocation functions of a test program that counts its allocations. Each block
// carries a header before the bytes it hands out: its size, and whether it was made while
// counting, so that freeing it later, counting or not, takes its bytes off what is held.

#include "support/counted_allocations.hpp"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace ravelhatch::testing::allocation_count {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long long> bytes_held{0};

namespace {

struct alignas(std::max_align_t) Header {
  std::size_t size;
  bool counted;
};

void* allocate(std::size_t size) {
  const bool counted = counting.load();
  if (counted) {
    ++allocations;
    bytes_held += static_cast<long long>(size);
  }
  if (void* memory = std::malloc(sizeof(Header) + size)) {
    auto* header = static_cast<Header*>(memory);
    header->size = size;
    header->counted = counted;
    return header + 1;
  }
  if (counted) bytes_held -= static_cast<long long>(size);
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

void release(void* memory) noexcept {
  if (memory == nullptr) return;
  Header* header = static_cast<Header*>(memory) - 1;
  if (header->counted) bytes_held -= static_cast<long long>(header->size);
  std::free(header);
}

}  // namespace

}  // namespace ravelhatch::testing::allocation_count

using ravelhatch::testing::allocation_count::allocate;
using ravelhatch::testing::allocation_count::allocate_or_null;
using ravelhatch::testing::allocation_count::release;

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_or_null(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_or_null(size);
}
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { release(memory); }
