#include "build_check.hpp"

#include <span>
#include <vector>

#include "game/builds/known_builds.hpp"
#include "game/function_verification.hpp"
#include "game/pe_header.hpp"
#include "host/log_format.hpp"
#include "text/text_table.hpp"

namespace ravelhatch::check {

using text::TextTable;

namespace {

using game::HeaderTest;
using host::cat;
using host::decimal;
using host::hex;

// High half first, and a leading zero is kept: 0x0a gives "0a".
std::string two_digits(std::uint8_t byte) {
  constexpr char digits[] = "0123456789abcdef";
  return {digits[byte >> 4], digits[byte & 0xF]};
}

// "0x6af783d4", or "one of 0x6af783d4, 0x5eed0b1d" when the plug-in knows several builds.
std::string known_stamps(game::KnownBuilds builds) {
  std::string text = builds.size() > 1 ? "one of " : "";
  for (std::size_t i = 0; i < builds.size(); ++i) {
    text += cat(i == 0 ? "" : ", ", hex(builds[i]->identity.time_date_stamp));
  }
  return text;
}

// Reads `check.known` and `check.build`, so check_build sets both before it calls this.
std::string header_reason(HeaderTest test, const PeFile& file, const BuildCheck& check) {
  switch (test) {
    case HeaderTest::header_page_readable:
      return "the header page cannot be read";
    case HeaderTest::dos_magic:
      return "the file does not start with MZ";
    case HeaderTest::e_lfanew_range:
      return cat("e_lfanew is ", decimal(file.e_lfanew), ", outside ",
                 decimal(game::header_layout.min_e_lfanew), " to ",
                 decimal(game::header_layout.max_e_lfanew));
    case HeaderTest::pe_signature:
      return "no PE signature at e_lfanew";
    case HeaderTest::time_date_stamp:
      return cat("TimeDateStamp is ", hex(file.time_date_stamp), ", not ",
                 known_stamps(check.known));
    case HeaderTest::size_of_image:
      return cat("SizeOfImage is ", decimal(file.size_of_image), ", not ",
                 decimal(check.build->identity.size_of_image), " (that of the known build ",
                 hex(check.build->identity.time_date_stamp), ")");
  }
  // The switch covers the named tests without a default; this line answers for a value outside
  // them.
  return "the header does not pass";
}

std::string row_reason(const RowCheck& check) {
  // Called only for a row that is not ok, so whatever does not differ here is not in the file.
  if (check.result == RowResult::differs) {
    return game::describe(
        {game::FunctionFailure::Kind::not_matching, check.function, check.row->rva});
  }
  return cat(game::name_of(check.function), " at rva ", hex(check.row->rva),
             " has no bytes in the file");
}

std::string row_result(const RowCheck& check) {
  switch (check.result) {
    case RowResult::ok:
      return "ok";
    case RowResult::differs:
      return cat("differs at byte ", decimal(check.byte), " (found ", two_digits(check.found),
                 ", need ", two_digits(check.need), ")");
    case RowResult::not_in_file:
      return "not in the file";
  }
  return "";
}

std::string_view same(bool equal) { return equal ? "ok" : "differs"; }

// The known build to judge the file against, as BuildCheck::build says.
const game::GameBuild* build_to_compare(const PeFile& file, game::KnownBuilds builds) {
  // The full header is tried on every build before the stamp alone, so a later build that matches
  // completely wins over an earlier one that shares only the TimeDateStamp.
  for (const game::GameBuild* build : builds) {
    if (!game::first_failed_header_test_in(file.header_page, build->identity)) return build;
  }
  for (const game::GameBuild* build : builds) {
    if (build->identity.time_date_stamp == file.time_date_stamp) return build;
  }
  // Needs at least one known build; front() of an empty list is undefined.
  return builds.front();
}

}  // namespace

std::string hex_bytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += two_digits(byte);
  }
  return text;
}

RowCheck check_row(const game::GameBuild& build, game::GameFunction function, const PeFile& file,
                   const ByteSource& source) {
  const game::GameFunctionRow& row = build.row(function);
  RowCheck check;
  check.function = function;
  check.row = &row;
  const std::size_t count = row.expected_bytes.size();
  const std::optional<std::uint64_t> offset = file_offset_of(file, row.rva, count);
  std::vector<std::uint8_t> found(count);
  if (!offset || !source.read_at(*offset, found)) return check;
  if (const std::optional<std::size_t> byte = game::first_differing_byte(row, found)) {
    check.result = RowResult::differs;
    check.byte = *byte;
    check.found = found[*byte];
    check.need = row.expected_bytes[*byte];
  } else {
    check.result = RowResult::ok;
  }
  check.found_bytes = std::move(found);
  return check;
}

BuildCheck check_build(const PeFile& file, const ByteSource& source, game::KnownBuilds builds) {
  BuildCheck check;
  check.known = builds;
  check.build = build_to_compare(file, builds);
  check.machine_supported = file.machine == x86_64_machine;
  check.header_failure = game::first_failed_header_test_in(file.header_page, check.build->identity);
  check.header_matches = !check.header_failure;
  for (std::size_t i = 0; i < check.rows.size(); ++i) {
    check.rows[i] = check_row(*check.build, game::game_functions[i], file, source);
  }
  if (!check.machine_supported) {
    check.reason =
        cat(machine_image(file.machine), "; the supported build is ", machine_name(x86_64_machine));
    return check;
  }
  if (check.header_failure) {
    check.reason = header_reason(*check.header_failure, file, check);
    return check;
  }
  for (const RowCheck& row : check.rows) {
    if (row.result != RowResult::ok) {
      check.reason = row_reason(row);
      return check;
    }
  }
  check.binds = true;
  return check;
}

std::string build_report(const PeFile& file, const BuildCheck& check, std::size_t columns) {
  const game::BuildIdentity& supported = check.build->identity;
  TextTable header({"", "this file", "supported build", ""});
  header.add({"Machine", machine_name(file.machine), machine_name(x86_64_machine),
              std::string(same(check.machine_supported))});
  header.add({"TimeDateStamp", hex(file.time_date_stamp), hex(supported.time_date_stamp),
              std::string(same(file.time_date_stamp == supported.time_date_stamp))});
  // Three times "ok" in this table does not mean that the header passes: the tests for MZ, the
  // e_lfanew range and the PE signature have no line here and show only in the verdict.
  header.add({"SizeOfImage", decimal(file.size_of_image), decimal(supported.size_of_image),
              std::string(same(file.size_of_image == supported.size_of_image))});

  TextTable rows({"function", "rva", "bytes", "result"});
  for (const RowCheck& row : check.rows) {
    rows.add({std::string(game::name_of(row.function)), hex(row.row->rva),
              decimal(row.row->expected_bytes.size()), row_result(row)});
  }
  const std::string verdict =
      check.binds
          ? cat("verdict: supported: the plug-in would bind this build as its known build ",
                hex(supported.time_date_stamp))
          : cat("verdict: not supported: ", check.reason, "; the plug-in would stay inactive");
  // `columns` shapes the tables only; the verdict stays one long line for the caller to wrap.
  return cat(header.text(columns), "\n", rows.text(columns), "\n", verdict, "\n");
}

}  // namespace ravelhatch::check
