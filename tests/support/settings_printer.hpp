#pragma once

// Shows every setting when two Settings differ in a test: each key of the settings table with its
// value as the file would write it, exactly, so that a new key shows with no change here.

#include <ostream>
#include <string_view>

#include "config/ini_settings.hpp"
#include "config/settings.hpp"

namespace ravelhatch::config {

inline void PrintTo(const Settings& settings, std::ostream* out) {
  const char* separator = "";
  for (const std::string_view key : setting_keys()) {
    *out << separator << key << ' ' << setting_text(setting_value(settings, key));
    separator = ", ";
  }
}

}  // namespace ravelhatch::config
