#pragma once

// Writes 64-bit PE files for the checker's tests: the supported build, with each function's
// leading bytes in a small section of its own at its RVA, and whatever variant a test makes of
// that description.

#include <cstdint>
#include <string>
#include <vector>

#include "game/builds/known_builds.hpp"

namespace ravelhatch::testing {

struct PeSection {
  std::string name;
  std::uint32_t virtual_address = 0;
  std::uint32_t virtual_size = 0x1000;
  std::uint32_t characteristics = 0x60000020;  // code, readable, executable
  // The file data; SizeOfRawData is its size unless raw_size_override says otherwise.
  std::vector<std::uint8_t> data;
  // When set: PointerToRawData, instead of the next free place after the headers.
  std::uint32_t raw_offset_override = 0;
  std::uint32_t raw_size_override = 0;
  bool has_raw_size_override = false;
};

struct PeDescription {
  std::uint32_t time_date_stamp = 0;
  std::uint32_t size_of_image = 0;
  std::uint32_t e_lfanew = 0x80;
  std::uint16_t optional_magic = 0x20B;
  std::uint16_t machine = 0x8664;
  // NumberOfSections when set, whatever the table holds.
  std::uint16_t section_count_override = 0;
  std::vector<PeSection> sections;
  // Long section names: named `/offset` in the table, they are written after the sections as a
  // COFF string table (its size first), with PointerToSymbolTable pointing at it.
  std::vector<std::string> string_table;
};

// A file of `build`: its header values, and each function's expected bytes at its RVA.
[[nodiscard]] PeDescription build_file(const game::GameBuild& build);
// The supported build's file.
[[nodiscard]] PeDescription supported_build_file();

// The section that holds the function of table row `row`, at the start of its data page.
[[nodiscard]] PeSection& section_of_function(PeDescription& description, std::size_t row);
// Where in that section's data the function begins.
[[nodiscard]] std::size_t offset_in_section(std::size_t row);

// The file's bytes: headers in the first 0x400 bytes, then each section's data in order, each
// starting at a multiple of 0x200 (unless its offset is overridden: then nothing is written
// for it), then the string table if any.
[[nodiscard]] std::string pe_file_bytes(const PeDescription& description);

}  // namespace ravelhatch::testing
