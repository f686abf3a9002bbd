// ravelhatch-check --find: every place of each function's leading bytes in the file's code,
// across the pieces in which the file is read.

#include "function_search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "check/pe_writer.hpp"
#include "pe_file.hpp"

namespace ravelhatch::check {
namespace {

// Wide enough that no line is broken, so that the cases do not depend on the output's width.
constexpr std::size_t unbroken_columns = std::size_t{1} << 20;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::PeDescription;
using testing::PeSection;

struct Searched {
  PeFile file;
  FunctionSearch search;
};

// Reads the file back as the checker does and searches it in pieces of `chunk` bytes.
Searched search_in(const PeDescription& description, std::size_t chunk) {
  const std::string bytes = testing::pe_file_bytes(description);
  const MemorySource source(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  PeFile file = read_pe_file(source).value();
  FunctionSearch search = find_functions(file, source, chunk);
  return {std::move(file), std::move(search)};
}

// A code section at `rva` that holds row `row`'s bytes at `offset` (and again at `again` when
// that is not 0).
PeSection code_with(std::size_t row, std::uint32_t rva, std::size_t offset, std::size_t again = 0) {
  PeSection section;
  section.name = ".text";
  section.virtual_address = rva;
  section.data.assign(0x3000, 0x90);
  section.virtual_size = 0x3000;
  const auto bytes = game::supported_build.rows()[row].expected_bytes;
  std::ranges::copy(bytes, section.data.begin() + static_cast<std::ptrdiff_t>(offset));
  if (again != 0)
    std::ranges::copy(bytes, section.data.begin() + static_cast<std::ptrdiff_t>(again));
  return section;
}

TEST(FindFunctions, FindsEveryMovedFunctionInTheSupportedLayout) {
  PeDescription description = testing::supported_build_file();
  for (PeSection& section : description.sections) section.virtual_address += 0x10000;
  for (std::size_t chunk : {std::size_t{4} << 20, std::size_t{100}, std::size_t{1}}) {
    const Searched searched = search_in(description, chunk);
    for (std::size_t row = 0; row < game::game_functions.size(); ++row) {
      EXPECT_THAT(searched.search.functions[row].rvas,
                  ElementsAre(game::supported_build.rows()[row].rva + 0x10000))
          << "row " << row << ", pieces of " << chunk;
    }
    EXPECT_EQ(searched.search.bytes_searched, 7 * 0x1000u);
  }
}

TEST(FindFunctions, NoneOneOrSeveralPlacesAcrossPieceBoundaries) {
  PeDescription description;
  description.time_date_stamp = 1;
  // Row 2 twice, the second copy straddling a boundary of 0x1000-byte pieces; row 6 once at the
  // very end of its section.
  description.sections.push_back(code_with(2, 0x1000, 0x10, 0x1000 - 20));
  const std::size_t last = 0x3000 - game::supported_build.rows()[6].expected_bytes.size();
  description.sections.push_back(code_with(6, 0x8000, last));
  const Searched searched = search_in(description, 0x1000);
  EXPECT_THAT(searched.search.functions[2].rvas, ElementsAre(0x1010, 0x1000 + 0x1000 - 20));
  EXPECT_EQ(searched.search.functions[2].count, 2u);
  EXPECT_THAT(searched.search.functions[6].rvas, ElementsAre(0x8000 + last));
  EXPECT_TRUE(searched.search.functions[0].rvas.empty());
  const std::string report = search_report(searched.file, searched.search, unbroken_columns);
  EXPECT_THAT(report, HasSubstr("get_door_comp              0x4fbbe70      40     none"));
  EXPECT_THAT(report, HasSubstr("door_comp_swing_away       0x3ae8940      64     0x1010 0x1fec"));
  // A function found nowhere comes with what to do next; one that was found does not.
  EXPECT_THAT(report, HasSubstr("\nget_door_comp was not found: its 40 leading bytes (its row in "
                                "src/game/builds/build_6af783d4.hpp) are nowhere in the code, so "
                                "the function changed."));
  EXPECT_THAT(report, Not(HasSubstr("door_comp_swing_away was not found")));
}

// For a function found nowhere, what the file holds at its old RVA: the bytes there and the
// first that differs, a sentence when no section holds bytes there, and its bytes unchanged in
// a section that is not searched because it is not marked as code.
struct OldPlace {
  std::string name;
  void (*change)(PeDescription&);
  std::string expected;
};

void PrintTo(const OldPlace& place, std::ostream* out) { *out << place.name; }

class FunctionFoundNowhere : public ::testing::TestWithParam<OldPlace> {};

TEST_P(FunctionFoundNowhere, IsShownAtItsOldRva) {
  PeDescription description = testing::supported_build_file();
  GetParam().change(description);
  const Searched searched = search_in(description, 0x1000);
  EXPECT_EQ(searched.search.functions[3].count, 0u);
  const std::string report = search_report(searched.file, searched.search, unbroken_columns);
  EXPECT_THAT(report, HasSubstr(GetParam().expected)) << report;
  // Only the function found nowhere is spoken of.
  EXPECT_THAT(report, Not(HasSubstr("get_door_comp was not found")));
}

INSTANTIATE_TEST_SUITE_P(
    OldPlaces, FunctionFoundNowhere,
    ::testing::Values(
        OldPlace{"changed_in_place",
                 [](PeDescription& d) {
                   // The function's thirteenth byte changed where it lies: ff 25 36 00 ...
                   testing::section_of_function(d, 3).data[testing::offset_in_section(3) + 12] ^=
                       0x40;
                 },
                 "so the function changed. At its old rva 0x5e8200 the file holds ff 25 36 00 00 "
                 "00 f0 39 71 1e 54 82 bb 3d 7b b5 8b e2 36 b0 dd 1c 23 3e 43 1c ed a0 9a cb 5f 09 "
                 "50 e0 f1 80 7a fe df d8 1a 37 7c 9d c0 b1 41 2c 65 7e fc 05 46 c7 53 9d e1 39 0a "
                 "ae, which differs from its row first at byte 12 (found bb, need fb). To find its "
                 "new place,"},
        OldPlace{"moved_and_changed",
                 [](PeDescription& d) {
                   PeSection& section = testing::section_of_function(d, 3);
                   section.virtual_address += 0x3000;
                   section.data[testing::offset_in_section(3)] = 0xE9;
                 },
                 "so the function changed. Its old rva 0x5e8200 lies outside the file's code: no "
                 "section of the file holds bytes there. To find its new place,"},
        OldPlace{"in_a_section_not_marked_as_code",
                 [](PeDescription& d) {
                   testing::section_of_function(d, 3).characteristics = 0x40000040;  // data
                 },
                 "door_set_open_ratio was not found: its 60 leading bytes (its row in "
                 "src/game/builds/build_6af783d4.hpp) are nowhere in the code, but its old rva "
                 "0x5e8200 holds them unchanged, in a section that is not marked as code, which "
                 "this search leaves out; the check below finds them there\n"}),
    [](const auto& test) { return test.param.name; });

TEST(FindFunctions, OnlyCodeSectionsAreSearchedUnlessNoneIsCode) {
  PeDescription description;
  description.time_date_stamp = 1;
  PeSection data = code_with(1, 0x4000, 0x100);
  data.characteristics = 0x40000040;  // initialised data, readable
  description.sections.push_back(data);
  description.sections.push_back(code_with(0, 0x1000, 0x200));
  Searched searched = search_in(description, 0x1000);
  EXPECT_THAT(searched.search.functions[0].rvas, ElementsAre(0x1200));
  EXPECT_TRUE(searched.search.functions[1].rvas.empty());
  EXPECT_FALSE(searched.search.no_code_sections);

  description.sections.pop_back();
  searched = search_in(description, 0x1000);
  EXPECT_TRUE(searched.search.no_code_sections);
  EXPECT_THAT(searched.search.functions[1].rvas, ElementsAre(0x4100));
  EXPECT_THAT(search_report(searched.file, searched.search, unbroken_columns),
              HasSubstr("no section is marked as code: every section was searched"));
}

TEST(FindFunctions, ManyPlacesAreCountedButOnlySomeKept) {
  PeDescription description;
  description.time_date_stamp = 1;
  PeSection section;
  section.name = ".text";
  section.virtual_address = 0x1000;
  const auto bytes = game::supported_build.rows()[0].expected_bytes;
  for (int i = 0; i < 100; ++i) section.data.insert(section.data.end(), bytes.begin(), bytes.end());
  description.sections.push_back(section);
  const Searched searched = search_in(description, 0x400);
  EXPECT_EQ(searched.search.functions[0].count, 100u);
  EXPECT_EQ(searched.search.functions[0].rvas.size(), kept_places);
  EXPECT_THAT(search_report(searched.file, searched.search, unbroken_columns),
              HasSubstr(" and 36 more"));
}

TEST(FindFunctions, SectionDataPastTheFileEndIsCutAtTheEnd) {
  PeDescription description;
  description.time_date_stamp = 1;
  PeSection section = code_with(0, 0x1000, 0x10);
  section.has_raw_size_override = true;
  section.raw_size_override = 0x7FFF0000;  // claims far more than the file holds
  section.virtual_size = 0x7FFF0000;
  description.sections.push_back(section);
  const Searched searched = search_in(description, 0x1000);
  EXPECT_THAT(searched.search.functions[0].rvas, ElementsAre(0x1010));
  EXPECT_EQ(searched.search.bytes_searched, 0x3000u);
}

// A file whose section table makes `count` sections out of a few real bytes: each section's
// PointerToRawData and SizeOfRawData come from `place(i)`, and `data` lies at `data_offset`
// (rounded up past the headers and the table, as returned).
struct HostileFile {
  std::string bytes;
  std::uint64_t data_offset = 0;
};

HostileFile hostile_file(std::size_t count, std::uint32_t data_size,
                         void (*place)(PeSection&, std::size_t i, std::uint32_t data_offset)) {
  constexpr std::uint32_t table_start = 0x188;  // with e_lfanew 0x80, as pe_writer lays it out
  const auto data_offset = static_cast<std::uint32_t>(
      std::max<std::size_t>(0x400, (table_start + 40 * count + 0x1FF) / 0x200 * 0x200));
  PeDescription description;
  description.time_date_stamp = 1;
  description.sections.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    PeSection& section = description.sections[i];
    section.name = ".s" + std::to_string(i);
    section.virtual_address = static_cast<std::uint32_t>(0x1000 * (i + 1));
    section.virtual_size = 0;  // the whole of the raw data is loaded
    section.has_raw_size_override = true;
    place(section, i, data_offset);
  }
  HostileFile file{testing::pe_file_bytes(description), data_offset};
  EXPECT_LE(file.bytes.size(), data_offset);
  file.bytes.resize(data_offset, '\0');
  file.bytes.append(data_size, '\x90');
  return file;
}

// What the search reads of a file, without the reads of each function found nowhere at its old
// RVA: at most one, of the function's row, each.
struct CountedSearch {
  PeFile file;
  FunctionSearch search;
  std::uint64_t reads = 0;
  std::uint64_t bytes_read = 0;
};

std::uint64_t old_place_reads(const FunctionSearch& search) {
  return static_cast<std::uint64_t>(std::ranges::count_if(
      search.functions, [](const FunctionPlaces& f) { return !f.at_old_rva.found_bytes.empty(); }));
}

CountedSearch counted_search(const std::string& bytes) {
  const MemorySource memory(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  CountedSearch counted{read_pe_file(memory).value(), {}};
  const CountingSource source(memory);
  counted.search = find_functions(counted.file, source);
  counted.reads = source.reads() - old_place_reads(counted.search);
  counted.bytes_read = source.bytes_read();
  for (const FunctionPlaces& function : counted.search.functions) {
    counted.bytes_read -= function.at_old_rva.found_bytes.size();
  }
  return counted;
}

void put_function(std::string& bytes, std::size_t row, std::uint64_t offset) {
  const auto expected = game::supported_build.rows()[row].expected_bytes;
  bytes.replace(offset, expected.size(), std::string(expected.begin(), expected.end()));
}

// 65535 sections over one 1 MiB range: the range is read and searched once, and the place in
// it is reported once, at the RVA of the first section.
TEST(FindFunctions, ManySectionsOverOneRangeAreSearchedOnce) {
  constexpr std::uint32_t mebibyte = 1 << 20;
  HostileFile hostile =
      hostile_file(65535, mebibyte, [](PeSection& s, std::size_t, std::uint32_t at) {
        s.raw_offset_override = at;
        s.raw_size_override = mebibyte;
      });
  put_function(hostile.bytes, 3, hostile.data_offset + 0x500);
  const CountedSearch counted = counted_search(hostile.bytes);
  EXPECT_EQ(counted.search.bytes_searched, mebibyte);
  EXPECT_EQ(counted.reads, 1u);
  EXPECT_LE(counted.bytes_read, mebibyte + 0x100u);
  EXPECT_EQ(counted.search.functions[3].count, 1u);
  EXPECT_THAT(counted.search.functions[3].rvas, ElementsAre(0x1000 + 0x500));
  EXPECT_EQ(counted.search.overlapping.size(), 65534u);
  EXPECT_THAT(search_report(counted.file, counted.search, unbroken_columns),
              HasSubstr("65534 sections share file data with another (.s1, .s2, .s3 and 65531 "
                        "more): each byte was searched once\nsearched 1048576 of the file's "));
}

// 65535 sections of nearly 4 GiB each in a file of a few MiB, starting one after another: each
// is cut at the file's end, and the file is read at most once; two lie wholly outside.
TEST(FindFunctions, SectionsReachingFarPastTheEndCostNoMoreThanTheFile) {
  HostileFile hostile = hostile_file(65535, 0x1000, [](PeSection& s, std::size_t i, std::uint32_t) {
    s.raw_offset_override = static_cast<std::uint32_t>(0x400 + 16 * i);
    s.raw_size_override = 0xFFFFFFFF;
    if (i >= 65533) s.raw_offset_override = 0xFFFF0000;
  });
  const CountedSearch counted = counted_search(hostile.bytes);
  const std::uint64_t size = hostile.bytes.size();
  EXPECT_EQ(counted.search.bytes_searched, size - 0x400);
  EXPECT_LE(counted.bytes_read, size + 0x100);
  EXPECT_LE(counted.reads, size / (std::size_t{4} << 20) + 1);
  EXPECT_EQ(counted.search.cut_at_end.size(), 65533u);
  EXPECT_EQ(counted.search.outside_file.size(), 2u);
  const std::string report = search_report(counted.file, counted.search, unbroken_columns);
  EXPECT_THAT(report, HasSubstr("65533 sections reach past the end of the file (.s0, .s1, .s2 and "
                                "65530 more): searched up to the end\n"));
  EXPECT_THAT(report, HasSubstr("2 sections have their data outside the file (.s65533, .s65534): "
                                "not searched\n"));
}

// Places that cross from one section's data into the next are no function of either; a place
// inside a later, overlapping section is that section's.
TEST(FindFunctions, APlaceBelongsToASectionThatHoldsAllOfIt) {
  HostileFile hostile = hostile_file(3, 0x3000, [](PeSection& s, std::size_t i, std::uint32_t at) {
    // [at, at+0x1000), [at+0x1000, at+0x2000) side by side; [at+0x1800, at+0x3000) overlapping.
    const std::uint32_t starts[] = {0, 0x1000, 0x1800};
    const std::uint32_t sizes[] = {0x1000, 0x1000, 0x1800};
    s.raw_offset_override = at + starts[i];
    s.raw_size_override = sizes[i];
  });
  put_function(hostile.bytes, 0, hostile.data_offset + 0x1000 - 8);  // across the first two
  put_function(hostile.bytes, 1, hostile.data_offset + 0x2000 - 8);  // across the 2nd's end
  const CountedSearch counted = counted_search(hostile.bytes);
  EXPECT_EQ(counted.search.bytes_searched, 0x3000u);
  EXPECT_EQ(counted.search.functions[0].count, 0u);
  // Within the third section, 0x800 - 8 bytes from its start.
  EXPECT_THAT(counted.search.functions[1].rvas, ElementsAre(0x3000 + 0x800 - 8));
  EXPECT_EQ(counted.search.overlapping.size(), 1u);
}

TEST(FindFunctions, LongSectionNamesComeFromTheStringTable) {
  PeDescription description;
  description.time_date_stamp = 1;
  description.sections.push_back(code_with(0, 0x1000, 0x10));
  description.sections.push_back(code_with(1, 0x8000, 0x10));
  description.sections.push_back(code_with(2, 0x10000, 0x10));
  description.sections[0].name = "/4";
  description.sections[1].name = "/18";
  description.sections[2].name = "/999";  // past the table's end: left as it is
  description.string_table = {".text$mn_long", ".text$x_longer"};
  const Searched searched = search_in(description, 0x1000);
  std::vector<std::string> names;
  for (const Section& section : searched.file.sections) names.push_back(section.name);
  EXPECT_THAT(names, ElementsAre(".text$mn_long", ".text$x_longer", "/999"));
  EXPECT_THAT(search_report(searched.file, searched.search, unbroken_columns),
              HasSubstr("\n.text$x_longer  0x8000"));
}

}  // namespace
}  // namespace ravelhatch::check
