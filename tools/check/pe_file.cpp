#include "pe_file.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "host/log_format.hpp"
#include "text/wording.hpp"

namespace ravelhatch::check {
namespace {

using host::cat;
using host::decimal;
using host::hex;

constexpr std::uint16_t pe32_plus_magic = 0x20B;
constexpr std::uint32_t file_header_size = 24;  // the signature and the COFF file header
constexpr std::uint32_t section_header_size = 40;
// The optional header as far as the fields read here: SizeOfHeaders ends at 64.
constexpr std::uint32_t optional_header_needed = 64;
// Two flags of a section's Characteristics; is_code asks for either one, not both.
constexpr std::uint32_t code_content = 0x20;
constexpr std::uint32_t executable = 0x20000000;
// One COFF symbol record; the symbol count times this tells where the string table begins.
constexpr std::uint32_t symbol_size = 18;
// A section name of `/` and a decimal offset is a long name in the string table; longer names
// than this are cut for the report.
constexpr std::size_t longest_section_name = 64;

struct MachineName {
  std::uint16_t machine;
  std::string_view name;
};

constexpr MachineName machine_names[] = {
    {x86_64_machine, "x86-64"},
    {0xAA64, "ARM64"},
    {0xA641, "ARM64EC"},
    {0xA64E, "ARM64X"},
    {0x014C, "x86 (32-bit)"},
    {0x01C0, "ARM (32-bit)"},
    {0x01C4, "ARM Thumb-2 (32-bit)"},
    {0x0200, "Itanium"},
};

// Builds the value from its highest byte down, so the bytes 64 86 give 0x86 and then 0x8664
// whatever the host's byte order. Nothing is checked here: the caller must know that `offset +
// sizeof(T)` lies within `bytes`.
template <typename T>
T little_endian(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint64_t value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) value = value << 8 | bytes[offset + i];
  return static_cast<T>(value);
}

// The printable text of a name that ends at a NUL or after `longest` bytes.
std::string printable_name(std::span<const std::uint8_t> bytes, std::size_t longest) {
  std::string name;
  // A section name that fills its eight bytes has no NUL, so the length must stop the loop as
  // well.
  for (std::size_t i = 0; i < bytes.size() && i < longest && bytes[i] != 0; ++i) {
    const auto c = static_cast<char>(bytes[i]);
    // Bytes from 0x80 up fail one of the two tests whether char is signed or not, and become '?'.
    name += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return name;
}

// The offset into the string table that a name such as `/29` gives; none for other names.
std::optional<std::uint64_t> string_table_offset(std::string_view name) {
  // At most eight characters leave seven digits, so the offset stays below 10,000,000 and cannot
  // overflow.
  if (name.size() < 2 || name.size() > 8 || name[0] != '/') return std::nullopt;
  std::uint64_t offset = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    offset = offset * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return offset;
}

// Replaces each `/offset` name with the name it points at in the COFF string table, which
// follows the symbol table; the table is read once, and only as far as the file holds it.
void look_up_long_names(PeFile& file, const ByteSource& source, std::uint32_t symbols,
                        std::uint32_t symbol_count) {
  const bool any = std::ranges::any_of(
      file.sections, [](const Section& s) { return string_table_offset(s.name).has_value(); });
  // Widened before multiplying: a symbol count near the 32-bit limit times 18 would wrap.
  const std::uint64_t table = std::uint64_t{symbols} + std::uint64_t{symbol_count} * symbol_size;
  // A symbol table offset of 0 means that there is no table. Here and at the failed reads below
  // the sections keep names such as `/29`, since a missing long name does not make the file
  // unreadable.
  if (!any || symbols == 0 || table + 4 > file.file_size) return;
  std::array<std::uint8_t, 4> size_bytes{};
  if (!source.read_at(table, size_bytes)) return;
  // The table's first four bytes give its size, themselves included. A size that reaches past the
  // file is cut to what is left, which also bounds the allocation.
  const std::uint64_t size =
      std::min<std::uint64_t>(little_endian<std::uint32_t>(size_bytes, 0), file.file_size - table);
  std::vector<std::uint8_t> strings(static_cast<std::size_t>(size));
  if (!source.read_at(table, strings)) return;
  for (Section& section : file.sections) {
    const std::optional<std::uint64_t> offset = string_table_offset(section.name);
    // Offsets below 4 would point into the size field, and those at or past the end at nothing;
    // such a section keeps its short name.
    if (!offset || *offset < 4 || *offset >= strings.size()) continue;
    section.name = printable_name(std::span(strings).subspan(*offset), longest_section_name);
  }
}

std::string outside(std::string_view what, std::uint64_t offset, std::uint64_t file_size) {
  return cat(what, " at offset ", hex(offset), " lies outside the file (", decimal(file_size),
             " bytes)");
}

}  // namespace

std::string machine_name(std::uint16_t machine) {
  for (const MachineName& known : machine_names) {
    if (known.machine == machine) return std::string(known.name);
  }
  return cat("machine ", hex(machine));
}

std::string machine_image(std::uint16_t machine) {
  for (const MachineName& known : machine_names) {
    // Every name of the table is said with a vowel first.
    if (known.machine == machine) return cat("an ", known.name, " image");
  }
  return cat("an image for machine ", hex(machine));
}

bool Section::is_code() const { return (characteristics & (code_content | executable)) != 0; }

// A virtual size of 0 falls back to the raw size, so the section still covers addresses in
// file_offset_of.
std::uint64_t Section::loaded_size() const { return virtual_size != 0 ? virtual_size : raw_size; }

// Raw data is padded in the file, so it can be longer than the section: raw 0x600 with virtual
// 0x5A0 gives 0x5A0. With virtual 0x2000 it gives 0x600, and the other 0x1A00 bytes are zeros.
std::uint64_t Section::file_backed_size() const {
  return std::min<std::uint64_t>(raw_size, loaded_size());
}

namespace {

// Fills `file` from the source; why it cannot be read, or nothing when it is a 64-bit PE image.
std::optional<std::string> read_into(PeFile& file, const ByteSource& source) {
  file.file_size = source.size();
  if (file.file_size == 0) return std::string("the file is empty (0 bytes)");
  const std::size_t page_bytes =
      static_cast<std::size_t>(std::min<std::uint64_t>(file.file_size, file.header_page.size()));
  if (!source.read_at(0, std::span(file.header_page).first(page_bytes))) {
    return std::string("the file cannot be read");
  }
  const std::span<const std::uint8_t> page(file.header_page);
  if (file.file_size < 64) {
    return cat("the file is too short for an executable (", decimal(file.file_size), " bytes)");
  }
  if (little_endian<std::uint16_t>(page, 0) != game::header_layout.dos_magic) {
    return std::string("it does not start with MZ");
  }
  file.e_lfanew = little_endian<std::uint32_t>(page, game::header_layout.e_lfanew_offset);

  std::array<std::uint8_t, file_header_size> header{};
  if (std::uint64_t{file.e_lfanew} + header.size() > file.file_size ||
      !source.read_at(file.e_lfanew, header)) {
    return outside("the PE header named by e_lfanew", file.e_lfanew, file.file_size);
  }
  if (little_endian<std::uint32_t>(header, 0) != game::header_layout.pe_signature) {
    return cat("no PE signature at e_lfanew ", hex(file.e_lfanew));
  }
  file.machine = little_endian<std::uint16_t>(header, 4);
  const auto section_count = little_endian<std::uint16_t>(header, 6);
  file.time_date_stamp = little_endian<std::uint32_t>(header, 8);
  const auto symbols = little_endian<std::uint32_t>(header, 12);
  const auto symbol_count = little_endian<std::uint32_t>(header, 16);
  const auto optional_size = little_endian<std::uint16_t>(header, 20);

  const std::uint64_t optional_offset = std::uint64_t{file.e_lfanew} + file_header_size;
  std::array<std::uint8_t, optional_header_needed> optional{};
  if (optional_size < 2) return std::string("it has no optional header");
  if (optional_offset + 2 > file.file_size ||
      !source.read_at(optional_offset, std::span(optional).first(2))) {
    return outside("the optional header", optional_offset, file.file_size);
  }
  const auto magic = little_endian<std::uint16_t>(optional, 0);
  if (magic != pe32_plus_magic) {
    // The machine tells a player more than the header's kind.
    if (file.machine != x86_64_machine) {
      return cat(machine_image(file.machine), "; the supported build is ",
                 machine_name(x86_64_machine));
    }
    return cat("its optional header is of kind ", hex(magic), magic == 0x10B ? " (32-bit)" : "",
               ", not 0x20b (64-bit)");
  }
  if (optional_size < optional.size()) {
    return cat("the optional header is too short (", decimal(optional_size), " bytes)");
  }
  if (optional_offset + optional.size() > file.file_size ||
      !source.read_at(optional_offset, optional)) {
    return outside("the optional header", optional_offset, file.file_size);
  }
  file.entry_point = little_endian<std::uint32_t>(optional, 16);
  file.image_base = little_endian<std::uint64_t>(optional, 24);
  file.size_of_image = little_endian<std::uint32_t>(optional, 56);
  file.size_of_headers = little_endian<std::uint32_t>(optional, 60);

  const std::uint64_t table_offset = optional_offset + optional_size;
  const std::uint64_t table_size = std::uint64_t{section_count} * section_header_size;
  if (table_offset + table_size > file.file_size) {
    return outside(
        cat("the section table of ", text::counted(section_count, "section", "sections")),
        table_offset, file.file_size);
  }
  std::vector<std::uint8_t> table(static_cast<std::size_t>(table_size));
  if (!source.read_at(table_offset, table)) return std::string("the section table cannot be read");
  for (std::size_t i = 0; i < section_count; ++i) {
    const auto entry =
        std::span<const std::uint8_t>(table).subspan(i * section_header_size, section_header_size);
    file.sections.push_back(
        {printable_name(entry, 8), little_endian<std::uint32_t>(entry, 12),
         little_endian<std::uint32_t>(entry, 8), little_endian<std::uint32_t>(entry, 16),
         little_endian<std::uint32_t>(entry, 20), little_endian<std::uint32_t>(entry, 36)});
  }
  look_up_long_names(file, source, symbols, symbol_count);
  return std::nullopt;
}

}  // namespace

vocab::Result<PeFile> read_pe_file(const ByteSource& source) {
  PeFile file;
  if (std::optional<std::string> problem = read_into(file, source)) {
    return vocab::Unexpected(std::move(*problem));
  }
  return file;
}

FileRange file_data_of(const PeFile& file, const Section& section) {
  const std::uint64_t begin = std::min<std::uint64_t>(section.raw_offset, file.file_size);
  // In a file of 0x1000 bytes, data at 0xE00 with 0x400 bytes ends at 0x1000 and has size 0x200.
  // Data that starts past the file's end gives an empty range there.
  const std::uint64_t end =
      std::min<std::uint64_t>(section.raw_offset + section.file_backed_size(), file.file_size);
  return {begin, end - begin};
}

std::optional<std::uint64_t> file_offset_of(const PeFile& file, std::uint64_t rva,
                                            std::uint64_t count) {
  for (const Section& section : file.sections) {
    // The first test keeps the subtraction in the second from wrapping below zero.
    if (rva < section.virtual_address || rva - section.virtual_address >= section.loaded_size()) {
      continue;
    }
    const std::uint64_t within = rva - section.virtual_address;
    // The section that holds `rva` settles the answer: when its data falls short, neither a later
    // section nor the headers are tried.
    if (within + count > section.file_backed_size()) return std::nullopt;
    // With virtual address 0x1000 and raw offset 0x400, rva 0x1234 is 0x234 into the section and
    // lies at 0x634 in the file.
    const std::uint64_t offset = section.raw_offset + within;
    if (offset + count > file.file_size) return std::nullopt;
    return offset;
  }
  // The headers are loaded as they lie at the start of the file.
  if (rva + count <= file.size_of_headers && rva + count <= file.file_size) return rva;
  return std::nullopt;
}

}  // namespace ravelhatch::check
