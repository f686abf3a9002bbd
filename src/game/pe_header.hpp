#pragma once

// The places of a PE32+ (little-endian) header that the build check tests, relative to the image
// base or to the PE header at e_lfanew. They are facts of the file format, the same for every
// build of the game.

#include <cstdint>

namespace ravelhatch::game {

struct HeaderLayout {
  std::uint32_t dos_magic_offset;  // 16 bits at the base
  std::uint16_t dos_magic;         // "MZ"
  std::uint32_t e_lfanew_offset;   // 32 bits at the base
  std::uint32_t min_e_lfanew;
  std::uint32_t max_e_lfanew;
  std::uint32_t pe_signature;            // "PE\0\0", 32 bits at e_lfanew
  std::uint32_t time_date_stamp_offset;  // 32 bits, from e_lfanew
  std::uint32_t size_of_image_offset;    // 32 bits, from e_lfanew
  std::uint32_t header_page_size;        // every tested byte lies in the image's first page
};

inline constexpr HeaderLayout header_layout{0, 0x5A4D, 0x3C, 64, 2048, 0x00004550, 8, 80, 4096};
static_assert(header_layout.max_e_lfanew + header_layout.size_of_image_offset + 4 <=
                  header_layout.header_page_size,
              "every tested byte must lie within the header page");

}  // namespace ravelhatch::game
