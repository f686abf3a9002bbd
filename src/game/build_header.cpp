#include "game/build_header.hpp"

#include <array>
#include <bit>
#include <cstring>

#include "game/pe_header.hpp"

namespace ravelhatch::game {
namespace {

// field_at copies bytes without swapping them, so a big-endian machine would get each multi-byte
// field reversed.
static_assert(std::endian::native == std::endian::little,
              "the header is read in the machine's order");

// Copying with memcpy allows any alignment, which matters because e_lfanew comes from the image.
// There is no bounds check: the caller must keep offset + sizeof(T) within the page.
template <typename T>
T field_at(HeaderPage page, std::uint32_t offset) {
  T value;
  std::memcpy(&value, page.data() + offset, sizeof value);
  return value;
}

using PageCopy = std::array<std::uint8_t, header_layout.header_page_size>;

// One guarded read of the whole page, so that a region without a header costs one read. The
// tests run on the copy: memory that can be copied may still fault when touched (under Wine 8 the
// copy reads through page protection) or change afterwards.
bool copy_header_page(std::uint64_t base, PageCopy& page, const MemoryReader& reader) {
  return guarded_read_bytes(base, page.data(), page.size(), reader);
}

}  // namespace

const GameBuild* matching_build(std::uint64_t base, KnownBuilds builds,
                                const MemoryReader& reader) {
  PageCopy page;
  if (!copy_header_page(base, page, reader)) return nullptr;
  // The first match wins, so the order of `builds` decides between records with equal identities.
  // An empty list gives nullptr.
  for (const GameBuild* build : builds) {
    if (!first_failed_header_test_in(page, build->identity).has_value()) return build;
  }
  return nullptr;
}

std::optional<HeaderTest> first_failed_header_test_in(HeaderPage page,
                                                      const BuildIdentity& identity) {
  if (field_at<std::uint16_t>(page, header_layout.dos_magic_offset) != header_layout.dos_magic) {
    return HeaderTest::dos_magic;
  }
  const auto e_lfanew = field_at<std::uint32_t>(page, header_layout.e_lfanew_offset);
  // This value is used as an offset into the page below, so the range test must come before those
  // reads. At the upper limit of 2048, the four signature bytes end at 2052.
  if (e_lfanew < header_layout.min_e_lfanew || e_lfanew > header_layout.max_e_lfanew) {
    return HeaderTest::e_lfanew_range;
  }
  if (field_at<std::uint32_t>(page, e_lfanew) != header_layout.pe_signature) {
    return HeaderTest::pe_signature;
  }
  // This offset and the next count from the PE signature, not from the start of the page.
  if (field_at<std::uint32_t>(page, e_lfanew + header_layout.time_date_stamp_offset) !=
      identity.time_date_stamp) {
    return HeaderTest::time_date_stamp;
  }
  if (field_at<std::uint32_t>(page, e_lfanew + header_layout.size_of_image_offset) !=
      identity.size_of_image) {
    return HeaderTest::size_of_image;
  }
  return std::nullopt;
}

}  // namespace ravelhatch::game
