#pragma once

// The headers and the section table of a 64-bit PE file, read from the file itself (not from a
// loaded image), and where a loaded image's bytes come from in the file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "game/builds/known_builds.hpp"
#include "game/pe_header.hpp"
#include "vocab/result.hpp"

namespace ravelhatch::check {

struct Section {
  std::string name;
  std::uint32_t virtual_address = 0;
  std::uint32_t virtual_size = 0;
  std::uint32_t raw_size = 0;    // SizeOfRawData
  std::uint32_t raw_offset = 0;  // PointerToRawData
  std::uint32_t characteristics = 0;

  // Holds code or may be executed.
  [[nodiscard]] bool is_code() const;
  // How far the section reaches in the loaded image from its VirtualAddress.
  [[nodiscard]] std::uint64_t loaded_size() const;
  // How many of those bytes come from the file; the rest are zeros.
  [[nodiscard]] std::uint64_t file_backed_size() const;
};

// The Machine of the supported build.
inline constexpr std::uint16_t x86_64_machine = 0x8664;

// The processor that a Machine value names ("x86-64", "ARM64"), or its number in hexadecimal.
[[nodiscard]] std::string machine_name(std::uint16_t machine);
// "an ARM64 image", for a sentence.
[[nodiscard]] std::string machine_image(std::uint16_t machine);

struct PeFile {
  std::uint64_t file_size = 0;
  std::uint32_t e_lfanew = 0;
  std::uint16_t machine = 0;
  std::uint32_t time_date_stamp = 0;
  std::uint64_t image_base = 0;
  std::uint32_t size_of_image = 0;
  std::uint32_t size_of_headers = 0;
  std::uint32_t entry_point = 0;  // AddressOfEntryPoint, an RVA
  std::vector<Section> sections;
  // The file's first page, zeros where the file is shorter: what the header tests look at.
  std::array<std::uint8_t, game::header_layout.header_page_size> header_page{};
};

// The headers and sections of the file (long section names looked up in the string table), or
// why it is not a 64-bit PE file, in words that follow "not a 64-bit PE image: ".
[[nodiscard]] vocab::Result<PeFile> read_pe_file(const ByteSource& source);

// The file offset of the `count` bytes that lie at `rva` in the loaded image; none when any of
// them has no data in the file (outside every section and the headers, in the part of a section
// that the loader fills with zeros, or past the file's end).
[[nodiscard]] std::optional<std::uint64_t> file_offset_of(const PeFile& file, std::uint64_t rva,
                                                          std::uint64_t count);

// The part of the file that holds a section's data, cut at the file's end: [offset, offset+size).
struct FileRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};
[[nodiscard]] FileRange file_data_of(const PeFile& file, const Section& section);

}  // namespace ravelhatch::check
