// Which ravelhatch.ini the real plug-in reads, end to end: a copy of the shipped library in a
// temporary plug-in folder, real files beside it and in the folder above, and the log lines
// that init sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "standin/host_os.hpp"
#include "standin/plugin_copy.hpp"
#include "standin/stand_in_host.hpp"
#include "standin/temp_folder.hpp"
#include "support/logged_lines.hpp"

namespace ravelhatch::testing {
namespace {

namespace fs = std::filesystem;

using host::line;
using host::MessageId;

const standin::LoggedLine loading = logged(loading_line());
const standin::LoggedLine not_found = logged(line<MessageId::ini_not_found>());
const standin::LoggedLine registered = logged(line<MessageId::tick_registered>());

standin::LoggedLine summary(std::string_view radius) { return logged(settings_line(radius)); }

standin::LoggedLine config_line(const fs::path& file) {
  return logged(line<MessageId::config_file>(standin::utf8_of(file)));
}

// The full length of the library's path, in UTF-16 units.
struct LibraryPathUnits {
  std::size_t units;
};

// A copy of the shipped plug-in in its own folder `beside`, inside a folder `above`.
class PluginFolder {
 public:
  // The plug-in folder is `plugin_folder` (UTF-8, `/` between its parts) in a fresh temporary
  // folder.
  explicit PluginFolder(std::string_view plugin_folder = "game/mods") {
    place_library(temp_.make_folder(plugin_folder));
  }
  // A plug-in folder deep enough that the library's path has exactly the given length.
  explicit PluginFolder(LibraryPathUnits length) {
    place_library(temp_.make_folder(folders_for(length.units)));
  }

  const fs::path& beside() const { return beside_; }
  const fs::path& above() const { return above_; }
  // The temporary folder that holds it all.
  const fs::path& temporary() const { return temp_.path(); }
  fs::path ini_beside() const { return beside_ / "ravelhatch.ini"; }
  fs::path ini_above() const { return above_ / "ravelhatch.ini"; }
  std::string library() const { return standin::utf8_of(library_); }

 private:
  static fs::path shipped_library() {
    return standin::path_of_utf8(standin::plugin_beside_program("ravelhatch"));
  }

  void place_library(const fs::path& folder) {
    beside_ = folder;
    above_ = folder.parent_path();
    library_ = standin::copy_plugin_into(beside_, shipped_library());
  }

  // Folders of at most 200 characters (the paths here are ASCII: a character is a unit), each
  // with a separator before it, that make the library's path `units` long.
  std::string folders_for(std::size_t units) const {
    std::size_t left = units - temp_.path().u16string().size() -
                       shipped_library().filename().u16string().size() - 1;
    std::string folders;
    while (left > 0) {
      const std::size_t name = std::min<std::size_t>(left - 1, 200);
      if (!folders.empty()) folders += '/';
      folders += std::string(name, 'd');
      left -= name + 1;
    }
    return folders;
  }

