#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_record.hpp"
#include "host/log.hpp"

namespace ravelhatch::host {
namespace {

struct Received {
  std::int32_t level;
  std::string bytes;
};

std::vector<Received> received;

void record_line(void* ctx, std::int32_t level, const TextView* line) {
  EXPECT_EQ(ctx, &received);
  received.push_back({level, std::string(line->data, line->size)});
}

// Points host_api at a record for the length of a test, and forgets it afterwards.
class Logging : public ::testing::Test {
 protected:
  void SetUp() override {
    received.clear();
    record_.size = sizeof(HostApi);
    record_.abi_major = 1;
    record_.ctx = &received;
    record_.log = &record_line;
    host_api.store(&record_);
  }
  void TearDown() override { host_api.store(nullptr); }

  HostApi record_{};
};

TEST_F(Logging, SendsThePrefixAndTheMessageAtEachLevel) {
  log_info("loading");
  log_warn("slow");
  log_error("stop");
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].level, 2);
  EXPECT_EQ(received[0].bytes, "[ravelhatch] loading");
  EXPECT_EQ(received[1].level, 3);
  EXPECT_EQ(received[2].level, 4);
  EXPECT_EQ(received[2].bytes, "[ravelhatch] stop");
}

TEST_F(Logging, AnEmptyMessageIsTheBarePrefix) {
  log_info("");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].bytes.size(), 13u);
  EXPECT_EQ(received[0].bytes, "[ravelhatch] ");
}

TEST_F(Logging, MessagesTravelUnchangedWithNoTerminator) {
  const std::string odd("a\nb 'q' \"d\"\r\0z", 14);
  log_warn(odd);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].bytes, "[ravelhatch] " + odd);
}

TEST_F(Logging, LinesWithoutAUsableLogSlotAreDropped) {
  record_.log = nullptr;
  log_info("nobody hears this");
  record_.log = &record_line;
  record_.size = 23;  // the slot is not covered
  log_info("nor this");
  host_api.store(nullptr);
  log_error("nor this one");
  EXPECT_TRUE(received.empty());
}

TEST_F(Logging, ARecordOfTwentyFourBytesCoversTheLogSlot) {
  record_.size = 24;
  log_info("heard");
  EXPECT_EQ(received.size(), 1u);
}

}  // namespace
}  // namespace ravelhatch::host
