/*
 * Works out which settings the plug-in should run with, before and after a world's edit of the
 * INI, by applying the text to the defaults.
 */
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

SettingsHistory unchanged_settings(const config::Settings& settings) {
  return {settings, std::nullopt, settings};
}

std::string edited_ini_text(const std::optional<std::string>& ini_text, const IniEdit& edit) {
  std::string text = ini_text.value_or("");
  // Without this line break, the first added line would join an unfinished last line of the INI.
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text + edit.added_lines;
}

SettingsHistory settings_history(const World& world, const std::optional<std::string>& ini_text) {
  SettingsHistory history = unchanged_settings(settings_for_run(ini_text));
  if (world.ini_edit) {
    history.edited_at = world.ini_edit->at_seconds;
    // Read afresh from the defaults with the whole edited text, so the length and UTF-8 tests
    // apply to the edited file too.
    history.edited = settings_for_run(edited_ini_text(ini_text, *world.ini_edit));
  }
  return history;
}

}  // namespace ravelhatch::sim
