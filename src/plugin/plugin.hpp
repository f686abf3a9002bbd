#pragma once

// The plug-in's life as the host drives it: init, the tick callback, shutdown. The exported
// entry points (exports.cpp) only forward here and make sure nothing escapes.

#include "host/abi.hpp"

namespace ravelhatch::plugin {

[[nodiscard]] host::HostStatus plugin_init(const host::HostApi* host, host::PluginInfo* info);
void plugin_shutdown(const host::HostApi* host);

// The TickCallback registered with the host.
extern "C" void plugin_tick(void* user, double step_seconds) noexcept;

}  // namespace ravelhatch::plugin
