// Verifying the seven game functions by their leading bytes.

#include "game/function_verification.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/builds/known_builds.hpp"
#include "game/function_failure.hpp"
#include "host/line.hpp"
#include "memory_fakes.hpp"
#include "support/printed_line.hpp"

namespace ravelhatch::game {
namespace {

using namespace fakes;

// Far from anything the process maps: the functions exist only for guarded reads.
constexpr std::uint64_t base = 0x7B0000000000;

std::uint64_t address_of(GameFunction function) { return base + supported_build.row(function).rva; }

// An image that holds the expected bytes of every row.
FakeMemory supported_functions() {
  FakeMemory memory;
  for (const GameFunctionRow& row : supported_build.rows()) {
    memory.put(base + row.rva, {row.expected_bytes.begin(), row.expected_bytes.end()});
  }
  return memory;
}

// The pages of the rows as the region query shows them: committed, readable and executable.
FakeRegions executable_rows() {
  FakeRegions regions;
  for (const GameFunctionRow& row : supported_build.rows()) {
    const std::uint64_t page = (base + row.rva) & ~std::uint64_t{0xFFF};
    regions.add({page, base, 0x1000, true, true, false, true});
  }
  return regions;
}

// The page of `function` shows the access given instead.
void give_page(FakeRegions& regions, GameFunction function, bool committed, bool executable) {
  const std::uint64_t page = address_of(function) & ~std::uint64_t{0xFFF};
  regions.add({page, base, 0x1000, committed, committed, !executable && committed, executable});
}

}  // namespace

// A failed expectation shows the failure in the words of the error line.
void PrintTo(const FunctionFailure& failure, std::ostream* out) {
  *out << (failure.function == GameFunction{} ? "no function" : describe(failure));
}

namespace {

// A failure as the cases name it: the kind and the row by its function.
using Kind = FunctionFailure::Kind;
struct Failure {
  Kind kind;
  GameFunction function;
  [[nodiscard]] FunctionFailure of_supported_build() const {
    return {kind, function, supported_build.row(function).rva};
  }
};

void change_last_byte(FakeMemory& memory, GameFunction function) {
  const GameFunctionRow& row = supported_build.row(function);
  const std::uint64_t last = address_of(function) + row.expected_bytes.size() - 1;
  memory.put(last, {static_cast<std::uint8_t>(row.expected_bytes.back() ^ 0x01)});
}

TEST(FunctionVerification, BindsTheFunctionsOfTheBuildAtTheBase) {
  const FakeMemory memory = supported_functions();
  const FunctionVerification verified =
      verify_game_functions(base, {memory, executable_rows()}, supported_build);
  ASSERT_TRUE(verified.has_value()) << describe(verified.error());
  EXPECT_EQ(verified->image_base(), base);
  EXPECT_EQ(&verified->build(), &supported_build);
}

TEST(FunctionVerification, ComparesACopyOfEveryRowNeverTheMemoryItself) {
  const FakeMemory memory = supported_functions();
  ASSERT_TRUE(
      verify_game_functions(base, {memory, executable_rows()}, supported_build).has_value());
  // Per row: the first and the last byte probed, then the row's bytes copied in one read.
  std::vector<FakeMemory::Request> expected;
  for (const GameFunctionRow& row : supported_build.rows()) {
    const std::uint64_t address = base + row.rva;
    const std::size_t count = row.expected_bytes.size();
    expected.push_back({address, 1});
    expected.push_back({address + count - 1, 1});
    expected.push_back({address, count});
  }
  EXPECT_EQ(memory.requests(), expected);
}

TEST(FunctionVerification, NamesTheFirstFailingRowAndItsReason) {
  struct Case {
    const char* what;
    void (*arrange)(FakeMemory&);
    Failure failure;
  } cases[] = {
      {"the last expected byte of the first row differs",
       [](FakeMemory& m) { change_last_byte(m, &GameFunctions::get_door_comp); },
       {Kind::not_matching, &GameFunctions::get_door_comp}},
      {"only the seventh row, which is never called, differs",
       [](FakeMemory& m) { change_last_byte(m, &GameFunctions::object_pool_entity_lookup); },
       {Kind::not_matching, &GameFunctions::object_pool_entity_lookup}},
      {"rows 2 and 5 differ",
       [](FakeMemory& m) {
         change_last_byte(m, &GameFunctions::door_set_flag_layer);
         change_last_byte(m, &GameFunctions::door_comp_get_open_ratio);
       },
       {Kind::not_matching, &GameFunctions::door_set_flag_layer}},
      {"the first byte of a row is readable and its last is not",
       [](FakeMemory& m) {
         m.make_unreadable(address_of(&GameFunctions::door_set_open_ratio) + 59);
       },
       {Kind::not_readable, &GameFunctions::door_set_open_ratio}},
      {"a row that is not readable ranks before a later one that differs",
       [](FakeMemory& m) {
         m.make_unreadable(address_of(&GameFunctions::door_comp_swing_away));
         change_last_byte(m, &GameFunctions::get_model_info_by_id);
       },
       {Kind::not_readable, &GameFunctions::door_comp_swing_away}},
      {"an unreadable byte inside the row",
       [](FakeMemory& m) {
         m.make_unreadable(address_of(&GameFunctions::get_model_info_by_id) + 30);
       },
       // The probe passes (first and last byte), the one copy does not.
       {Kind::not_readable, &GameFunctions::get_model_info_by_id}},
  };
  for (const Case& c : cases) {
    FakeMemory memory = supported_functions();
    c.arrange(memory);
    const FunctionVerification verified =
        verify_game_functions(base, {memory, executable_rows()}, supported_build);
    ASSERT_FALSE(verified.has_value()) << c.what;
    EXPECT_EQ(verified.error(), c.failure.of_supported_build()) << c.what;
  }
}

// Matching bytes on pages that cannot be executed (a copy of the image mapped as data) fail
// after the two byte tests of the same row, and before any test of a later row.
TEST(FunctionVerification, RowsOnPagesThatCannotBeExecutedFail) {
  struct Case {
    const char* what;
    void (*arrange)(FakeMemory&, FakeRegions&);
    Failure failure;
  } cases[] = {
      {"the first row on a read-write page",
       [](FakeMemory&, FakeRegions& r) {
         give_page(r, &GameFunctions::get_door_comp, true, false);
       },
       {Kind::not_executable, &GameFunctions::get_door_comp}},
      {"the seventh row, which is never called, on a page that is only reserved",
       [](FakeMemory&, FakeRegions& r) {
         give_page(r, &GameFunctions::object_pool_entity_lookup, false, false);
       },
       {Kind::not_executable, &GameFunctions::object_pool_entity_lookup}},
      {"a row with other bytes ranks before its own page test",
       [](FakeMemory& m, FakeRegions& r) {
         change_last_byte(m, &GameFunctions::door_set_flag_layer);
         give_page(r, &GameFunctions::door_set_flag_layer, true, false);
       },
       {Kind::not_matching, &GameFunctions::door_set_flag_layer}},
      {"an earlier row that cannot be executed ranks before a later one that differs",
       [](FakeMemory& m, FakeRegions& r) {
         give_page(r, &GameFunctions::door_comp_swing_away, true, false);
         change_last_byte(m, &GameFunctions::get_model_info_by_id);
       },
       {Kind::not_executable, &GameFunctions::door_comp_swing_away}},
      {"no region known for the row",
       [](FakeMemory&, FakeRegions& r) { r.set_end(base); },
       {Kind::not_executable, &GameFunctions::get_door_comp}},
  };
  for (const Case& c : cases) {
    FakeMemory memory = supported_functions();
    FakeRegions regions = executable_rows();
    c.arrange(memory, regions);
    const FunctionVerification verified =
        verify_game_functions(base, {memory, regions}, supported_build);
    ASSERT_FALSE(verified.has_value()) << c.what;
    EXPECT_EQ(verified.error(), c.failure.of_supported_build()) << c.what;
  }
}

TEST(FunctionVerification, StopsAtTheFirstFailingRow) {
  FakeMemory memory = supported_functions();
  change_last_byte(memory, &GameFunctions::door_set_flag_layer);
  (void)verify_game_functions(base, {memory, executable_rows()}, supported_build);
  const std::uint64_t later = address_of(&GameFunctions::door_comp_swing_away);
  EXPECT_TRUE(std::ranges::none_of(memory.requests(), [&](const FakeMemory::Request& request) {
    return request.address >= later && request.address < later + 64;
  }));
}

// The binding's error line names the row, its rva and what failed; the checker's verdict gives
// its words before the ending.
TEST(FunctionFailure, NamesTheRowItsRvaAndWhatFailed) {
  using host::MessageId;
  const GameFunction function = &GameFunctions::door_set_open_ratio;
  const std::string_view name = "door_set_open_ratio";
  EXPECT_EQ(failure_line({Kind::not_readable, function, 0x5e8200}),
            host::line<MessageId::function_not_readable>(name, "0x5e8200"));
  EXPECT_EQ(failure_line({Kind::not_matching, function, 0x5e8200}),
            host::line<MessageId::function_not_matching>(name, "0x5e8200"));
  EXPECT_EQ(failure_line({Kind::not_executable, function, 0x5e8200}),
            host::line<MessageId::function_not_executable>(name, "0x5e8200"));
  EXPECT_EQ(describe({Kind::not_matching, function, 0x5e8200}),
            "door_set_open_ratio at rva 0x5e8200 does not match the expected bytes");
}

// Where the bytes at a row's RVA first differ, as the checker reports it for a game file.
TEST(FirstDifferingByte, IsTheFirstDifferenceCountedFromTheFunctionsStart) {
  const GameFunctionRow& row = supported_build.row(&GameFunctions::door_set_open_ratio);
  std::vector<std::uint8_t> found(row.expected_bytes.begin(), row.expected_bytes.end());
  EXPECT_EQ(first_differing_byte(row, found), std::nullopt);
  found.back() ^= 1;
  EXPECT_EQ(first_differing_byte(row, found), found.size() - 1);
  found[7] ^= 1;
  found[0] ^= 1;
  EXPECT_EQ(first_differing_byte(row, found), 0u);
  // Fewer bytes than the row compares differ where they end.
  EXPECT_EQ(first_differing_byte(row, std::span(row.expected_bytes).first(10)), 10u);
}

}  // namespace
}  // namespace ravelhatch::game
