// The two entry points that the host resolves (ordinals 1 and 2). Each is a catch-all around
// the plug-in's own code: an exception that left an exported function would end the game.

#include "host/abi.hpp"
#include "plugin/plugin.hpp"

using ravelhatch::host::HostApi;
using ravelhatch::host::HostStatus;
using ravelhatch::host::PluginInfo;

extern "C" HostStatus quor_plugin_init(const HostApi* host, PluginInfo* info) noexcept {
  try {
    return ravelhatch::plugin::plugin_init(host, info);
  } catch (...) {
    return ravelhatch::host::internal_fault;
  }
}

extern "C" void quor_plugin_shutdown(const HostApi* host) noexcept {
  try {
    ravelhatch::plugin::plugin_shutdown(host);
  } catch (...) {
  }
}
