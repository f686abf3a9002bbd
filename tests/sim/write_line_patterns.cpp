// Writes the patterns of the plug-in's lines that the simulator's end-to-end tests look for in
// its output (tests/sim/CMakeLists.txt), made from the table of messages, one file per run and
// one extended regular expression a line, so that no test restates a line's words:
//   write_line_patterns FOLDER
//     wrong-build   the error line that names the build the plug-in needs, and the shutdown
//     started       the line after which the plug-in's tick is registered
//     interrupted   the shutdown line
//     edited-ini    the line that says the plug-in read the edited INI again

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "host/messages.hpp"
#include "line_pattern.hpp"
#include "standin/temp_folder.hpp"

namespace ravelhatch::testing {
namespace {

using host::MessageId;

// A line as the simulator shows the plug-in's log: its level, then the line with its prefix.
std::string shown(std::string_view level, const std::string& pattern) {
  return std::string(level) + " \\[ravelhatch\\] " + pattern;
}

}  // namespace
}  // namespace ravelhatch::testing

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_line_patterns FOLDER\n";
    return 2;
  }
  namespace t = ravelhatch::testing;
  using ravelhatch::host::MessageId;
  const std::filesystem::path folder = ravelhatch::standin::path_of_utf8(argv[1]);
  std::filesystem::create_directories(folder);
  const std::string shutdown = t::shown("info ", t::line_pattern<MessageId::shutdown>());
  // The module's address varies; the build it needs is the supported one, in the data sheet's
  // figures.
  const std::string wrong_build = t::shown(
      "error",
      t::line_pattern<MessageId::not_the_expected_build>("0x[0-9a-f]+", "184995840", "0x6af783d4"));
  ravelhatch::standin::write_bytes(folder / "wrong-build", wrong_build + "\n" + shutdown + "\n");
  ravelhatch::standin::write_bytes(folder / "started",
                                   t::line_pattern<MessageId::tick_registered>() + "\n");
  ravelhatch::standin::write_bytes(folder / "interrupted", shutdown + "\n");
  ravelhatch::standin::write_bytes(
      folder / "edited-ini",
      t::shown("info ", t::line_pattern<MessageId::settings_reloaded>("[^ ]*ravelhatch\\.ini")) +
          "\n");
  std::cout << "wrote the patterns of wrong-build, started, interrupted and edited-ini\n";
  return 0;
}
