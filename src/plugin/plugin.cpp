#include "plugin/plugin.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "config/settings.hpp"
#include "config/settings_file.hpp"
#include "game/binding.hpp"
#include "game/builds/known_builds.hpp"
#include "game/game_memory.hpp"
#include "host/host_record.hpp"
#include "host/log.hpp"
#include "host/log_format.hpp"
#include "host/version.hpp"
#include "platform/platform.hpp"
#include "plugin/globals.hpp"
#include "plugin/runtime.hpp"
#include "tick/plugin_state.hpp"
#include "tick/pool_scan.hpp"
#include "tick/tick_driver.hpp"
#include "vocab/time.hpp"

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

// Init's steps from remembering the host record to installing the state: the region in which a
// fault ends init with `internal_fault`. All of it holds the cell: a tick of an earlier state
// still running on another thread leaves before anything of the new session is published, and
// none runs again until the new state is in place, so no earlier state logs through the new
// record or calls the game in the new session. From inside a tick (the host's log service calling
// init) the cell cannot be had: init then fails before it touches anything.
Setup remember_host_and_install(const host::HostApi& host) {
  auto cell = state_cell.hold();
  host::host_api.store(&host);
  log<MessageId::loading>(host::plugin_version, decimal(host.abi_minor));
  config::LoadedSettings loaded = config::load_settings();
  if (!loaded.settings.enabled) {
    log<MessageId::disabled_in_ini>();
    return Setup::stay_idle;
  }
  host::log(config::settings_summary(loaded.settings));
  // A host whose log service shut the plug-in down meanwhile has forgotten this session: it
  // stays stopped.
  if (host::host_api.load() != &host) return Setup::stay_idle;
  cell.install(std::make_unique<tick::PluginState>(std::move(loaded), runtime().clock.now()));
  stopped.store(false);
  return Setup::go_on;
}

// The tick body: everything a tick does once it holds the state.
void run_tick_body(tick::PluginState& state, double step_seconds) {
  runtime().enter_tick_body();
  static const game::TargetImageQuery ask_host = &host::ask_remembered_target_image;
  static const tick::PoolScan door_scan;
  const tick::TickEnvironment environment{runtime().clock,    ask_host,
                                          door_scan,          game::process_memory(),
                                          game::known_builds, doors::StopRequest(stopped)};
  tick::run_tick(state, vocab::Seconds(step_seconds), environment);
}

// Stops ticking and hands the registration back to the host, when there is one. The host is
// called after the registration lock is released again, so that a host which calls back into the
// plug-in from unregister_tick cannot deadlock on it.
void withdraw_registration(const host::HostApi& host) {
  stopped.store(true);
  const std::optional<host::TickHandle> handle = tick_registration.take();
  if (!handle.has_value()) return;
  if (const host::UnregisterTickService unregister_tick = host::unregister_tick_service(host)) {
    unregister_tick(host.ctx, *handle);
  }
}

// How long shutdown waits for a tick in progress on another thread, on the plug-in's clock. A
// tick stops before its next game call once shutdown has begun, so the wait is normally as long
// as one game call.
constexpr std::chrono::milliseconds shutdown_wait{250};

// Waits, after `stopped` was set, until no tick runs on another thread, or until the bound has
// passed; a tick on the calling thread (shutdown from inside it) is not waited for. True when no
// tick runs elsewhere any more. The clock is read only while a tick runs; one that went back
// measured nothing, and the wait ends as if the bound had passed rather than wait without one.
bool wait_for_tick_elsewhere() {
  const platform::MonotonicClock& clock = runtime().clock;
  std::optional<vocab::MonotonicTime> began;
  return state_cell.wait_while_held_elsewhere([&clock, &began] {
    const vocab::MonotonicTime now = clock.now();
    if (!began) began = now;
    const std::optional<std::chrono::nanoseconds> waited = vocab::elapsed_forward(*began, now);
    return !waited || *waited >= shutdown_wait;
  });
}

// A tick elsewhere outlasted shutdown's wait, and the host may unload the library once shutdown
// has returned: the library is kept loaded, so that the tick returns from the game into code and
// state that are still there (unloading would also run the static destructors). It calls the
// game no more, and logs nothing once `host_api` is cleared.
void keep_loaded_for_the_tick_elsewhere() {
  if (platform::keep_own_module_loaded()) {
    log<MessageId::tick_outlasted_shutdown>(decimal(shutdown_wait.count()));
  } else {
    log<MessageId::tick_outlasted_shutdown_not_kept_loaded>(decimal(shutdown_wait.count()));
  }
}

}  // namespace

host::HostStatus plugin_init(const host::HostApi* host, host::PluginInfo* info) {
  if (host == nullptr || info == nullptr) return host::null_pointer;
  if (host->size < host::min_host_api_size || host->abi_major != 1) return host::abi_mismatch;
  describe_plugin(*info, host->abi_minor);

  try {
    if (remember_host_and_install(*host) == Setup::stay_idle) return host::ok;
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
    stopped.store(true);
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
    // stays stopped even when the host throws again on the way.
    try {
      withdraw_registration(*host);
    } catch (...) {
    }
    return host::internal_fault;
  }
  return host::ok;
}

// After it returns, nothing of the plug-in calls the game or the host again, unless a tick on
// another thread outlasted the wait; that tick then calls the game no more either, and the
// library stays loaded for it. A shutdown that waited for no tick, or saw it leave within the
// bound, keeps nothing loaded: the host may unload the library.
void plugin_shutdown(const host::HostApi* host) {
  stopped.store(true);
  if (!wait_for_tick_elsewhere()) keep_loaded_for_the_tick_elsewhere();
  if (host == nullptr) return;
  withdraw_registration(*host);
  log<MessageId::shutdown>();
  host::host_api.store(nullptr);
}

extern "C" void plugin_tick(void* /*user*/, double step_seconds) noexcept {
  try {
    // `stopped` is tested with the lock held: a shutdown that has set it either sees this tick
    // hold the lock and waits for it, or this tick sees it set. The panic line goes out with the
    // lock held too, so that a shutdown or an init that waits for the tick comes after it.
    (void)state_cell.run(
        [step_seconds](tick::PluginState& state) {
          if (stopped.load()) return;
          run_tick_body(state, step_seconds);
        },
        [] { log<MessageId::internal_panic>(); });
  } catch (...) {
    // Nothing above throws out of the StateCell's containment; kept so that nothing can leave
    // the callback.
  }
}

}  // namespace ravelhatch::plugin
