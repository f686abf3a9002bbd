#pragma once

// The system's files as the settings see them, with every question counted, and a save that
// moves a file's write time on as a save some seconds later does (a file system's times may be
// coarser than a test's steps).

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/settings_file.hpp"
#include "standin/temp_folder.hpp"

namespace ravelhatch::testing {

class CountedFiles final : public config::SettingsFiles {
 public:
  std::optional<platform::FileStamp> stamp(const std::string& path) const override {
    ++stamps;
    return config::system_files().stamp(path);
  }
  std::optional<std::string> read(const std::string& path, std::uint64_t max_bytes) const override {
    ++reads;
    if (locked == path) return std::nullopt;
    std::optional<std::string> text = config::system_files().read(path, max_bytes);
    if (text && cut_reads_to) text->resize(std::min(text->size(), *cut_reads_to));
    return text;
  }
  bool is_directory(const std::string& path) const override {
    return config::system_files().is_directory(path);
  }
  mutable int stamps = 0;
  mutable int reads = 0;
  // Each read ends after this many bytes, as when a writer cuts the file while it is read.
  std::optional<std::size_t> cut_reads_to;
  // The file at this path cannot be opened, as one that another program holds open without
  // sharing it; its attributes can still be read.
  std::optional<std::string> locked;
};

// Writes `bytes` to `path`; a file that was there gets a write time 2 s after its last one.
inline void save_later(const std::filesystem::path& path, std::string_view bytes) {
  namespace fs = std::filesystem;
  const bool existed = fs::exists(path);
  const fs::file_time_type before = existed ? fs::last_write_time(path) : fs::file_time_type{};
  standin::write_bytes(path, bytes);
  if (existed) fs::last_write_time(path, before + std::chrono::seconds(2));
}

}  // namespace ravelhatch::testing