  standin::TempFolder temp_;
  fs::path beside_;
  fs::path above_;
  fs::path library_;
};

// Loads the copy, runs init, and returns the lines it logged.
std::vector<standin::LoggedLine> init_lines(const PluginFolder& folder,
                                            host::HostStatus expected = 0) {
  standin::StandInHost host(folder.library());
  EXPECT_EQ(host.init(), expected);
  return host.lines();
}

// Which file init reads, logs and runs with, from what lies beside the plug-in and in the folder
// above it: the way from the plug-in's own folder to its settings. What makes a file count as
// absent (too large, not UTF-8, a directory) is the settings room's own tests.
TEST(SettingsFile, InitReadsAndLogsTheFileItChose) {
  enum class Chosen { beside, above, none };
  struct Case {
    const char* name;
    std::optional<std::string> beside;
    std::optional<std::string> above;
    Chosen chosen;
    const char* radius;
  };
  const std::string too_large = "radius = 20\n" + std::string(65537 - 12, '#');
  const Case cases[] = {
      {"the_file_beside_wins", "radius = 20\n", "radius = 30\n", Chosen::beside, "20.0"},
      {"the_file_above_without_one_beside", std::nullopt, "radius = 30\n", Chosen::above, "30.0"},
      {"a_file_beside_passed_over", too_large, "radius = 30\n", Chosen::above, "30.0"},
      {"no_file_the_defaults", std::nullopt, std::nullopt, Chosen::none, "10.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginFolder folder;
    if (c.beside) standin::write_bytes(folder.ini_beside(), *c.beside);
    if (c.above) standin::write_bytes(folder.ini_above(), *c.above);
    const standin::LoggedLine chosen = c.chosen == Chosen::beside ? config_line(folder.ini_beside())
                                       : c.chosen == Chosen::above ? config_line(folder.ini_above())
                                                                   : not_found;
    EXPECT_EQ(init_lines(folder),
              (std::vector<standin::LoggedLine>{loading, chosen, summary(c.radius), registered}));
  }
}

TEST(SettingsFile, AFolderWithNonAsciiCharactersIsFoundAndLoggedInUtf8) {
  PluginFolder folder(
      "game/Mods \xc3\x9cn\xc3\xaf"
      "code \xe2\x9c\x93");
  standin::write_bytes(folder.ini_beside(), "radius = 20\n");
  const std::vector<standin::LoggedLine> lines = init_lines(folder);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], config_line(folder.ini_beside()));
  // The folder's name, byte for byte in UTF-8, independent of any path conversion.
  EXPECT_NE(lines[1].text.find("Mods \xc3\x9cn\xc3\xaf"
                               "code \xe2\x9c\x93"),
            std::string::npos)
      << lines[1].text;
  EXPECT_EQ(lines[2], summary("20.0"));
}

TEST(SettingsFile, TheFilesWarningsFollowTheConfigLine) {
  PluginFolder folder;
  standin::write_bytes(folder.ini_beside(), "colour = red\nmodels = zz, 5\n");
  standin::StandInHost host(folder.library());
  ASSERT_EQ(host.init(), 0);
  EXPECT_EQ(
      host.lines(),
      (std::vector<standin::LoggedLine>{
          loading, config_line(folder.ini_beside()),
          logged(line<MessageId::unknown_ini_key>("colour")),
          logged(line<MessageId::bad_model_hash>("zz")),
          logged(settings_line("10.0", "1000", builtin_models_text() + ",0x0000000000000005")),
          registered}));
}

TEST(SettingsFile, EnabledZeroStaysIdleWithStatusZeroAndNoRegistration) {
  PluginFolder folder;
  standin::write_bytes(folder.ini_beside(), "enabled = 0\n");
  standin::StandInHost host(folder.library());
  ASSERT_EQ(host.init(), 0);
  EXPECT_EQ(host.lines(),
            (std::vector<standin::LoggedLine>{loading, config_line(folder.ini_beside()),
                                              logged(line<MessageId::disabled_in_ini>())}));
  EXPECT_EQ(host.register_calls(), 0);
  EXPECT_EQ(host.live_registrations(), 0u);
}

TEST(SettingsFile, ALibraryPathThatFillsTheModuleNameBufferFindsNoFile) {
#ifndef _WIN32
  GTEST_SKIP() << "the 1024-unit limit belongs to GetModuleFileNameW; native paths have none";
#else
  // 1023 units and the terminating NUL fit the 1024-unit buffer; 1024 units may be cut off.
  for (const std::size_t units : {1023u, 1024u}) {
    fs::path temporary;
    {
      const PluginFolder folder(LibraryPathUnits{units});
      temporary = folder.temporary();
      ASSERT_EQ(standin::path_of_utf8(folder.library()).u16string().size(), units);
      standin::write_bytes(folder.ini_beside(), "radius = 20\n");
      standin::write_bytes(folder.ini_above(), "radius = 30\n");
      const std::vector<standin::LoggedLine> lines = init_lines(folder);
      ASSERT_EQ(lines.size(), 4u) << units;
      EXPECT_EQ(lines[1], units == 1023 ? config_line(folder.ini_beside()) : not_found) << units;
    }
    // Paths beyond MAX_PATH inside it do not keep the temporary folder from going.
    std::error_code ignored;
    EXPECT_FALSE(fs::exists(temporary, ignored)) << units;
  }
#endif
}

TEST(SettingsFile, NothingInTheFileStopsThePluginFromStarting) {
  PluginFolder folder;
  std::string garbage = "\xef\xbb\xbf[unclosed\n==\n=;=\nradius = \xe2\x9c\x93\nmax_doors = -";
  garbage += "\nmodels = " + std::string(4000, ',') + "0x" + std::string(3000, 'f');
  garbage += "\ninterval_ms = 1e99999\nfull_open = nan\r\r\r\n" + std::string(20000, '=');
  garbage += std::string("\0\0\0\n", 4);
  standin::write_bytes(folder.ini_beside(), garbage);
  standin::StandInHost host(folder.library());
  ASSERT_EQ(host.init(), 0);
  const std::vector<standin::LoggedLine> lines = host.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), registered);
  EXPECT_EQ(host.live_registrations(), 1u);
}

// The hostile files of tests/data/hostile_ini (copied beside the test programs by the build):
// each one, as ravelhatch.ini beside the plug-in, starts it with the settings it shows and the
// warnings it earns, and init returns 0 with the tick registered.
std::string corpus_file(const std::string& name) {
  const fs::path path =
      standin::path_of_utf8(standin::executable_directory()) / "hostile_ini" / name;
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("missing corpus file " + standin::utf8_of(path));
  return std::string(std::istreambuf_iterator<char>(file), {});
}

