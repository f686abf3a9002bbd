#pragma once

// Paths as the checker is given them (UTF-8 text) and as the plug-in would see them.

#include <filesystem>
#include <string>

namespace ravelhatch::check {

[[nodiscard]] std::filesystem::path path_of_utf8(const std::string& utf8);
[[nodiscard]] std::string utf8_of(const std::filesystem::path& path);

// A plug-in folder in any form a player types (`plugins`, `.`, `..`, `.\plugins`, with or
// without a separator at the end) as the plug-in's library there would name its own folder:
// absolute, without `.` and `..` parts, and without a separator at the end unless it is a root.
// The path as given when it cannot be made absolute.
[[nodiscard]] std::string folder_as_the_plugin_sees_it(const std::string& utf8_folder);

}  // namespace ravelhatch::check
