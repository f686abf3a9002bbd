#pragma once

// Where the seven functions went: every place in the file's code where a function's leading
// bytes occur. The bytes do not depend on where the function lies (its jump is relative), so a
// patched build shows each function at its new RVA.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "build_check.hpp"
#include "byte_source.hpp"
#include "game/builds/known_builds.hpp"
#include "pe_file.hpp"
#include "text/output_width.hpp"

namespace ravelhatch::check {

// The RVAs kept per function; further places are only counted.
inline constexpr std::size_t kept_places = 64;

struct FunctionPlaces {
  game::GameFunction function;
  const game::GameFunctionRow* row = nullptr;
  std::vector<std::uint64_t> rvas;  // ascending, at most kept_places
  std::uint64_t count = 0;          // every place found
  // For a function found nowhere: what the file holds at its RVA in the supported build.
  RowCheck at_old_rva{};
};

struct FunctionSearch {
  // In the order of game::game_functions.
  std::array<FunctionPlaces, game::game_functions.size()> functions{};
  std::vector<const Section*> sections;  // the sections searched
  bool no_code_sections = false;         // then every section was searched
  // Each byte of the file is searched at most once, however many sections hold it.
  std::uint64_t bytes_searched = 0;
  // Sections that hold file bytes another section holds too (searched once, found at the RVA
  // of the section that starts first in the file); sections whose data reaches past the file's
  // end (cut there); sections whose data starts at or past the end (not searched).
  std::vector<const Section*> overlapping;
  std::vector<const Section*> cut_at_end;
  std::vector<const Section*> outside_file;
  bool read_failed = false;
};

// Calls `found(row index, offset)` for each place in `bytes` where a row's expected bytes begin,
// ascending per row, for places that begin before `starts_before`.
void find_leading_bytes(std::span<const std::uint8_t> bytes, std::size_t starts_before,
                        const std::function<void(std::size_t, std::size_t)>& found);

// Searches the file data of the code sections (of every section when none is marked as code),
// reading `chunk_bytes` at a time: the union of their data in the file, so that the work never
// exceeds the file's size, whatever the section table says.
[[nodiscard]] FunctionSearch find_functions(const PeFile& file, const ByteSource& source,
                                            std::size_t chunk_bytes = std::size_t{4} << 20);

// The header values of the file and the places of each function, for a maintainer.
[[nodiscard]] std::string search_report(const PeFile& file, const FunctionSearch& search,
                                        std::size_t columns = text::standard_columns);

}  // namespace ravelhatch::check
