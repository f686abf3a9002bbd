#include "standin/temp_folder.hpp"

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "host/log_format.hpp"

namespace ravelhatch::standin {

namespace fs = std::filesystem;

std::string utf8_of(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

fs::path path_of_utf8(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

void write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + utf8_of(path));
}

std::optional<std::string> read_bytes(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

void remove_temp_folders_left_behind(std::string_view prefix, std::chrono::seconds unused_for) {
  if (prefix.empty()) return;
  std::error_code error;
  const fs::path top = fs::temp_directory_path(error);
  if (error) return;
  const fs::file_time_type now = fs::file_time_type::clock::now();
  for (fs::directory_iterator entry(top, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code entry_error;
    if (!entry->path().filename().generic_string().starts_with(prefix) ||
        !entry->is_directory(entry_error)) {
      continue;
    }
    const fs::file_time_type written = fs::last_write_time(entry->path(), entry_error);
    if (entry_error || now - written < unused_for) continue;
    fs::remove_all(entry->path(), entry_error);
  }
}

namespace {

// Longer than any test process lives, so that no folder still in use is touched.
constexpr std::chrono::hours left_behind_after{1};

}  // namespace

TempFolder::TempFolder(std::string_view name_prefix) {
  remove_temp_folders_left_behind(name_prefix, left_behind_after);
  // Test cases run in parallel processes: a random name keeps their folders apart.
  std::random_device random;
  const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
  const fs::path folder = fs::temp_directory_path() / (std::string(name_prefix) + host::hex(tag));
  fs::create_directories(folder);
  path_ = fs::canonical(folder);
}

namespace {

// Gives everything in `top` a short name, from the top down, so that the paths of all that it
// holds become short too.
void shorten_names(const fs::path& top) {
  std::vector<fs::path> folders{top};
  while (!folders.empty()) {
    const fs::path folder = std::move(folders.back());
    folders.pop_back();
    std::error_code error;
    std::vector<fs::path> children;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      children.push_back(entry->path());
    }
    int number = 0;
    for (const fs::path& child : children) {
      std::string name(1, '~');
      name.append(std::to_string(number++));
      fs::path shorter = folder / name;
      fs::rename(child, shorter, error);
      if (!error && fs::is_directory(shorter, error)) folders.push_back(std::move(shorter));
    }
  }
}

}  // namespace

TempFolder::~TempFolder() {
  std::error_code error;
  fs::remove_all(path_, error);
  if (error) {
    // Windows cannot remove a file whose path is longer than MAX_PATH (tests make such paths on
    // purpose), but it can rename the folders on the way to it.
    shorten_names(path_);
    fs::remove_all(path_, error);
  }
}

fs::path TempFolder::make_folder(std::string_view relative) const {
  // `relative` is written with '/'; Windows names the folder with its own separator.
  fs::path folder = (path_ / path_of_utf8(relative)).make_preferred();
  fs::create_directories(folder);
  return folder;
}

}  // namespace ravelhatch::standin
