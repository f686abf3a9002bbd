// ravelhatch-check on game files written to disk: the supported build, its variants and files
// that are not what they claim, each judged by its output and its exit status.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "builds/made_up_build.hpp"
#include "check/pe_writer.hpp"
#include "check_command.hpp"
#include "game/builds/known_builds.hpp"
#include "host/line.hpp"
#include "host/log_format.hpp"
#include "standin/temp_folder.hpp"

namespace ravelhatch::check {
namespace {

namespace fs = std::filesystem;
using standin::TempFolder;
using standin::utf8_of;
using standin::write_bytes;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::pe_file_bytes;
using testing::PeDescription;
using testing::supported_build_file;

// Wide enough that no line is broken, so that the cases do not depend on the output's width.
constexpr std::size_t unbroken_columns = std::size_t{1} << 20;

// What one call of run_check gave back: its return value and all it wrote to the stream. The cases
// call run_check in the test process and start no other program.
struct CheckRun {
  int status;
  std::string output;
};

// The helpers form a chain: check turns a description into bytes, check_bytes writes them to a
// file, and check_path runs the check on that file. A case enters the chain where its input fits
// and can pass options and another list of builds at each level.
class GameFileCheck : public ::testing::Test {
 protected:
  CheckRun check(const PeDescription& description, std::vector<std::string> options = {},
                 game::KnownBuilds builds = game::known_builds) {
    return check_bytes(pe_file_bytes(description), std::move(options), builds);
  }
  // The file is named game.exe on each call, so a second call in one test writes to the same path.
  // A case that needs two files side by side, or a size too large for a string, writes its own and
  // calls check_path.
  CheckRun check_bytes(const std::string& bytes, std::vector<std::string> options = {},
                       game::KnownBuilds builds = game::known_builds) {
    const fs::path file = temp_.path() / "game.exe";
    write_bytes(file, bytes);
    return check_path(utf8_of(file), std::move(options), builds);
  }
  static CheckRun check_path(const std::string& path, std::vector<std::string> options = {},
                             game::KnownBuilds builds = game::known_builds) {
    // The path goes after the options, as in "--find <path>". The vector was taken by value, so
    // the caller's copy does not grow.
    options.push_back(path);
    std::ostringstream out;
    const int status = run_check(options, out, builds, unbroken_columns);
    return {status, out.str()};
  }

  // Belongs to the fixture object, which GoogleTest builds anew for each test, so it is there for
  // as long as the test body runs.
  TempFolder temp_;
};

// The line of the function table for `name`.
std::string row_line(const std::string& output, std::string_view name) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // The space after the name keeps a longer name that merely begins with this one from matching.
    // The first such line wins; with --find the output names each function in a second table too,
    // so the case that uses it compares whole texts instead.
    if (line.starts_with(std::string(name) + " ")) return line;
  }
  // A missing row gives an empty line, which cannot end with "  ok" or contain an expected text,
  // so the caller's expectation fails rather than passing unnoticed.
  return "";
}

TEST_F(GameFileCheck, TheSupportedBuildBinds) {
  const CheckRun run = check(supported_build_file());
  EXPECT_EQ(run.status, status_ok) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Machine        x86-64      x86-64           ok"));
  EXPECT_THAT(run.output, HasSubstr("TimeDateStamp  0x6af783d4  0x6af783d4       ok"));
  EXPECT_THAT(run.output, HasSubstr("SizeOfImage    184995840   184995840        ok"));
  // Runs through the plug-in's own list of functions, so one that is added there is expected in
  // the table without a change here.
  for (const game::GameFunction function : game::game_functions) {
    const std::string_view name = game::name_of(function);
    EXPECT_TRUE(row_line(run.output, name).ends_with("  ok")) << name << "\n" << run.output;
  }
  EXPECT_THAT(run.output, HasSubstr("verdict: supported: the plug-in would bind this build as its "
                                    "known build 0x6af783d4\n"));
}

