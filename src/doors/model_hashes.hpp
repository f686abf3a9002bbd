#pragma once

// Model hashes by model info address, kept for one call of the scan: entities of one model share
// its model info, and a crowd holds few models, so most entities need no read for it. The game
// may change a model's hash at any time, so no hash outlives the call that read it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "game/block_reader.hpp"

namespace ravelhatch::doors {

class ModelHashes {
 public:
  // The hash at `info + hash_offset`, read once per model info; none when it cannot be read. A
  // full table forgets its oldest entry.
  [[nodiscard]] std::optional<std::uint64_t> hash_of(std::uint64_t info, std::uint64_t hash_offset,
                                                     game::BlockReader& reads);

 private:
  struct Entry {
    std::uint64_t info = 0;
    std::uint64_t hash = 0;
  };
  std::array<Entry, 16> entries_{};
  std::size_t used_ = 0;
  std::size_t next_ = 0;
};

}  // namespace ravelhatch::doors
