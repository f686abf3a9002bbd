#include "host/host_record.hpp"

#include <cstddef>

namespace ravelhatch::host {

std::atomic<const HostApi*> host_api{nullptr};

namespace {

// True when the host filled in all eight bytes of the slot at `offset`. Fields beyond `size`
// may lie outside the host's memory, so nothing is read there.
bool covers(const HostApi& host, std::size_t offset) { return host.size >= offset + 8; }

}  // namespace

LogService log_service(const HostApi& host) {
  return covers(host, offsetof(HostApi, log)) ? host.log : nullptr;
}

RegisterTickService register_tick_service(const HostApi& host) {
  return covers(host, offsetof(HostApi, register_tick)) ? host.register_tick : nullptr;
}

UnregisterTickService unregister_tick_service(const HostApi& host) {
  return covers(host, offsetof(HostApi, unregister_tick)) ? host.unregister_tick : nullptr;
}

TargetImageService target_image_service(const HostApi& host) {
  if (host.abi_minor < 2) return nullptr;
  return covers(host, offsetof(HostApi, target_image)) ? host.target_image : nullptr;
}

std::optional<TargetImageAnswer> ask_target_image(const HostApi& host) {
  const TargetImageService target_image = target_image_service(host);
  if (target_image == nullptr) return std::nullopt;
  TargetImageInfo info{};
  info.size = sizeof(TargetImageInfo);
  const HostStatus status = target_image(host.ctx, &info);
  return TargetImageAnswer{status, info.image_base};
}

std::optional<TargetImageAnswer> ask_remembered_target_image() {
  const HostApi* host = host_api.load();
  if (host == nullptr) return std::nullopt;
  return ask_target_image(*host);
}

}  // namespace ravelhatch::host