// Every answer about a game file fits a terminal of 80 columns, the search's list of places too.
TEST_F(GameFileCheck, FitsATerminalOf80Columns) {
  PeDescription description = supported_build_file();
  for (int copy = 0; copy < 12; ++copy) {
    // A copy, not a reference: push_back below may move the vector's elements, which would leave a
    // reference into it dangling.
    testing::PeSection section = description.sections[0];
    // The copies lie 0x101000 to 0x10c000 above the original, each at an address of its own. With
    // the original that makes thirteen places for the bytes of the first section, so the search
    // has a long list to break into lines. The original stays where it was, so the build still
    // binds.
    section.virtual_address += static_cast<std::uint32_t>(0x1000 * (copy + 1)) + 0x100000;
    description.sections.push_back(section);
  }
  const fs::path file = temp_.path() / "game.exe";
  write_bytes(file, pe_file_bytes(description));
  for (const bool find : {false, true}) {
    std::vector<std::string> arguments = {utf8_of(file)};
    if (find) arguments.insert(arguments.begin(), "--find");
    std::ostringstream out;
    // Calls run_check directly because check_path passes unbroken_columns, and here the width of
    // 80 is what is being tested.
    EXPECT_EQ(run_check(arguments, out, game::known_builds, 80), status_ok);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      // Fewer than 80, so a line may have at most 79 bytes and the last column stays free.
      EXPECT_LT(line.size(), 80u) << line << "\n" << out.str();
    }
  }
}

// A build added to the plug-in's list, as a port adds one, is judged as the plug-in's header
// check and function verification judge it: the file is compared with the build it matches.
TEST_F(GameFileCheck, JudgesAgainstEveryKnownBuildAndNamesTheOneThatMatches) {
  static constexpr std::array<const game::GameBuild*, 2> builds{&game::supported_build,
                                                                &testing::made_up_build};
  const CheckRun added = check(testing::build_file(testing::made_up_build), {}, builds);
  EXPECT_EQ(added.status, status_ok) << added.output;
  EXPECT_THAT(added.output, HasSubstr("TimeDateStamp  0x5eed0b1d  0x5eed0b1d       ok"));
  EXPECT_THAT(row_line(added.output, "get_door_comp"), HasSubstr("0x2000010"));
  EXPECT_THAT(added.output, HasSubstr("verdict: supported: the plug-in would bind this build as "
                                      "its known build 0x5eed0b1d\n"));
  // The same file against the shipped list, which does not know the build.
  EXPECT_EQ(check(testing::build_file(testing::made_up_build)).status, status_not_supported);

  EXPECT_EQ(check(supported_build_file(), {}, builds).status, status_ok);

  PeDescription neither = supported_build_file();
  // This stamp belongs to neither build, so there is no single build to compare with and the
  // verdict names both stamps in list order.
  neither.time_date_stamp = 0x12345678;
  EXPECT_THAT(check(neither, {}, builds).output,
              HasSubstr("verdict: not supported: TimeDateStamp is 0x12345678, not one of "
                        "0x6af783d4, 0x5eed0b1d; the plug-in would stay inactive"));

  // The made-up build's TimeDateStamp with another size is compared with that build.
  PeDescription resized = testing::build_file(testing::made_up_build);
  // 201326592 + 4096 = 201330688. The stamp alone picks the build, so the size is held against the
  // made-up build although the supported one comes first in the list.
  resized.size_of_image += 0x1000;
  EXPECT_THAT(check(resized, {}, builds).output,
              HasSubstr("SizeOfImage is 201330688, not 201326592 (that of the known build "
                        "0x5eed0b1d)"));

  // The made-up build's header with a function of its own changed: its rows are the ones shown.
  PeDescription changed = testing::build_file(testing::made_up_build);
  // The offset comes from the made-up build's own rva. Its remainder by 0x1000 is the place in the
  // section data as long as the section starts on a 0x1000 boundary and the function lies in its
  // first page. Flipping a bit changes byte 7 whatever its value was, where storing a constant
  // might not.
  section_of_function(changed, 3)
      .data[testing::made_up_build.functions.door_set_open_ratio.rva % 0x1000 + 7] ^= 1;
  const CheckRun differs = check(changed, {}, builds);
  EXPECT_EQ(differs.status, status_not_supported) << differs.output;
  EXPECT_THAT(row_line(differs.output, "door_set_open_ratio"), HasSubstr("differs at byte 7"));
}

