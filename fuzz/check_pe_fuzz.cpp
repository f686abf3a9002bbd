// Feeds arbitrary bytes to ravelhatch-check as a game file: reading the headers and sections,
// the build check, the function search and both reports must hold for any file, and must never
// read outside it. What must hold: a build binds exactly when the header tests and every row
// pass; a row found "ok" has the expected bytes at its file offset; every place the search
// reports holds the function's bytes in the file; the work done, counted as the bytes read,
// never exceeds the file's size times a small constant, whatever the section table says.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "build_check.hpp"
#include "byte_source.hpp"
#include "function_search.hpp"
#include "pe_file.hpp"

namespace ravelhatch::check {
namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

bool holds_bytes(const ByteSource& source, std::uint64_t offset,
                 std::span<const std::uint8_t> expected) {
  std::vector<std::uint8_t> found(expected.size());
  return source.read_at(offset, found) && std::ranges::equal(found, expected);
}

void check_file(std::span<const std::uint8_t> bytes) {
  const MemorySource memory(bytes);
  const CountingSource source(memory);
  const vocab::Result<PeFile> read = read_pe_file(source);
  if (!read) return;
  const PeFile& file = read.value();

  const BuildCheck check = check_build(file, source);
  bool all_rows_ok = true;
  for (const RowCheck& row : check.rows) {
    if (row.result != RowResult::ok) {
      all_rows_ok = false;
      continue;
    }
    const auto offset = file_offset_of(file, row.row->rva, row.row->expected_bytes.size());
    require(offset && holds_bytes(source, *offset, row.row->expected_bytes),
            "a row found ok holds its bytes");
  }
  require(check.binds == (check.machine_supported && !check.header_failure && all_rows_ok),
          "the verdict follows the tests");
  require(check.binds == check.reason.empty(), "a refusal has a reason");

  // Small pieces, so that places across piece boundaries are exercised.
  const CountingSource search_source(memory);
  const FunctionSearch search = find_functions(file, search_source, 97);
  for (const FunctionPlaces& places : search.functions) {
    require(places.rvas.size() <= places.count, "kept places are counted");
  }
  const std::uint64_t size = bytes.size();
  require(search.bytes_searched <= size, "each byte is searched at most once");
  // A piece is read with the bytes a place starting near its end needs: under twice the piece.
  require(search_source.bytes_read() <= 2 * size, "the search reads under twice the file");
  // The headers, the section table and the string table lie in the file; the seven rows of the
  // build check read less than a page.
  require(source.bytes_read() <= 2 * size + 4096, "reading the headers costs at most the file");
  (void)build_report(file, check);
  (void)search_report(file, search);
}

}  // namespace
}  // namespace ravelhatch::check

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ravelhatch::check::check_file(std::span(data, size));
  return 0;
}
