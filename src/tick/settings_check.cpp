/*
 * Looks for a changed settings file at spaced moments of plug-in time, and swaps new settings into
 * the state.
 */
#include "tick/settings_check.hpp"

#include <optional>
#include <utility>

#include "config/settings.hpp"
#include "host/log.hpp"

namespace ravelhatch::tick {
namespace {

using host::MessageId;

void put_in_force(PluginState& state, config::Settings next) {
  if (!next.enabled) {
    host::log<MessageId::disabled_by_reload>();
  } else {
    // Needs the old enabled flag, so it comes before the move below, which also empties next.
    if (!state.settings.enabled) host::log<MessageId::enabled_by_reload>();
    host::log(config::settings_summary(next));
  }
  state.settings = std::move(next);
  // The next pass begins at the pool's first slot, with the new radius and models.
  state.walk.pass.end();
}

}  // namespace

SettingsCheck check_settings_file(PluginState& state, const config::SettingsFiles& files) {
  if (!state.settings_watch.watching()) return SettingsCheck::not_due;
  if (state.plugin_clock - state.settings_checked_at < settings_check_spacing) {
    return SettingsCheck::not_due;
  }
  // Stamped before the reload, so an unreadable file waits too: after a check at 10.0, 11.5 is too
  // soon and 12.0 is due.
  state.settings_checked_at = state.plugin_clock;
  std::optional<config::Settings> next =
      config::reload_settings(state.settings_watch, state.settings, files);
  if (!next) return SettingsCheck::unchanged;
  put_in_force(state, std::move(*next));
  return SettingsCheck::reloaded;
}

}  // namespace ravelhatch::tick