// The builds a file is judged against: the plug-in's list, and the same with one more build
// after them, as a port adds one. A verdict about the supported build's file reads the same
// against both but where it names the builds of the list.
struct BuildList {
  // Becomes part of a test name, so it may hold only letters, digits and underscores.
  std::string name;
  game::KnownBuilds builds;
};

// Built from the shipped list, so a build that is added there is included here without an edit.
// The shipped builds keep their places and the made-up one takes the extra last slot; both lists
// therefore have the same first build, the one a file with an unknown stamp is compared with.
constexpr auto known_and_made_up = [] {
  std::array<const game::GameBuild*, game::known_builds.size() + 1> builds{};
  std::ranges::copy(game::known_builds, builds.begin());
  builds.back() = &testing::made_up_build;
  return builds;
}();

const BuildList build_lists[] = {{"the_shipped_list", game::known_builds},
                                 {"one_more_build", known_and_made_up}};

// Where an expected text names the TimeDateStamps of every build it was judged against.
constexpr std::string_view the_list = "<the list>";

// As a verdict names the builds of a list: "0x6af783d4", or "one of 0x6af783d4, 0x5eed0b1d".
std::string stamps_of(game::KnownBuilds builds) {
  std::string text = builds.size() > 1 ? "one of " : "";
  for (const game::GameBuild* build : builds) {
    // The comma goes before each build but the first, which is told by its pointer; this holds as
    // long as the first build is not listed a second time.
    if (build != builds.front()) text += ", ";
    text += host::hex(build->identity.time_date_stamp);
  }
  return text;
}

// One edit to the supported build's file and the texts the output must then contain. The edit is a
// plain function pointer, so the lambdas given for it cannot capture anything.
struct Variant {
  std::string name;
  void (*change)(PeDescription&);
  std::vector<std::string> expected;
};

// GoogleTest finds PrintTo through the namespace of the parameter's type, so these overloads must
// stay in the same namespace as the structs. Without them a failure would show the parameter as
// raw bytes.
void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }
void PrintTo(const BuildList& list, std::ostream* out) { *out << list.name; }

class GameFileVariant : public GameFileCheck,
                        public ::testing::WithParamInterface<std::tuple<Variant, BuildList>> {};

TEST_P(GameFileVariant, IsNotSupportedAndSaysWhy) {
  const auto& [variant, list] = GetParam();
  PeDescription description = supported_build_file();
  variant.change(description);
  const CheckRun run = check(description, {}, list.builds);
  EXPECT_EQ(run.status, status_not_supported) << run.output;
  // Taken by value because the placeholder is replaced in the text, while the parameter is const
  // and shared by the suite.
  for (std::string expected : variant.expected) {
    // Only the first placeholder in a text is replaced, so a text may hold one at most. Against
    // one_more_build, "not <the list>;" becomes "not one of 0x6af783d4, 0x5eed0b1d;".
    if (const std::size_t at = expected.find(the_list); at != std::string::npos) {
      expected.replace(at, the_list.size(), stamps_of(list.builds));
    }
    EXPECT_THAT(run.output, HasSubstr(expected));
  }
}

