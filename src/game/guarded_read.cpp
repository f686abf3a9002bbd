/*
 * Copies memory through a reader and reports failure as false; the typed reads and the range probe
 * both pass through guarded_read_bytes, which applies the address floor and the whole-copy rule.
 */
#include "game/guarded_read.hpp"

#include "platform/platform.hpp"

namespace ravelhatch::game {
namespace {

class ProcessReader final : public MemoryReader {
 public:
  bool copy(std::uint64_t address, void* destination, std::size_t count,
            std::size_t& copied) const override {
    return platform::copy_from_own_process(address, destination, count, copied);
  }
};

}  // namespace

const MemoryReader& process_reader() {
  static const ProcessReader reader;
  return reader;
}

bool guarded_read_bytes(std::uint64_t address, void* destination, std::size_t count,
                        const MemoryReader& reader) {
  if (address < lowest_game_address || count == 0) return false;
  std::size_t copied = 0;
  // A partial copy is a failure: the system may copy up to the first unreadable page.
  return reader.copy(address, destination, count, copied) && copied == count;
}

bool range_readable(std::uint64_t address, std::uint64_t length, const MemoryReader& reader) {
  const std::uint64_t end = address + length;
  // A range ending exactly at the top is refused too: 0xFFFFFFFFFFFFF000 + 0x1000 wraps to 0.
  if (end < address) return false;
  if (address < lowest_game_address) return false;
  if (!guarded_read<std::uint8_t>(address, reader).has_value()) return false;
  const std::uint64_t last = end - 1;
  // Only a length of 0 can fail here: at lowest_game_address itself, last is one below the bound.
  if (last < lowest_game_address) return false;
  return guarded_read<std::uint8_t>(last, reader).has_value();
}

}  // namespace ravelhatch::game
