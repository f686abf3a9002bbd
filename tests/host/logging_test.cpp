#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>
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

// A value with a line break, quotes, braces, a carriage return and a NUL byte inside.
const std::string odd("a\nb 'q' \"d\" {} \r\0z", 18);

// How a text's placeholders take their values, on patterns of the test's own.
TEST(FilledText, ValuesTakeThePlaceholdersInOrderAndTravelUnchanged) {
  struct Case {
    const char* what;
    std::string_view pattern;
    std::vector<std::string_view> values;
    std::string filled;
  } cases[] = {
      {"no placeholder", "as it is", {}, "as it is"},
      {"in order", "a {} b {} c", {"1", "2"}, "a 1 b 2 c"},
      {"at both ends", "{} and {}", {"x", "y"}, "x and y"},
      {"an empty value leaves its place empty", "config: {}", {""}, "config: "},
      {"a value's own {} stays", "key '{}' and {}", {"{}", "z"}, "key '{}' and z"},
      {"a value with a NUL, breaks and quotes", "took {} ms", {odd}, "took " + odd + " ms"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::filled(c.pattern, c.values), c.filled) << c.what;
    EXPECT_EQ(detail::filled_size(c.pattern, c.values), c.filled.size()) << c.what;
    std::string appended = "before ";
    detail::append_filled(appended, c.pattern, c.values);
    EXPECT_EQ(appended, "before " + c.filled) << c.what;
  }
}

// Each line goes to the host as the prefix and its message's text with the values in their places,
// at the message's level; the first three messages have three levels between them.
TEST_F(Logging, SendsThePrefixAndTheFilledMessageAtItsLevel) {
  struct Sent {
    MessageId id;
    std::vector<std::string_view> values;
  };
  const Sent sent[] = {
      {MessageId::shutdown, {}},           {MessageId::ini_not_found, {}},
      {MessageId::scan_too_slow, {}},      {MessageId::slow_scan, {"16", "2"}},
      {MessageId::config_file, {""}},      {MessageId::unknown_ini_key, {"{}"}},
      {MessageId::slow_scan, {odd, "{}"}},
  };
  log<MessageId::shutdown>();
  log<MessageId::ini_not_found>();
  log<MessageId::scan_too_slow>();
  log<MessageId::slow_scan>("16", "2");
  log<MessageId::config_file>("");
  log<MessageId::unknown_ini_key>("{}");
  log<MessageId::slow_scan>(odd, "{}");
  ASSERT_EQ(received.size(), std::size(sent));
  const std::set<LogLevel> levels = {message_of(sent[0].id).level, message_of(sent[1].id).level,
                                     message_of(sent[2].id).level};
  ASSERT_EQ(levels.size(), 3u);
  for (std::size_t i = 0; i < std::size(sent); ++i) {
    const Message& message = message_of(sent[i].id);
    EXPECT_EQ(received[i].level, static_cast<std::int32_t>(message.level)) << message.text;
    EXPECT_EQ(received[i].bytes, "[ravelhatch] " + detail::filled(message.text, sent[i].values));
  }
}

// A Line made now and logged later is sent as the direct call sends the same message and values.
TEST_F(Logging, ALineIsSentAtItsMessagesLevelAsTheDirectCallSendsIt) {
  const Line lines[] = {line<MessageId::shutdown>(), line<MessageId::unknown_ini_key>("{}"),
                        line<MessageId::slow_scan>(odd, ""),
                        line<MessageId::not_the_expected_build>("0x1", "2", "0x3")};
  log<MessageId::shutdown>();
  log<MessageId::unknown_ini_key>("{}");
  log<MessageId::slow_scan>(odd, "");
  log<MessageId::not_the_expected_build>("0x1", "2", "0x3");
  const std::vector<Received> direct = received;
  received.clear();
  for (const Line& made : lines) log(made);
  ASSERT_EQ(received.size(), std::size(lines));
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    EXPECT_EQ(received[i].level, direct[i].level) << lines[i].text;
    EXPECT_EQ(received[i].level, static_cast<std::int32_t>(level_of(lines[i])));
    EXPECT_EQ(received[i].bytes, direct[i].bytes);
  }
}

TEST(Lines, CarryTheirMessageAndItsTextWithTheValues) {
  const Line made = line<MessageId::unknown_ini_key>("radious");
  EXPECT_EQ(made.id, MessageId::unknown_ini_key);
  const std::string_view value = "radious";
  EXPECT_EQ(made.text, detail::filled(message_of(MessageId::unknown_ini_key).text, {&value, 1}));
  EXPECT_NE(made, line<MessageId::unknown_ini_key>("radius"));
  // Two messages never share a text, but a line's value can make it read like another's.
  const Line config = line<MessageId::config_file>("x");
  EXPECT_NE(config, (Line{MessageId::bad_model_hash, config.text}));
}

TEST(Lines, TheReasonOfAnInactiveLineIsItsTextBeforeTheEnding) {
  for (const Line& inactive : {line<MessageId::function_not_matching>("f", "0x10"),
                               line<MessageId::game_image_not_found>()}) {
    ASSERT_TRUE(inactive.text.ends_with(stays_inactive_ending)) << inactive.text;
    EXPECT_EQ(reason_of(inactive),
              std::string_view(inactive.text)
                  .substr(0, inactive.text.size() - stays_inactive_ending.size()));
  }
  // Only the message decides: a value that ends like an inactive line is not cut.
  const Line config = line<MessageId::config_file>("x; plugin stays inactive");
  EXPECT_EQ(reason_of(config), config.text);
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
