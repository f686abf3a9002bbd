#include "config/settings.hpp"

#include "host/log_format.hpp"

namespace ravelhatch::config {

using host::cat;

Settings default_settings() { return Settings{}; }

std::string settings_summary(const Settings& settings) {
  std::string models;
  for (std::uint64_t hash : settings.models) {
    if (!models.empty()) models += ',';
    models += host::model_hash(hash);
  }
  return cat("radius ", host::fixed(settings.radius, 1), " interval ",
             host::fixed(settings.interval_s * 1000.0, 0), " ms open_threshold ",
             host::fixed(settings.open_threshold, 2), " require_hinged ",
             host::boolean(settings.require_hinged), " models ", models);
}

}  // namespace ravelhatch::config
