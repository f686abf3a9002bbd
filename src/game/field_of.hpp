#pragma once

// Reading the fields of a game object from the copy of its bytes that one guarded read took.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ravelhatch::game {

// The value of type T at `offset` in the copied bytes; the caller has copied at least
// offset + sizeof(T) of them.
template <typename T>
requires std::is_trivially_copyable_v<T>
[[nodiscard]] T field_of(const std::byte* bytes, std::uint64_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

}  // namespace ravelhatch::game
