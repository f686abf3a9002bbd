#pragma once

// The host record that init remembered, and the services it offers. A service slot is offered
// only when the record's `size` covers all eight bytes of the slot and the slot is set.

#include <atomic>
#include <cstdint>
#include <optional>

#include "host/abi.hpp"

namespace ravelhatch::host {

// The HostApi remembered from init until the end of shutdown; null outside that span.
extern std::atomic<const HostApi*> host_api;

[[nodiscard]] LogService log_service(const HostApi& host);
[[nodiscard]] RegisterTickService register_tick_service(const HostApi& host);
[[nodiscard]] UnregisterTickService unregister_tick_service(const HostApi& host);
// Offered only from ABI minor 2 on.
[[nodiscard]] TargetImageService target_image_service(const HostApi& host);

// What the host's target_image service answered.
struct TargetImageAnswer {
  HostStatus status;
  std::uint64_t image_base;
};

// Calls target_image with a record of 40 zero bytes but for its `size`, and reads `image_base`
// alone afterwards; none when `host` does not offer the service.
[[nodiscard]] std::optional<TargetImageAnswer> ask_target_image(const HostApi& host);
// The same for the HostApi remembered from init; none when no record is remembered.
[[nodiscard]] std::optional<TargetImageAnswer> ask_remembered_target_image();

}  // namespace ravelhatch::host
