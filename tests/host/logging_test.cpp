/*
 * Logs messages through a host record whose log slot points at a local callback, then compares the
 * levels and bytes that arrive. The Logging fixture publishes its record in host_api before each
 * test and withdraws it afterwards; the callback appends to one global vector that the tests read.
 * Messages go out either directly by their MessageId or as a Line made earlier, and both ways must
 * send the same. The remaining tests look at Line values and the message table alone and need no
 * host record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/host_record.hpp"
#include "host/line.hpp"
#include "host/log.hpp"
#include "support/printed_line.hpp"

namespace ravelhatch::host {
namespace {

struct Received {
  std::int32_t level;
  std::string bytes;
};

// Shared by the callback and the tests. Its address also serves as the record's ctx, which lets
// the callback check that ctx comes through unchanged.
std::vector<Received> received;

void record_line(void* ctx, std::int32_t level, const TextView* line) {
  EXPECT_EQ(ctx, &received);
  // Copies exactly size bytes, because the text has no terminator to rely on and may hold NULs.
  received.push_back({level, std::string(line->data, line->size)});
}

// Points host_api at a record for the length of a test, and forgets it afterwards.
class Logging : public ::testing::Test {
 protected:
  void SetUp() override {
    // The vector outlives each test, so lines left by an earlier one would upset the counts.
    received.clear();
    record_.size = sizeof(HostApi);
    record_.abi_major = 1;
    record_.ctx = &received;
    record_.log = &record_line;
    // Stores the address, not a copy: a test that edits record_ afterwards changes what the next
    // log call sees.
    host_api.store(&record_);
  }
  // record_ dies with the fixture, so host_api must not keep pointing at it.
  void TearDown() override { host_api.store(nullptr); }

  HostApi record_{};
};

TEST_F(Logging, SendsThePrefixAndTheMessageAtItsLevel) {
  log<MessageId::shutdown>();
  log<MessageId::ini_not_found>();
  log<MessageId::scan_too_slow>();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].level, 2);
  EXPECT_EQ(received[0].bytes, "[ravelhatch] shutdown");
  EXPECT_EQ(received[1].level, 3);
  EXPECT_EQ(received[2].level, 4);
  EXPECT_EQ(received[2].bytes, "[ravelhatch] scan is too slow; plugin disabled for this session");
}

TEST_F(Logging, ValuesTakeThePlaceholdersInOrder) {
  log<MessageId::slow_scan>("16", "2");
  log<MessageId::config_file>("");
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].bytes, "[ravelhatch] scan took 16 ms (2 slow so far)");
  EXPECT_EQ(received[1].bytes, "[ravelhatch] config: ") << "an empty value leaves its place empty";
}

TEST_F(Logging, ValuesTravelUnchangedWithNoTerminator) {
  // The explicit length keeps the NUL and the z behind it; built from the bare literal, the string
  // would stop at the NUL.
  const std::string odd("a\nb 'q' \"d\" {} \r\0z", 18);
  // Both values contain {}, which must not be taken for a placeholder: the second value goes to
  // the message's own second place, not into the first value.
  log<MessageId::slow_scan>(odd, "{}");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].bytes, "[ravelhatch] scan took " + odd + " ms ({} slow so far)");
}

// A Line made now and logged later is sent as the direct call sends the same message and values.
TEST_F(Logging, ALineIsSentAtItsMessagesLevelAsTheDirectCallSendsIt) {
  const std::string odd("a\nb {} \0z", 9);
  const Line lines[] = {line<MessageId::shutdown>(), line<MessageId::unknown_ini_key>("{}"),
                        line<MessageId::slow_scan>(odd, ""),
                        line<MessageId::not_the_expected_build>("0x1", "2", "0x3")};
  log<MessageId::shutdown>();
  log<MessageId::unknown_ini_key>("{}");
  log<MessageId::slow_scan>(odd, "");
  log<MessageId::not_the_expected_build>("0x1", "2", "0x3");
  // Keeps the direct results before the vector is cleared, so that the second round starts at
  // index 0 and pairs up with them.
  const std::vector<Received> direct = received;
  received.clear();
  for (const Line& made : lines) log(made);
  ASSERT_EQ(received.size(), std::size(lines));
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    EXPECT_EQ(received[i].level, direct[i].level) << lines[i].text;
    EXPECT_EQ(received[i].level, static_cast<std::int32_t>(level_of(lines[i])));
    EXPECT_EQ(received[i].bytes, direct[i].bytes);
  }
  EXPECT_EQ(received[1].level, 3);
  EXPECT_EQ(received[1].bytes, "[ravelhatch] unknown ini key '{}'") << "a value's {} stays";
  EXPECT_EQ(received[2].bytes, "[ravelhatch] scan took " + odd + " ms ( slow so far)");
}

TEST(Lines, CarryTheirMessageAndItsTextWithTheValues) {
  const Line made = line<MessageId::unknown_ini_key>("radious");
  EXPECT_EQ(made.id, MessageId::unknown_ini_key);
  EXPECT_EQ(made.text, "unknown ini key 'radious'");
  EXPECT_EQ(made, (Line{MessageId::unknown_ini_key, "unknown ini key 'radious'"}));
  EXPECT_NE(made, line<MessageId::unknown_ini_key>("radius"));
  // Two messages never share a text, but a line's value can make it read like another's.
  EXPECT_NE(line<MessageId::config_file>("x"), (Line{MessageId::bad_model_hash, "config: x"}));
}

TEST(Lines, TheReasonOfAnInactiveLineIsItsTextBeforeTheEnding) {
  // The ending that says the plugin stays inactive is cut, while the filled-in values "f" and
  // "0x10" remain in the reason.
  EXPECT_EQ(reason_of(line<MessageId::function_not_matching>("f", "0x10")),
            "f at rva 0x10 does not match the expected bytes");
  EXPECT_EQ(reason_of(line<MessageId::game_image_not_found>()), "game image not found");
  // Only the message decides: a value that ends like an inactive line is not cut.
  EXPECT_EQ(reason_of(line<MessageId::config_file>("x; plugin stays inactive")),
            "config: x; plugin stays inactive");
}

TEST_F(Logging, LinesWithoutAUsableLogSlotAreDropped) {
  record_.log = nullptr;
  log<MessageId::shutdown>();
  // Puts the callback back so that the size alone decides the next case: 23 is one byte short of
  // the slot's end at 24.
  record_.log = &record_line;
  record_.size = 23;  // the slot is not covered
  log<MessageId::shutdown>();
  host_api.store(nullptr);
  log<MessageId::internal_panic>();
  EXPECT_TRUE(received.empty());
}

TEST_F(Logging, ARecordOfTwentyFourBytesCoversTheLogSlot) {
  record_.size = 24;
  log<MessageId::shutdown>();
  EXPECT_EQ(received.size(), 1u);
}

// Two messages of one text could not be told apart in the log or in the players' table.
TEST(Messages, NoTwoShareATextAndEachIsExplained) {
  // insert reports false in second when the text is already in the set, which exposes a duplicate.
  std::set<std::string_view> texts;
  for (const Message& message : messages) {
    EXPECT_TRUE(texts.insert(message.text).second) << message.text;
    EXPECT_FALSE(message.meaning.empty() || message.cause.empty() || message.remedy.empty())
        << message.text;
  }
}

}  // namespace
}  // namespace ravelhatch::host
