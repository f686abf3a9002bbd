#include "support/temp_folder.hpp"

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "host/log_format.hpp"

namespace ravelhatch::testing {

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

TempFolder::TempFolder() {
  // Test cases run in parallel processes: a random name keeps their folders apart.
  std::random_device random;
  const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
  const fs::path folder = fs::temp_directory_path() / ("ravelhatch-test-" + host::hex(tag));
  fs::create_directories(folder);
  path_ = fs::canonical(folder);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path TempFolder::make_folder(std::string_view relative) const {
  // `relative` is written with '/'; Windows names the folder with its own separator.
  const fs::path folder = (path_ / path_of_utf8(relative)).make_preferred();
  fs::create_directories(folder);
  return folder;
}

}  // namespace ravelhatch::testing