// Combine pairs each variant with each list, so ten variants and two lists give twenty tests. The
// e_lfanew of 2049 is one past the upper limit of 2048, and the SizeOfImage of 0x0B070000 is
// 185008128 in the decimal form that the output uses.
INSTANTIATE_TEST_SUITE_P(
    Variants, GameFileVariant,
    ::testing::Combine(
        ::testing::Values(
        Variant{"another_time_date_stamp",
                [](PeDescription& d) { d.time_date_stamp = 0x6B000001; },
                // Compared with the first build of the list, whose values the plug-in names.
                {"TimeDateStamp  0x6b000001  " +
                     host::hex(game::known_builds.front()->identity.time_date_stamp),
                 "verdict: not supported: TimeDateStamp is 0x6b000001, not " +
                     std::string(the_list) + "; the plug-in would stay inactive"}},
        Variant{"another_size_of_image",
                [](PeDescription& d) { d.size_of_image = 0x0B070000; },
                {"SizeOfImage    185008128   184995840        differs",
                 "verdict: not supported: SizeOfImage is 185008128, not 184995840"}},
        Variant{"e_lfanew_past_the_header_page",
                [](PeDescription& d) { d.e_lfanew = 2049; },
                {"verdict: not supported: e_lfanew is 2049, outside 64 to 2048"}},
        Variant{"one_byte_changed",
                [](PeDescription& d) {
                  // Byte 7 counts from the start of the function, not of the section, hence the
                  // sum. The build has d5 there, so storing 00 is a real change.
                  testing::section_of_function(d, 1).data[testing::offset_in_section(1) + 7] = 0x00;
                },
                {"door_set_flag_layer        0x1360120  64     differs at byte 7 (found 00, "
                 "need d5)",
                 "verdict: not supported: " +
                     std::string(host::reason_of(host::line<host::MessageId::function_not_matching>(
                         "door_set_flag_layer", "0x1360120")))}},
        Variant{"function_moved",
                [](PeDescription& d) {
                  // get_door_comp now lies one page further on.
                  testing::section_of_function(d, 0).virtual_address += 0x1000;
                },
                {"get_door_comp              0x4fbbe70  40     not in the file",
                 "verdict: not supported: get_door_comp at rva 0x4fbbe70 has no bytes in the "
                 "file"}},
        Variant{"function_in_a_section_without_file_data",
                [](PeDescription& d) {
                  auto& section = testing::section_of_function(d, 6);
                  // Without data there is nothing to compare, and the row must say so rather than
                  // report a difference from zeros, which is what such a section holds once
                  // loaded.
                  section.data.clear();
                  section.characteristics = 0xC0000080;  // uninitialised data
                },
                {"object_pool_entity_lookup  0x54aa3e0  88     not in the file",
                 "object_pool_entity_lookup at rva 0x54aa3e0 has no bytes in the file"}},
        Variant{"function_past_its_section_file_data",
                [](PeDescription& d) {
                  auto& section = testing::section_of_function(d, 3);
                  // Leaves 10 of the function's 60 bytes. A function that is only partly there
                  // counts as not in the file, even though the bytes that remain match.
                  section.data.resize(testing::offset_in_section(3) + 10);
                },
                {"door_set_open_ratio        0x5e8200   60     not in the file"}},
        Variant{"section_data_past_the_end_of_the_file",
                [](PeDescription& d) {
                  auto& section = testing::section_of_function(d, 5);
                  // The section claims the range from 0x7FFFF000 to 0x80000000, far past the end
                  // of this small file. The run must still end in a verdict, with the function
                  // reported as missing.
                  section.raw_offset_override = 0x7FFFF000;
                  section.has_raw_size_override = true;
                  section.raw_size_override = 0x1000;
                },
                {"get_model_info_by_id       0x4e929d0  72     not in the file"}},
        Variant{"an_arm64_image_is_named_before_its_header",
                [](PeDescription& d) {
                  // Machine and stamp are both wrong here; the expected verdict names the machine,
                  // which shows that it is judged before the stamp.
                  d.machine = 0xAA64;
                  d.time_date_stamp = 0x6B000001;
                },
                {"Machine        ARM64       x86-64           differs",
                 "verdict: not supported: an ARM64 image; the supported build is x86-64; the "
                 "plug-in would stay inactive"}},
        Variant{"an_unknown_machine",
                [](PeDescription& d) { d.machine = 0x1234; },
                {"verdict: not supported: an image for machine 0x1234; the supported build is "
                 "x86-64"}}),
        ::testing::ValuesIn(build_lists)),
    [](const auto& test) {
      // Gives names such as function_moved_with_one_more_build. GoogleTest needs each name to be
      // unique and made of letters, digits and underscores.
      return std::get<0>(test.param).name + "_with_" + std::get<1>(test.param).name;
    });

