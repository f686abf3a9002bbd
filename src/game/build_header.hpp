#pragma once

// The build check on a candidate image base: its PE header against the known builds.

#include <cstdint>
#include <optional>
#include <span>

#include "game/game_build.hpp"
#include "game/guarded_read.hpp"
#include "game/pe_header.hpp"

namespace ravelhatch::game {

// The header tests, in the order in which they are made.
enum class HeaderTest {
  header_page_readable,
  dos_magic,        // "MZ" at the base
  e_lfanew_range,   // 64 to 2048
  pe_signature,     // "PE\0\0" at e_lfanew
  time_date_stamp,  // the build's
  size_of_image,    // the build's
};

// The image's first page as bytes: the memory of a loaded module, or the start of its file.
using HeaderPage = std::span<const std::uint8_t, header_layout.header_page_size>;

// The first of the header tests after the readable page that does not hold on `page` for the
// build of `identity`, or none when all hold.
[[nodiscard]] std::optional<HeaderTest> first_failed_header_test_in(HeaderPage page,
                                                                    const BuildIdentity& identity);

// The first of `builds` whose header the module at `base` has, or none. The header page is
// copied with one guarded read, whatever the number of builds, and tested on the copy.
[[nodiscard]] const GameBuild* matching_build(std::uint64_t base, KnownBuilds builds,
                                              const MemoryReader& reader);

}  // namespace ravelhatch::game
