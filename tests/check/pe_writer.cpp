/*
 * Turns a table of known functions into a small 64-bit PE file that a test can alter. build_file
 * makes one section per table row, so a row number is also the index of its section, and
 * section_of_function and offset_in_section lead to the bytes of one function; the offset comes
 * from the supported build's table. A test changes the description first and then calls
 * pe_file_bytes, which lays out headers, section table, data and string table and writes
 * overridden counts, sizes and offsets as given.
 */
#include "check/pe_writer.hpp"

#include <algorithm>

#include "game/builds/known_builds.hpp"
#include "game/pe_header.hpp"

namespace ravelhatch::testing {
namespace {

constexpr std::uint32_t headers_size = 0x400;
constexpr std::uint32_t file_alignment = 0x200;
constexpr std::uint32_t page = 0x1000;

// Writes the low `width` bytes of `value`, least significant first, and grows the string with
// zeros when it is too short: 0x5A4D with width 2 becomes 0x4D 0x5A, the letters MZ.
void put(std::string& bytes, std::size_t offset, std::uint64_t value, std::size_t width) {
  if (bytes.size() < offset + width) bytes.resize(offset + width, '\0');
  for (std::size_t i = 0; i < width; ++i) {
    bytes[offset + i] = static_cast<char>(value >> (8 * i) & 0xFF);
  }
}

std::uint32_t raw_size_of(const PeSection& section) {
  return section.has_raw_size_override ? section.raw_size_override
                                       : static_cast<std::uint32_t>(section.data.size());
}

}  // namespace

PeDescription build_file(const game::GameBuild& build) {
  PeDescription description;
  description.time_date_stamp = build.identity.time_date_stamp;
  description.size_of_image = build.identity.size_of_image;
  for (std::size_t row = 0; row < game::game_functions.size(); ++row) {
    const game::GameFunctionRow function = build.rows()[row];
    PeSection section;
    section.name = std::string(".text").append(std::to_string(row));
    // Rounds the RVA down to its page: 0x12345 gives a section at 0x12000 with the function 0x345
    // bytes in. The expected bytes must end within that page, as the data is one page long.
    section.virtual_address = static_cast<std::uint32_t>(function.rva / page * page);
    section.data.assign(page, 0xCC);
    std::ranges::copy(function.expected_bytes,
                      section.data.begin() + static_cast<std::ptrdiff_t>(function.rva % page));
    description.sections.push_back(std::move(section));
  }
  return description;
}

PeDescription supported_build_file() { return build_file(game::supported_build); }

PeSection& section_of_function(PeDescription& description, std::size_t row) {
  return description.sections[row];
}

std::size_t offset_in_section(std::size_t row) {
  return static_cast<std::size_t>(game::supported_build.rows()[row].rva % page);
}

std::string pe_file_bytes(const PeDescription& d) {
  std::string bytes(headers_size, '\0');
  put(bytes, 0, 0x5A4D, 2);
  put(bytes, 0x3C, d.e_lfanew, 4);
  const std::size_t pe = d.e_lfanew;
  put(bytes, pe, 0x00004550, 4);
  put(bytes, pe + 4, d.machine, 2);
  // An override changes only the number in the header; the table below still gets one row per
  // section.
  const std::size_t count =
      d.section_count_override != 0 ? d.section_count_override : d.sections.size();
  put(bytes, pe + 6, count, 2);
  put(bytes, pe + 8, d.time_date_stamp, 4);
  constexpr std::uint16_t optional_size = 240;
  put(bytes, pe + 20, optional_size, 2);
  put(bytes, pe + 22, 0x22, 2);  // executable, large addresses
  const std::size_t optional = pe + 24;
  put(bytes, optional, d.optional_magic, 2);
  put(bytes, optional + 16, 0x1000, 4);           // AddressOfEntryPoint
  put(bytes, optional + 24, 0x140000000, 8);      // ImageBase
  put(bytes, optional + 32, page, 4);             // SectionAlignment
  put(bytes, optional + 36, file_alignment, 4);   // FileAlignment
  put(bytes, optional + 56, d.size_of_image, 4);  // SizeOfImage
  put(bytes, optional + 60, headers_size, 4);     // SizeOfHeaders
  put(bytes, optional + 68, 3, 2);                // Subsystem: console
  std::size_t table = optional + optional_size;
  // With e_lfanew at 0x80 the table starts at 0x188. Ten rows end at 0x318, so data starts at
  // 0x400; twenty end at 0x4A8 and push it to 0x600.
  const std::uint64_t table_end = table + 40 * d.sections.size();
  std::uint64_t next_raw = std::max<std::uint64_t>(
      (table_end + file_alignment - 1) / file_alignment * file_alignment, headers_size);
  std::vector<std::pair<std::uint64_t, const PeSection*>> placed;
  for (const PeSection& section : d.sections) {
    std::uint64_t raw = section.raw_offset_override;
    // A section with an overridden offset or no data takes no room, so next_raw stays put.
    if (raw == 0 && !section.data.empty()) {
      raw = next_raw;
      next_raw = (raw + section.data.size() + file_alignment - 1) / file_alignment * file_alignment;
      placed.emplace_back(raw, &section);
    }
    for (std::size_t i = 0; i < 8 && i < section.name.size(); ++i) {
      put(bytes, table + i, static_cast<unsigned char>(section.name[i]), 1);
    }
    put(bytes, table + 8, section.virtual_size, 4);
    put(bytes, table + 12, section.virtual_address, 4);
    put(bytes, table + 16, raw_size_of(section), 4);
    put(bytes, table + 20, raw, 4);
    put(bytes, table + 36, section.characteristics, 4);
    table += 40;
  }
  if (bytes.size() < headers_size) bytes.resize(headers_size, '\0');
  for (const auto& [raw, section] : placed) {
    // string::replace throws for a position past the end, so the gap before an aligned offset is
    // filled first.
    if (bytes.size() < raw) bytes.resize(raw, '\0');
    bytes.replace(raw, section->data.size(),
                  std::string(section->data.begin(), section->data.end()));
  }
  if (!d.string_table.empty()) {
    std::string strings(4, '\0');
    for (const std::string& name : d.string_table) strings += name + '\0';
    // The size counts its own four bytes, so the first name is at offset 4 and a single
    // three-letter name gives 8.
    put(strings, 0, strings.size(), 4);
    put(bytes, pe + 12, bytes.size(), 4);  // PointerToSymbolTable; no symbols
    bytes += strings;
  }
  return bytes;
}

}  // namespace ravelhatch::testing
