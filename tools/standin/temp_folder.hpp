#pragma once

// Real files for tests: a fresh folder under the system's temporary directory, removed with
// everything in it when the test is done, and conversions between std::filesystem paths and
// the UTF-8 strings that the plug-in uses for paths.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ravelhatch::standin {

// The path as UTF-8, in the form the operating system gives it.
[[nodiscard]] std::string utf8_of(const std::filesystem::path& path);
// A path from UTF-8 text.
[[nodiscard]] std::filesystem::path path_of_utf8(std::string_view utf8);

// Writes `bytes` to `path` exactly as given, replacing what was there.
void write_bytes(const std::filesystem::path& path, std::string_view bytes);
// The whole contents of the file at `path`; none when it cannot be read.
[[nodiscard]] std::optional<std::string> read_bytes(const std::filesystem::path& path);

// Removes the folders under the system's temporary directory whose name starts with `prefix`
// (not empty) and that nothing has been created in or removed from for `unused_for`; what cannot
// be removed stays.
void remove_temp_folders_left_behind(std::string_view prefix, std::chrono::seconds unused_for);

class TempFolder {
 public:
  // The folder's name is `name_prefix` followed by a random tag. Folders of the same prefix left
  // by earlier processes, untouched for an hour, are removed first: a plug-in that kept itself
  // loaded cannot be deleted on Windows until its process ends, so its folder stays behind.
  explicit TempFolder(std::string_view name_prefix = "ravelhatch-test-");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, as the operating system resolves it (no symbolic links, absolute).
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // A subfolder, created with every folder on the way; `relative` is UTF-8 with `/` between
  // its parts.
  std::filesystem::path make_folder(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace ravelhatch::standin
