/*
 * Supplies the default settings and formats the summary line from the settings it is given,
 * without changing them.
 */
#include "config/settings.hpp"

#include "host/line.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::config {

Settings default_settings() { return Settings{}; }

host::Line settings_summary(const Settings& settings) {
  std::string models;
  for (std::uint64_t hash : settings.models) {
    if (!models.empty()) models += ',';
    models += host::model_hash(hash);
  }
  // The interval is stored in seconds, so 1.0 is shown as 1000.
  return host::line<host::MessageId::settings_in_force>(
      host::fixed(settings.radius, 1), host::fixed(settings.interval_s * 1000.0, 0),
      host::fixed(settings.open_threshold, 2), host::boolean(settings.require_hinged), models);
}

}  // namespace ravelhatch::config
