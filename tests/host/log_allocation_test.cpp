// Logging a line allocates the line and nothing else: the text is filled in as the line is built.
// This program counts its allocations (support/counted_allocations.hpp).

#include <gtest/gtest.h>

#include <cstdint>

#include "host/host_record.hpp"
#include "host/log.hpp"
#include "support/counted_allocations.hpp"

namespace ravelhatch::host {
namespace {

using testing::allocations_during;

std::uint64_t bytes_heard = 0;

void count_bytes(void* /*ctx*/, std::int32_t /*level*/, const TextView* line) {
  bytes_heard += line->size;
}

TEST(LogAllocation, ALineWithItsValuesIsOneAllocationAndNoneWithoutAHost) {
  HostApi record{};
  record.size = sizeof(HostApi);
  record.abi_major = 1;
  record.log = &count_bytes;
  host_api.store(&record);
  const std::string_view entity = "0x123456789abc";
  EXPECT_EQ(allocations_during([&] { log<MessageId::door_fully_open>(entity, "1.000"); }), 1);
  EXPECT_EQ(bytes_heard,
            line_prefix.size() + line<MessageId::door_fully_open>(entity, "1.000").text.size());
  host_api.store(nullptr);
  EXPECT_EQ(allocations_during([&] { log<MessageId::door_fully_open>(entity, "1.000"); }), 0);
}

// A Line made earlier costs its sending one allocation, the line with its prefix.
TEST(LogAllocation, ALineMadeEarlierIsOneAllocationAndNoneWithoutAHost) {
  HostApi record{};
  record.size = sizeof(HostApi);
  record.abi_major = 1;
  record.log = &count_bytes;
  host_api.store(&record);
  const Line made = line<MessageId::door_fully_open>("0x123456789abc", "1.000");
  bytes_heard = 0;
  EXPECT_EQ(allocations_during([&] { log(made); }), 1);
  EXPECT_EQ(bytes_heard, line_prefix.size() + made.text.size());
  host_api.store(nullptr);
  EXPECT_EQ(allocations_during([&] { log(made); }), 0);
}

}  // namespace
}  // namespace ravelhatch::host
