// Asking the host where the game image is: when its record offers target_image, and what the
// service is given and what is taken from its answer.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host_record.hpp"

namespace ravelhatch::host {
namespace {

struct Service {
  HostStatus status = 0;
  std::uint64_t base = 0;
  int calls = 0;
  // The record as the service received it, before it wrote anything.
  std::vector<unsigned char> received{};
};

HostStatus answer(void* ctx, TargetImageInfo* info) {
  auto& service = *static_cast<Service*>(ctx);
  ++service.calls;
  const auto* bytes = reinterpret_cast<const unsigned char*>(info);
  service.received.assign(bytes, bytes + sizeof *info);
  // Everything but image_base is the plug-in's; scribbles there are not read back.
  std::memset(info, 0xEE, sizeof *info);
  info->image_base = service.base;
  return service.status;
}

HostApi record_for(Service& service) {
  HostApi host{};
  host.size = sizeof(HostApi);
  host.abi_major = 1;
  host.abi_minor = 2;
  host.ctx = &service;
  host.target_image = &answer;
  return host;
}

TEST(TargetImage, IsAskedOnlyWhenTheRecordOffersIt) {
  Service service;
  HostApi host = record_for(service);
  host.abi_minor = 1;
  EXPECT_EQ(ask_target_image(host), std::nullopt);
  host.abi_minor = 2;
  host.size = 103;
  EXPECT_EQ(ask_target_image(host), std::nullopt);
  host.size = sizeof(HostApi);
  host.target_image = nullptr;
  EXPECT_EQ(ask_target_image(host), std::nullopt);
  EXPECT_EQ(service.calls, 0);

  host.target_image = &answer;
  host.abi_minor = 3;
  EXPECT_TRUE(ask_target_image(host).has_value());
  EXPECT_EQ(service.calls, 1);
}

TEST(TargetImage, PassesAZeroedRecordOfFortyBytesAndTakesTheStatusAndTheBase) {
  Service service{-7, 0x140000000};
  const HostApi host = record_for(service);
  const std::optional<TargetImageAnswer> got = ask_target_image(host);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->status, -7);
  EXPECT_EQ(got->image_base, 0x140000000u);

  std::vector<unsigned char> expected(40, 0);
  expected[0] = 40;
  EXPECT_EQ(service.received, expected);
}

TEST(TargetImage, TheRememberedRecordIsAskedWhileThereIsOne) {
  Service service{0, 0x7ff600000000};
  const HostApi host = record_for(service);
  EXPECT_EQ(ask_remembered_target_image(), std::nullopt);
  host_api.store(&host);
  const std::optional<TargetImageAnswer> got = ask_remembered_target_image();
  host_api.store(nullptr);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->image_base, 0x7ff600000000u);
  EXPECT_EQ(service.calls, 1);
}

}  // namespace
}  // namespace ravelhatch::host
