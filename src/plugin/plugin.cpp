#include "plugin/plugin.hpp"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "config/settings.hpp"
#include "config/settings_file.hpp"
#include "host/host_record.hpp"
#include "host/log.hpp"
#include "host/log_format.hpp"
#include "host/version.hpp"
#include "plugin/globals.hpp"
#include "plugin/runtime.hpp"
#include "tick/plugin_state.hpp"
#include "tick/pool_scan.hpp"
#include "tick/tick_driver.hpp"

namespace ravelhatch::plugin {
namespace {

using host::decimal;
using host::log;
using host::MessageId;

constexpr std::string_view plugin_name = "ravelhatch";
constexpr std::string_view plugin_tag = "local";
constexpr std::uint16_t newest_abi_minor = 2;

constexpr host::TextView view_of(std::string_view text) {
  return host::TextView{text.data(), text.size()};
}

void describe_plugin(host::PluginInfo& info, std::uint16_t host_abi_minor) {
  info.size = sizeof(host::PluginInfo);
  info.abi_major = 1;
  info.abi_minor = host_abi_minor < newest_abi_minor ? host_abi_minor : newest_abi_minor;
  info.name = view_of(plugin_name);
  info.version = view_of(host::plugin_version);
  info.tag = view_of(plugin_tag);
}

enum class Setup { go_on, stay_idle };

// Init's steps from the loading line to installing the state: the region in which a fault ends
// init with `internal_fault`.
Setup load_and_install(std::uint16_t host_abi_minor) {
  log<MessageId::loading>(host::plugin_version, decimal(host_abi_minor));
  config::Settings settings = config::load_settings();
  if (!settings.enabled) {
    log<MessageId::disabled_in_ini>();
    return Setup::stay_idle;
  }
  host::log(config::settings_summary(settings));
  state_cell.install(
      std::make_unique<tick::PluginState>(std::move(settings), runtime().clock.now()));
  return Setup::go_on;
}

// The tick body: everything a tick does once it holds the state.
void run_tick_body(tick::PluginState& state, double step_seconds) {
  runtime().enter_tick_body();
  static const game::TargetImageQuery ask_host = &host::ask_remembered_target_image;
  static const tick::PoolScan door_scan;
  const tick::TickEnvironment environment{runtime().clock, ask_host, door_scan,
                                          game::process_memory()};
  if (tick::run_tick(state, step_seconds, environment) == tick::TickResult::disable_plugin) {
    disabled.store(true);
  }
}

// Stops ticking and hands the registration back to the host, when there is one. The host is
// called after the registration lock is released again, so that a host which calls back into the
// plug-in from unregister_tick cannot deadlock on it.
void withdraw_registration(const host::HostApi& host) {
  disabled.store(true);
  const std::optional<host::TickHandle> handle = tick_registration.take();
  if (!handle.has_value()) return;
  if (const host::UnregisterTickService unregister_tick = host::unregister_tick_service(host)) {
    unregister_tick(host.ctx, *handle);
  }
}

}  // namespace

host::HostStatus plugin_init(const host::HostApi* host, host::PluginInfo* info) {
  if (host == nullptr || info == nullptr) return host::null_pointer;
  if (host->size < host::min_host_api_size || host->abi_major != 1) return host::abi_mismatch;
  describe_plugin(*info, host->abi_minor);
  host::host_api.store(host);
  disabled.store(false);

  try {
    if (load_and_install(host->abi_minor) == Setup::stay_idle) return host::ok;
  } catch (...) {
    return host::internal_fault;
  }

  const host::RegisterTickService register_tick = host::register_tick_service(*host);
  if (register_tick == nullptr) return host::missing_service;
  host::TickHandle handle{};
  host::HostStatus status = 0;
  try {
    status = register_tick(host->ctx, &plugin_tick, nullptr, &handle);
  } catch (...) {
    // Whether the host registered the tick is unknown: it must not run.
    disabled.store(true);
    return host::internal_fault;
  }
  if (status != 0) {
    log<MessageId::register_tick_failed>(decimal(status));
    return status;
  }
  tick_registration.store(handle);
  try {
    log<MessageId::tick_registered>();
  } catch (...) {
    // An init that fails must leave nothing running: the tick goes before init returns, and
    // stays disabled even when the host throws again on the way.
    try {
      withdraw_registration(*host);
    } catch (...) {
    }
    return host::internal_fault;
  }
  return host::ok;
}

void plugin_shutdown(const host::HostApi* host) {
  disabled.store(true);
  if (host == nullptr) return;
  withdraw_registration(*host);
  log<MessageId::shutdown>();
  host::host_api.store(nullptr);
}

extern "C" void plugin_tick(void* /*user*/, double step_seconds) noexcept {
  try {
    if (disabled.load()) return;
    const auto entry = state_cell.run(
        [step_seconds](tick::PluginState& state) { run_tick_body(state, step_seconds); });
    if (entry == StateCell<tick::PluginState>::Entry::fault_contained) {
      disabled.store(true);
      log<MessageId::internal_panic>();
    }
  } catch (...) {
    // Only the panic line itself could get here (memory exhausted while building it); the
    // plug-in is already disabled.
  }
}

}  // namespace ravelhatch::plugin
