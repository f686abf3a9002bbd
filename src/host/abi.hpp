#pragma once

// The records and values that cross the boundary between the QUOR host and the plug-in. All are
// little-endian with natural alignment and 8-byte pointers; their layout is fixed by the host
// ABI 1 and checked below.

#include <cstddef>
#include <cstdint>

namespace ravelhatch::host {

// A signed 32-bit status; 0 is success.
using HostStatus = std::int32_t;

enum InitStatus : HostStatus {
  ok = 0,
  null_pointer = 1,
  abi_mismatch = 2,
  missing_service = 3,
  internal_fault = 8,
};

enum class LogLevel : std::int32_t { info = 2, warn = 3, error = 4 };

// UTF-8 bytes and their count; never NUL-terminated.
struct TextView {
  const char* data;
  std::uint64_t size;
};

// Written by register_tick and handed back unchanged to unregister_tick; never interpreted.
struct TickHandle {
  std::uint32_t words[2];
};

// The host record in which target_image reports the game image.
struct TargetImageInfo {
  std::uint32_t size;
  std::uint32_t reserved0;
  std::uint64_t image_base;
  std::uint8_t reserved1[24];
};

extern "C" {
using TickCallback = void (*)(void* user, double step_seconds);
using LogService = void (*)(void* ctx, std::int32_t level, const TextView* line);
using RegisterTickService = HostStatus (*)(void* ctx, TickCallback callback, void* user,
                                           TickHandle* handle);
using UnregisterTickService = void (*)(void* ctx, TickHandle handle);
using TargetImageService = HostStatus (*)(void* ctx, TargetImageInfo* info);
}

// Owned by the host and only read by the plug-in. `size` tells how much of it the host filled
// in; a service slot beyond `size` does not exist.
struct HostApi {
  std::uint32_t size;
  std::uint16_t abi_major;
  std::uint16_t abi_minor;
  void* ctx;
  LogService log;
  RegisterTickService register_tick;
  UnregisterTickService unregister_tick;
  std::uint8_t not_read[56];
  TargetImageService target_image;
};

// Written by the plug-in during init.
struct PluginInfo {
  std::uint32_t size;
  std::uint16_t abi_major;
  std::uint16_t abi_minor;
  TextView name;
  TextView version;
  TextView tag;
};

static_assert(sizeof(void*) == 8, "the host ABI is 64-bit only");
static_assert(sizeof(TextView) == 16 && offsetof(TextView, size) == 8);
static_assert(sizeof(TickHandle) == 8);
static_assert(sizeof(TargetImageInfo) == 40 && offsetof(TargetImageInfo, image_base) == 8);
static_assert(offsetof(HostApi, abi_major) == 4 && offsetof(HostApi, abi_minor) == 6);
static_assert(offsetof(HostApi, ctx) == 8 && offsetof(HostApi, log) == 16);
static_assert(offsetof(HostApi, register_tick) == 24 && offsetof(HostApi, unregister_tick) == 32);
static_assert(offsetof(HostApi, target_image) == 96 && sizeof(HostApi) == 104);
static_assert(offsetof(PluginInfo, abi_minor) == 6 && offsetof(PluginInfo, name) == 8);
static_assert(offsetof(PluginInfo, version) == 24 && offsetof(PluginInfo, tag) == 40);
static_assert(sizeof(PluginInfo) == 56);

// The smallest HostApi `size` that init accepts.
inline constexpr std::uint32_t min_host_api_size = 32;

}  // namespace ravelhatch::host
