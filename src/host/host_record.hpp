#pragma once

// The host record that init remembered, and the services it offers. A service slot is offered
// only when the record's `size` covers all eight bytes of the slot and the slot is set.

#include <atomic>

#include "host/abi.hpp"

namespace ravelhatch::host {

// The HostApi remembered from init until the end of shutdown; null outside that span.
extern std::atomic<const HostApi*> host_api;

LogService log_service(const HostApi& host);
RegisterTickService register_tick_service(const HostApi& host);
UnregisterTickService unregister_tick_service(const HostApi& host);
// Offered only from ABI minor 2 on.
TargetImageService target_image_service(const HostApi& host);

}  // namespace ravelhatch::host
