/*
 * Turns UTF-8 strings into filesystem paths and back through char8_t strings, which keeps Windows
 * from reading the bytes in its ANSI code page.
 */
#include "check_paths.hpp"

#include <system_error>

namespace ravelhatch::check {

namespace fs = std::filesystem;

fs::path path_of_utf8(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string folder_as_the_plugin_sees_it(const std::string& utf8_folder) {
  std::error_code error;
  fs::path folder = fs::absolute(path_of_utf8(utf8_folder), error);
  if (error) return utf8_folder;
  // This works on the text alone: `/game/plugins/../mods` becomes `/game/mods` without asking the
  // disk, so symbolic links are not followed.
  folder = folder.lexically_normal();
  // "/game/plugins/" names the folder "/game/plugins"; "/" and "C:\" stay as they are.
  if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
  return utf8_of(folder);
}

}  // namespace ravelhatch::check