struct HostileCase {
  const char* file;
  // The settings line, or its beginning when `summary_is_prefix`.
  host::Line summary;
  std::vector<host::Line> warnings;
  bool summary_is_prefix = false;
  // The file does not qualify, and init says no file was found.
  bool passed_over = false;
};
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.file; }

class HostileIni : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileIni, StartsThePluginWithTheSettingsItShows) {
  const HostileCase& c = GetParam();
  PluginFolder folder;
  standin::write_bytes(folder.ini_beside(), corpus_file(c.file));
  standin::StandInHost host(folder.library());
  ASSERT_EQ(host.init(), 0);
  EXPECT_EQ(host.live_registrations(), 1u);
  const std::vector<standin::LoggedLine> lines = host.lines();
  ASSERT_GE(lines.size(), 4u + c.warnings.size());
  EXPECT_EQ(lines[0], loading);
  EXPECT_EQ(lines[1], c.passed_over ? not_found : config_line(folder.ini_beside()));
  for (std::size_t i = 0; i < c.warnings.size(); ++i) {
    EXPECT_EQ(lines[2 + i], logged(c.warnings[i])) << i;
  }
  const standin::LoggedLine& summary_line = lines[2 + c.warnings.size()];
  const standin::LoggedLine expected_summary = logged(c.summary);
  EXPECT_EQ(summary_line.level, expected_summary.level);
  if (c.summary_is_prefix) {
    EXPECT_TRUE(summary_line.text.starts_with(expected_summary.text)) << summary_line.text;
  } else {
    EXPECT_EQ(summary_line.text, expected_summary.text);
  }
  EXPECT_EQ(lines.back(), registered);
  EXPECT_EQ(lines.size(), 4u + c.warnings.size());
}

// Special files named ravelhatch.ini never make init wait or fail: a FIFO without a writer
// opens and reads as an empty file, the others are passed over in silence, and init starts on
// the defaults. Made with Linux calls, so natively only.
TEST(HostileIni, SpecialFilesNeverMakeInitWaitOrFail) {
  if (standin::exports_have_ordinals()) {
    GTEST_SKIP() << "FIFOs and symbolic links are made natively";
  }
  struct Case {
    const char* what;
    void (*make)(const fs::path& ini);
    bool read_as_empty = false;
  } cases[] = {
      {"a FIFO",
       [](const fs::path& ini) { ASSERT_TRUE(standin::make_fifo(standin::utf8_of(ini))); }, true},
      {"a symbolic link loop",
       [](const fs::path& ini) {
         fs::create_symlink(ini.parent_path() / "loop.ini", ini);
         fs::create_symlink(ini, ini.parent_path() / "loop.ini");
       }},
      {"a file that cannot be read",
       [](const fs::path& ini) {
         standin::write_bytes(ini, "radius = 20\n");
         fs::permissions(ini, fs::perms::none);
       }},
  };
  for (const Case& c : cases) {
    PluginFolder folder;
    c.make(folder.ini_beside());
    if (std::string_view(c.what) == "a file that cannot be read" &&
        std::ifstream(folder.ini_beside()).good()) {
      continue;  // the superuser reads it anyway
    }
    const standin::LoggedLine second =
        c.read_as_empty ? config_line(folder.ini_beside()) : not_found;
    EXPECT_EQ(init_lines(folder),
              (std::vector<standin::LoggedLine>{loading, second, summary("10.0"), registered}))
        << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, HostileIni,
    ::testing::Values(
        // A NUL byte is a character like any other: a key with one is unknown.
        HostileCase{"nul_bytes.ini",
                    settings_line("12.0", "500"),
                    {line<MessageId::unknown_ini_key>(std::string("max_doors\0", 10))}},
        // A file that is not UTF-8 does not qualify: it is passed over like a missing one.
        HostileCase{"invalid_utf8.ini", settings_line(), {}, false, true},
        // A byte order mark opens a line without changing it.
        HostileCase{"bom_every_line.ini", settings_line("9.0", "500"), {}},
        // One line of 65536 `=`: a key line with an empty key.
        HostileCase{"equals_65536.ini", settings_line(), {line<MessageId::unknown_ini_key>("")}},
        // Lines of Unicode white space only are blank; white space around a key and a value
        // is trimmed.
        HostileCase{"unicode_whitespace.ini", settings_line("7.0"), {}},
        // The last line of each key wins, pulled to its limits (interval_ms 17 to 50).
        HostileCase{"every_key_repeated.ini", settings_line("17.0", "50"), {}},
        // 13,000 distinct hashes, each kept once, in order, after the two built in.
        HostileCase{
            "models_13000_tokens.ini",
            settings_line("10.0", "1000",
                          builtin_models_text() + ",0x0000000000001000,0x0000000000001001,"),
            {},
            true},
        // A CR alone ends no line: the file is one radius line whose value is not a number.
        HostileCase{"cr_only.ini", settings_line(), {}}),
    [](const auto& test) {
      std::string name = test.param.file;
      return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace ravelhatch::testing
