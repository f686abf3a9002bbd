#include "tick/settings_check.hpp"

#include <optional>
#include <utility>

#include "host/log.hpp"

namespace ravelhatch::tick {
namespace {

using host::MessageId;

void put_in_force(SettingsInForce& settings, config::Settings next) {
  if (!next.enabled) {
    host::log<MessageId::disabled_by_reload>();
  } else {
    if (!settings.in_force.enabled) host::log<MessageId::enabled_by_reload>();
    host::log(config::settings_summary(next));
  }
  settings.in_force = std::move(next);
}

}  // namespace

SettingsCheck check_settings_file(SettingsInForce& settings, vocab::Seconds plugin_clock,
                                  const config::SettingsFiles& files) {
  if (!settings.watch.watching()) return SettingsCheck::not_due;
  if (plugin_clock - settings.checked_at < settings_check_spacing) return SettingsCheck::not_due;
  settings.checked_at = plugin_clock;
  std::optional<config::Settings> next =
      config::reload_settings(settings.watch, settings.in_force, files);
  if (!next) return SettingsCheck::unchanged;
  put_in_force(settings, std::move(*next));
  return SettingsCheck::reloaded;
}

}  // namespace ravelhatch::tick
