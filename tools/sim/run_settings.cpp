#include "run_settings.hpp"

#include "config/ini_settings.hpp"
#include "config/settings_file.hpp"
#include "platform/unicode.hpp"

namespace ravelhatch::sim {

config::Settings settings_for_run(const std::optional<std::string>& ini_text) {
  config::Settings settings = config::default_settings();
  // The plug-in passes over a file that is too long or not UTF-8, as if there were none.
  if (ini_text.has_value() && ini_text->size() <= config::max_settings_file_bytes &&
      platform::is_valid_utf8(*ini_text)) {
    config::apply_ini_text(settings, *ini_text);
  }
  return settings;
}

}  // namespace ravelhatch::sim
