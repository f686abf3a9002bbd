// ravelhatch-check --find: every place of each function's leading bytes in the file's code,
// across the pieces in which the file is read.

#include "function_search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "check/pe_writer.hpp"
#include "pe_file.hpp"

namespace ravelhatch::check {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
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
  auto read = read_pe_file(source);
  PeFile file = std::get<PeFile>(read);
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
  const auto& bytes = game::supported_build.functions[row].expected_bytes;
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
    for (std::size_t row = 0; row < game::supported_build.functions.size(); ++row) {
      EXPECT_THAT(searched.search.functions[row].rvas,
                  ElementsAre(game::supported_build.functions[row].rva + 0x10000))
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
  const std::size_t last = 0x3000 - game::supported_build.functions[6].expected_bytes.size();
  description.sections.push_back(code_with(6, 0x8000, last));
  const Searched searched = search_in(description, 0x1000);
  EXPECT_THAT(searched.search.functions[2].rvas, ElementsAre(0x1010, 0x1000 + 0x1000 - 20));
  EXPECT_EQ(searched.search.functions[2].count, 2u);
  EXPECT_THAT(searched.search.functions[6].rvas, ElementsAre(0x8000 + last));
  EXPECT_TRUE(searched.search.functions[0].rvas.empty());
  const std::string report = search_report(searched.file, searched.search);
  EXPECT_THAT(report, HasSubstr("get_door_comp              0x4fbbe70      40     none"));
  EXPECT_THAT(report, HasSubstr("door_comp_swing_away       0x3ae8940      64     0x1010 0x1fec"));
}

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
  EXPECT_THAT(search_report(searched.file, searched.search),
              HasSubstr("no section is marked as code: every section was searched"));
}

TEST(FindFunctions, ManyPlacesAreCountedButOnlySomeKept) {
  PeDescription description;
  description.time_date_stamp = 1;
  PeSection section;
  section.name = ".text";
  section.virtual_address = 0x1000;
  const auto& bytes = game::supported_build.functions[0].expected_bytes;
  for (int i = 0; i < 100; ++i) section.data.insert(section.data.end(), bytes.begin(), bytes.end());
  description.sections.push_back(section);
  const Searched searched = search_in(description, 0x400);
  EXPECT_EQ(searched.search.functions[0].count, 100u);
  EXPECT_EQ(searched.search.functions[0].rvas.size(), kept_places);
  EXPECT_THAT(search_report(searched.file, searched.search), HasSubstr(" and 36 more"));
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

}  // namespace
}  // namespace ravelhatch::check