TEST_F(GameFileCheck, TheFirstFailingTestIsTheVerdictInThePluginsOrder) {
  // The header fails first, so the rows that differ too do not decide the reason.
  PeDescription description = supported_build_file();
  description.time_date_stamp = 1;
  // Function 4 is edited before function 2, yet the second half of the case expects function 2 in
  // the verdict: the order of the table decides, not the order of the edits.
  testing::section_of_function(description, 4).data[testing::offset_in_section(4)] = 0;
  testing::section_of_function(description, 2).data[testing::offset_in_section(2) + 63] = 0;
  CheckRun run = check(description);
  EXPECT_EQ(run.status, status_not_supported);
  EXPECT_THAT(run.output, HasSubstr("verdict: not supported: TimeDateStamp is 0x1"));
  EXPECT_THAT(row_line(run.output, "door_comp_swing_away"),
              HasSubstr("differs at byte 63 (found 00, need 6e)"));
  EXPECT_THAT(row_line(run.output, "door_comp_get_open_ratio"),
              HasSubstr("differs at byte 0 (found 00, need ff)"));

  // With the stamp put back the header passes, and the two changed functions, still in the
  // description, now decide the verdict.
  description.time_date_stamp = supported_build_file().time_date_stamp;
  run = check(description);
  EXPECT_THAT(run.output, HasSubstr("verdict: not supported: door_comp_swing_away at rva"));
}

struct BadFile {
  std::string name;
  // A function rather than a string, so the bytes are made when the test runs and not for every
  // case when the suite is registered.
  std::string (*bytes)();
  std::string expected;
};

void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

class BadGameFile : public GameFileCheck, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadGameFile, IsRefusedWithAReason) {
  const CheckRun run = check_bytes(GetParam().bytes());
  EXPECT_EQ(run.status, status_unreadable) << run.output;
  EXPECT_THAT(run.output, HasSubstr(GetParam().expected));
  // A file that cannot be read as a 64-bit PE image gets a reason but no verdict, since there is
  // no build to judge. Its status also differs from that of a readable file that is not supported.
  EXPECT_THAT(run.output, Not(HasSubstr("verdict")));
  const std::string prefix = "not a 64-bit PE image: ";
  const std::size_t first = run.output.find(prefix);
  // Must stop the test here: npos + 1 wraps to 0, so the search below would start again at the
  // beginning and find nothing, which would look like a pass.
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(prefix, first + 1), std::string::npos) << "said twice:\n" << run.output;
}

// The first `length` bytes of the supported build's file; a length beyond its end gives the whole
// file.
std::string truncated(std::size_t length) {
  return pe_file_bytes(supported_build_file()).substr(0, length);
}

