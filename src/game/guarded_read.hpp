#pragma once

// Guarded reads: the only way the plug-in reads game memory. The system copies the bytes, so an
// unreadable address gives a failure, never a fault. Nothing below lowest_game_address is
// ever asked for.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "game/lowest_address.hpp"

namespace ravelhatch::game {

// Where guarded reads get their bytes: the own process, or a stand-in in tests.
class MemoryReader {
 public:
  virtual ~MemoryReader() = default;
  // Asks for `count` bytes at `address` to be copied to `destination`. Returns whether the copy
  // call succeeded; `copied` then holds how many bytes it copied.
  [[nodiscard]] virtual bool copy(std::uint64_t address, void* destination, std::size_t count,
                                  std::size_t& copied) const = 0;
};

// The own process, through the operating system.
[[nodiscard]] const MemoryReader& process_reader();

// Copies `count` bytes at `address` into `destination`. True only when every byte was copied;
// otherwise the destination's contents are unspecified. A count of 0 fails.
[[nodiscard]] bool guarded_read_bytes(std::uint64_t address, void* destination, std::size_t count,
                                      const MemoryReader& reader);

// A plain value the game stores: flags and type bytes, 32-bit ids, pointers and hashes, and the
// 16-byte position record.
template <typename T>
concept GuardedValue = std::is_trivially_copyable_v<T> &&
    (sizeof(T) == 1 || sizeof(T) == 4 || sizeof(T) == 8 || sizeof(T) == 16);

// One value at `address`, in the machine's own byte order; none when it cannot be read whole.
template <GuardedValue T>
[[nodiscard]] std::optional<T> guarded_read(std::uint64_t address, const MemoryReader& reader) {
  std::array<std::byte, sizeof(T)> bytes;
  if (!guarded_read_bytes(address, bytes.data(), bytes.size(), reader)) return std::nullopt;
  return std::bit_cast<T>(bytes);
}

// True when the first and the last byte of [address, address + length) can be read. A range
// that wraps past the top of the address space is refused. Only those two bytes are probed: a
// range of at most 4096 bytes touches at most two pages.
[[nodiscard]] bool range_readable(std::uint64_t address, std::uint64_t length,
                                  const MemoryReader& reader);

}  // namespace ravelhatch::game
