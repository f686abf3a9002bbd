// Writes sample game files for trying ravelhatch-check by hand: the supported build, a patched
// build in which every function moved and one of them changed, and with --large a patched build
// whose code section is 200 MiB long, to time --find on.
//   write_sample_games [--large] FOLDER

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "check/pe_writer.hpp"
#include "standin/temp_folder.hpp"

namespace {

// The patched build is one the plug-in does not know: `wanted`, or the next stamp up that no
// known build has, so that a port whose stamp happens to be the sample's breaks no test.
std::uint32_t unknown_stamp(std::uint32_t wanted) {
  for (std::uint32_t stamp = wanted;; ++stamp) {
    bool known = false;
    for (const ravelhatch::game::GameBuild* build : ravelhatch::game::known_builds) {
      known = known || build->identity.time_date_stamp == stamp;
    }
    if (!known) return stamp;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool large = argc == 3 && std::string_view(argv[1]) == "--large";
  if (argc != 2 && !large) {
    std::cerr << "usage: write_sample_games [--large] FOLDER\n";
    return 2;
  }
  namespace t = ravelhatch::testing;
  const std::filesystem::path folder = ravelhatch::standin::path_of_utf8(argv[argc - 1]);
  std::filesystem::create_directories(folder);
  ravelhatch::standin::write_bytes(folder / "supported.exe",
                                   t::pe_file_bytes(t::supported_build_file()));

  t::PeDescription patched = t::supported_build_file();
  patched.time_date_stamp = unknown_stamp(0x6B1A2C09);
  patched.size_of_image = 0x0B07A000;
  for (t::PeSection& section : patched.sections) section.virtual_address += 0x3000;
  // A copy of get_door_comp in a second place, and a changed byte in door_set_open_ratio.
  t::PeSection copy = t::section_of_function(patched, 0);
  copy.name = ".text7";
  copy.virtual_address = 0x5F00000;
  patched.sections.push_back(copy);
  t::section_of_function(patched, 3).data[t::offset_in_section(3) + 12] ^= 0x40;
  ravelhatch::standin::write_bytes(folder / "patched.exe", t::pe_file_bytes(patched));
  std::cout << "wrote supported.exe and patched.exe";
  if (large) {
    // One code section of 200 MiB of pseudo-random bytes after the functions' sections.
    t::PeSection code;
    code.name = ".text";
    code.virtual_address = 0x6000000;
    code.virtual_size = 200u << 20;
    code.data.resize(200u << 20);
    std::uint64_t state = 0x9E3779B97F4A7C15;
    for (std::uint8_t& byte : code.data) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      byte = static_cast<std::uint8_t>(state >> 24);
    }
    patched.sections.push_back(std::move(code));
    ravelhatch::standin::write_bytes(folder / "large.exe", t::pe_file_bytes(patched));
    std::cout << " and large.exe";
  }
  std::cout << " in " << argv[argc - 1] << "\n";
  return 0;
}