// In the optional header case the header starts at 0x98, that is e_lfanew 0x80 plus 4 bytes of
// signature and 20 of file header. A file of 0xA0 bytes therefore ends 8 bytes into it.
INSTANTIATE_TEST_SUITE_P(
    Files, BadGameFile,
    ::testing::Values(
        BadFile{"empty", [] { return std::string(); }, "the file is empty (0 bytes)"},
        BadFile{"shorter_than_a_dos_header", [] { return truncated(40); },
                "too short for an executable (40 bytes)"},
        BadFile{"not_an_executable", [] { return std::string(5000, 'x'); },
                "it does not start with MZ"},
        BadFile{"pe_header_outside_the_file",
                [] {
                  std::string bytes = truncated(0x1000);
                  // Offset 0x3C holds e_lfanew in little-endian order, so these four bytes read as
                  // 0x7ffffff0. None of them is zero, which matters because the literal is taken
                  // as a C string.
                  bytes.replace(0x3C, 4, "\xF0\xFF\xFF\x7F");
                  return bytes;
                },
                "the PE header named by e_lfanew at offset 0x7ffffff0 lies outside the file "
                "(4096 bytes)"},
        BadFile{"no_pe_signature",
                [] {
                  std::string bytes = pe_file_bytes(supported_build_file());
                  // The signature starts at 0x80 with the letters P and E, so this overwrites the
                  // E.
                  bytes[0x81] = 'X';
                  return bytes;
                },
                "no PE signature at e_lfanew 0x80"},
        BadFile{"a_32_bit_image",
                [] {
                  PeDescription d = supported_build_file();
                  d.optional_magic = 0x10B;
                  return pe_file_bytes(d);
                },
                "not a 64-bit PE image: its optional header is of kind 0x10b (32-bit), not "
                "0x20b (64-bit)"},
        BadFile{"a_32_bit_x86_image_is_named_by_its_machine",
                [] {
                  PeDescription d = supported_build_file();
                  d.machine = 0x014C;
                  // The optional header is of the 32-bit kind as well, as in a real x86 image, but
                  // the reason must name the machine and not the header's kind.
                  d.optional_magic = 0x10B;
                  return pe_file_bytes(d);
                },
                "not a 64-bit PE image: an x86 (32-bit) image; the supported build is x86-64\n"},
        BadFile{"truncated_in_the_optional_header", [] { return truncated(0xA0); },
                "the optional header at offset 0x98 lies outside the file (160 bytes)"},
        BadFile{"a_section_table_that_lies",
                [] {
                  PeDescription d = supported_build_file();
                  // At 40 bytes an entry, 60000 sections would need 2400000 bytes from offset
                  // 0x188. The count is only a claim in the header; the sections themselves are
                  // unchanged.
                  d.section_count_override = 60000;
                  return pe_file_bytes(d);
                },
                "the section table of 60000 sections at offset 0x188 lies outside the file"},
        BadFile{"a_section_table_of_one_section_cut_short",
                [] {
                  PeDescription d = supported_build_file();
                  d.sections.resize(1);
                  // The table starts at 0x188 = 392 and the file ends at 0x190 = 400, so 8 of the
                  // entry's 40 bytes are left. A single section also brings out the singular
                  // wording of the message.
                  return pe_file_bytes(d).substr(0, 0x190);
                },
                "the section table of 1 section at offset 0x188 lies outside the file (400 "
                "bytes)"}),
    [](const auto& test) { return test.param.name; });

// Within its section, door_comp_get_open_ratio moved 0x100 bytes on; filler took its place.
TEST_F(GameFileCheck, AMovedFunctionDiffersAtItsOldPlaceAndFindShowsItsNewOne) {
  PeDescription description = supported_build_file();
  // A reference into the description, so the edits below reach the file that is written. It would
  // dangle if a section were added in between.
  auto& data = testing::section_of_function(description, 4).data;
  const std::size_t old_place = testing::offset_in_section(4);
  const auto bytes = game::supported_build.rows()[4].expected_bytes;
  std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(old_place), bytes.size(), 0xCC);
  // Copied from the build's own row, because the filler has already overwritten the bytes in the
  // section. The new address is 0x3ae9520 + 0x100 = 0x3ae9620, which the search has to report.
  std::ranges::copy(bytes, data.begin() + static_cast<std::ptrdiff_t>(old_place + 0x100));
  // The search only adds information: the function is found elsewhere, but the status stays not
  // supported because the build expects it at its old address.
  const CheckRun run = check(description, {"--find"});
  EXPECT_EQ(run.status, status_not_supported) << run.output;
  EXPECT_THAT(run.output,
              HasSubstr("door_comp_get_open_ratio   0x3ae9520      62     0x3ae9620\n"));
  EXPECT_THAT(run.output,
              HasSubstr("door_comp_get_open_ratio   0x3ae9520  62     differs at byte 0 "
                        "(found cc, need ff)\n"));
  EXPECT_THAT(run.output,
              HasSubstr("get_door_comp              0x4fbbe70      40     0x4fbbe70\n"));
  EXPECT_THAT(run.output, HasSubstr("Machine              0x8664 (x86-64)\n"));
}

