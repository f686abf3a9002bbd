#pragma once

// Whether the plug-in would bind the build in a game's executable file: the header tests and the
// seven function rows, judged by the plug-in's own code on the bytes that the file holds, against
// every build the plug-in knows, as its header check chooses among them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "game/build_header.hpp"
#include "game/builds/known_builds.hpp"
#include "pe_file.hpp"
#include "text/output_width.hpp"

namespace ravelhatch::check {

enum class RowResult { ok, differs, not_in_file };

struct RowCheck {
  game::GameFunction function;
  const game::GameFunctionRow* row = nullptr;
  RowResult result = RowResult::not_in_file;
  // For differs: the first byte that differs, from 0 at the function's first byte.
  std::size_t byte = 0;
  std::uint8_t found = 0;
  std::uint8_t need = 0;
  // The bytes the file holds at the row's RVA, as many as the row compares; empty when
  // not_in_file.
  std::vector<std::uint8_t> found_bytes;
};

// The leading bytes of `function`'s row in `build` against what the file holds at its RVA.
[[nodiscard]] RowCheck check_row(const game::GameBuild& build, game::GameFunction function,
                                 const PeFile& file, const ByteSource& source);
// "ff 25 22 00": each byte as two hex digits, with a space between.
[[nodiscard]] std::string hex_bytes(std::span<const std::uint8_t> bytes);

struct BuildCheck {
  // The known build the file is judged against: the one whose header it has, else the first
  // with its TimeDateStamp, else the first known build (whose values the plug-in's line names).
  const game::GameBuild* build = nullptr;
  // The file has the header of `build`, which the plug-in binds when its rows pass.
  bool header_matches = false;
  // The TimeDateStamps of every known build, for a header that matches none.
  game::KnownBuilds known;
  // The image is for the processor of the supported build; the plug-in loads into no other.
  bool machine_supported = false;
  // The first header test that fails, as the plug-in makes them; none when all pass.
  std::optional<game::HeaderTest> header_failure;
  // In the order of game::game_functions.
  std::array<RowCheck, game::game_functions.size()> rows{};
  // The plug-in would bind this build: the machine, every header test and every row pass.
  bool binds = false;
  // Why not: a wrong machine first, then the first failing test in the plug-in's order.
  std::string reason;
};

[[nodiscard]] BuildCheck check_build(const PeFile& file, const ByteSource& source,
                                     game::KnownBuilds builds = game::known_builds);

// The check as lines a player can paste into a bug report.
[[nodiscard]] std::string build_report(const PeFile& file, const BuildCheck& check,
                                       std::size_t columns = text::standard_columns);

}  // namespace ravelhatch::check
