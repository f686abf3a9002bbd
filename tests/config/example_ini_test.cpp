// The example ravelhatch.ini shipped with the repository documents the defaults: read like any
// settings file, it must give exactly the built-in settings and raise no warning, and it sets
// every key of the settings table.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "config/ini_settings.hpp"
#include "config/ini_text.hpp"
#include "config/settings.hpp"
#include "config/settings_file.hpp"
#include "host/line.hpp"
#include "platform/platform.hpp"
#include "standin/host_os.hpp"
#include "support/printed_line.hpp"
#include "support/settings_printer.hpp"

namespace ravelhatch::config {
namespace {

// The build copies the example to example-settings/ beside the test programs, where no plug-in
// under test looks for it.
std::string example_path() {
  const platform::PathStyle style = platform::native_path_style();
  return platform::joined_path(
      platform::joined_path(standin::executable_directory(), "example-settings", style),
      "ravelhatch.ini", style);
}

TEST(ExampleIni, ParsesToExactlyTheDefaultsWithoutWarnings) {
  const std::optional<SettingsFile> file = read_first_candidate({example_path()});
  ASSERT_TRUE(file.has_value()) << example_path() << " is missing, too large or not UTF-8";
  Settings settings = default_settings();
  EXPECT_EQ(apply_ini_text(settings, file->text), std::vector<host::Line>{});
  EXPECT_EQ(settings, default_settings());
}

TEST(ExampleIni, SetsEveryKeyOfTheSettingsTable) {
  const std::optional<SettingsFile> file = read_first_candidate({example_path()});
  ASSERT_TRUE(file.has_value());
  std::vector<std::string> keys;
  for (std::string_view line : split_lines(file->text)) {
    if (const std::optional<KeyLine> key_line = read_key_line(line)) keys.push_back(key_line->key);
  }
  for (const std::string_view key : setting_keys()) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end())
        << "the example ravelhatch.ini sets no " << key
        << ": add it there at its default, with a comment that says what it does";
  }
}

}  // namespace
}  // namespace ravelhatch::config