TEST_F(GameFileCheck, AFileTruncatedInsideItsSectionsLacksTheLaterFunctions) {
  // The headers are whole; the data of the last sections is gone.
  const CheckRun run = check_bytes(truncated(0x400 + 3 * 0x1000));
  EXPECT_EQ(run.status, status_not_supported) << run.output;
  EXPECT_TRUE(row_line(run.output, "door_comp_swing_away").ends_with("  ok"));
  EXPECT_THAT(row_line(run.output, "door_set_open_ratio"), HasSubstr("not in the file"));
}

TEST_F(GameFileCheck, AFolderOrAMissingFileCannotBeRead) {
  CheckRun run = check_path(utf8_of(temp_.path()));
  EXPECT_EQ(run.status, status_unreadable);
  EXPECT_THAT(run.output, HasSubstr("cannot read the file: it is a folder, not a file"));
  run = check_path(utf8_of(temp_.path() / "missing.exe"));
  EXPECT_EQ(run.status, status_unreadable);
  EXPECT_THAT(run.output, HasSubstr("cannot read the file: not found"));
}

// A 4 GiB sparse file: the supported build's headers, zeros, and one function's data at an
// offset past 2 GiB, where a 32-bit offset would go wrong.
TEST_F(GameFileCheck, A4GiBSparseFileIsReadInPiecesAndOffsetsPast2GiBWork) {
  PeDescription description = supported_build_file();
  // 64 KiB below 4 GiB, so the function's data still fits before the end of the file. Read as a
  // signed 32-bit number this offset would be -65536.
  constexpr std::uint32_t far_offset = 0xFFFF0000;
  testing::PeSection& far = testing::section_of_function(description, 6);
  const std::vector<std::uint8_t> data = far.data;
  far.raw_offset_override = far_offset;
  far.has_raw_size_override = true;
  far.raw_size_override = static_cast<std::uint32_t>(data.size());
  const fs::path file = temp_.path() / "huge.exe";
  write_bytes(file, pe_file_bytes(description));
  {
    // Opening for both reading and writing keeps the headers already in the file; out alone would
    // empty it. The block closes the stream, and so flushes it, before the file is resized.
    std::fstream stream(file, std::ios::binary | std::ios::in | std::ios::out);
    stream.seekp(std::streamoff{far_offset});
    stream.write(reinterpret_cast<const char*>(data.data()),
                 static_cast<std::streamsize>(data.size()));
  }
  // Extends the file from the end of the written data to exactly 4294967296 bytes, the size
  // expected in the output.
  fs::resize_file(file, std::uint64_t{4} << 30);
  CheckRun run = check_path(utf8_of(file));
  EXPECT_EQ(run.status, status_ok) << run.output;
  EXPECT_THAT(run.output, HasSubstr("size: 4294967296 bytes"));

  // The same size of nothing but zeros.
  const fs::path zeros = temp_.path() / "zeros.exe";
  // resize_file needs a file that exists, so an empty one is made first.
  write_bytes(zeros, "");
  fs::resize_file(zeros, std::uint64_t{4} << 30);
  run = check_path(utf8_of(zeros));
  EXPECT_EQ(run.status, status_unreadable);
  EXPECT_THAT(run.output, HasSubstr("it does not start with MZ"));
}

}  // namespace
}  // namespace ravelhatch::check
