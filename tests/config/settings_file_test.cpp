// Which ravelhatch.ini is read: the candidates, and the first that qualifies among real files, as
// init loads it.

#include "config/settings_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.hpp"
#include "config/settings_watch.hpp"
#include "host/line.hpp"
#include "standin/host_os.hpp"
#include "standin/temp_folder.hpp"
#include "support/captured_log.hpp"

namespace ravelhatch::config {
namespace {

namespace fs = std::filesystem;
using host::MessageId;
using platform::PathStyle;
using standin::TempFolder;
using standin::utf8_of;
using standin::write_bytes;
using Paths = std::vector<std::string>;

// The order of the list is the order of the search, so the file beside the plug-in comes first.
// Only one folder above is looked in, however deep the path.
TEST(CandidatePaths, BesideThenTheDirectoryAbove) {
  EXPECT_EQ(candidate_paths("C:\\games\\mods", PathStyle::windows),
            (Paths{"C:\\games\\mods\\ravelhatch.ini", "C:\\games\\ravelhatch.ini"}));
  // The parent here is a drive root, which keeps its separator; joining must not add a second
  // backslash.
  EXPECT_EQ(candidate_paths("C:\\mods", PathStyle::windows),
            (Paths{"C:\\mods\\ravelhatch.ini", "C:\\ravelhatch.ini"}));
  EXPECT_EQ(candidate_paths("/work/mods", PathStyle::posix),
            (Paths{"/work/mods/ravelhatch.ini", "/work/ravelhatch.ini"}));
}

// A root has no folder above, so it gives a single candidate, and the root of a network share
// counts as one too. Without a directory the list is empty, which load_settings has to accept.
TEST(CandidatePaths, ADriveRootHasOneAndNoDirectoryNone) {
  EXPECT_EQ(candidate_paths("C:\\", PathStyle::windows), Paths{"C:\\ravelhatch.ini"});
  EXPECT_EQ(candidate_paths("\\\\server\\share\\", PathStyle::windows),
            Paths{"\\\\server\\share\\ravelhatch.ini"});
  EXPECT_EQ(candidate_paths("/", PathStyle::posix), Paths{"/ravelhatch.ini"});
  EXPECT_EQ(candidate_paths(std::nullopt, PathStyle::windows), Paths{});
}

TEST(PluginDirectory, IsTheFolderOfTheFileThatHoldsTheCode) {
  // Linked into this test program, the plug-in's code lies in the program itself.
  EXPECT_EQ(plugin_directory(), standin::executable_directory());
}

// A plug-in folder with a folder above it, and the two candidates in them, loaded as init loads
// its settings.
class LoadFirstCandidate : public ::testing::Test {
 protected:
  LoadFirstCandidate()
      : above_(temp_.make_folder("game")),
        beside_(temp_.make_folder("game/mods")),
        candidates_{utf8_of(beside_ / "ravelhatch.ini"), utf8_of(above_ / "ravelhatch.ini")} {}

  // The path of the file the settings were taken from (none on the defaults), as logged, and
  // the settings.
  struct Loaded {
    std::optional<std::string> path;
    Settings settings;
  };
  // Each call loads afresh with a log of its own, so a test may call it again after changing the
  // files.
  Loaded load() const { return load(candidates_); }
  // Learns the chosen file from the first line logged and checks it against watch.in_use, which
  // indexes watch.places. The log and the watch must name the same file, or both must say that
  // there is none.
  static Loaded load(const Paths& candidates) {
    // Has to exist before load_settings runs, or the lines would not be captured.
    testing::CapturedLog log;
    LoadedSettings loaded = load_settings(candidates);
    const std::vector<std::string> lines = log.messages();
    EXPECT_FALSE(lines.empty());
    // The expectation above does not stop the function, so an empty log is caught here before
    // lines[0] is read.
    if (lines.empty() || lines[0] == host::line<MessageId::ini_not_found>().text) {
      EXPECT_FALSE(loaded.watch.in_use.has_value());
      return {std::nullopt, std::move(loaded.settings)};
    }
    EXPECT_TRUE(loaded.watch.in_use.has_value());
    // value_or keeps a failed expectation from reading an empty optional.
    const std::string path = loaded.watch.places.at(loaded.watch.in_use.value_or(0)).path;
    EXPECT_EQ(lines[0], host::line<MessageId::config_file>(path).text);
    return {path, std::move(loaded.settings)};
  }

  // Declared first because members are built in this order: above_ and beside_ are folders made
  // inside it, and candidates_ is formed from them. It is also destroyed last.
  TempFolder temp_;
  fs::path above_;
  fs::path beside_;
  Paths candidates_;
};

TEST_F(LoadFirstCandidate, TheFileBesideWins) {
  write_bytes(beside_ / "ravelhatch.ini", "radius = 1\n");
  write_bytes(above_ / "ravelhatch.ini", "radius = 2\n");
  const Loaded loaded = load();
  EXPECT_EQ(loaded.path, candidates_[0]);
  EXPECT_EQ(loaded.settings.radius, 1.0f);
}

TEST_F(LoadFirstCandidate, TheFileAboveIsUsedWhenNoneIsBeside) {
  write_bytes(above_ / "ravelhatch.ini", "radius = 2\n");
  const Loaded loaded = load();
  EXPECT_EQ(loaded.path, candidates_[1]);
  EXPECT_EQ(loaded.settings.radius, 2.0f);
}

TEST_F(LoadFirstCandidate, NoFileIsTheDefaults) {
  EXPECT_EQ(load().path, std::nullopt);
  EXPECT_EQ(load().settings, default_settings());
  // An empty list, as candidate_paths gives without a directory, ends on the defaults just as
  // missing files do.
  EXPECT_EQ(load({}).path, std::nullopt);
}

// `radius = 1` with its LF is 11 bytes, so 65536 - 11 filler characters make exactly 65536. The
// filler is one long comment line and changes no setting.
TEST_F(LoadFirstCandidate, ExactlyTheLimitIsReadAndOneByteMoreIsNot) {
  const std::string at_limit = "radius = 1\n" + std::string(65536 - 11, '#');
  write_bytes(beside_ / "ravelhatch.ini", at_limit);
  write_bytes(above_ / "ravelhatch.ini", at_limit + "#");
  EXPECT_EQ(load().path, candidates_[0]);
  EXPECT_EQ(load().settings.radius, 1.0f);

  // Now both files are one byte over the limit, so neither qualifies.
  write_bytes(beside_ / "ravelhatch.ini", at_limit + "#");
  EXPECT_EQ(load().path, std::nullopt);
}

TEST_F(LoadFirstCandidate, ATooLargeFileBesideFallsThroughToTheFileAbove) {
  write_bytes(beside_ / "ravelhatch.ini", std::string(65537, '#'));
  write_bytes(above_ / "ravelhatch.ini", "radius = 2\n");
  EXPECT_EQ(load().path, candidates_[1]);
}

// The length 22 is passed because the text holds NUL bytes: 2 for the mark and 2 for each of 10
// characters. The literal is split before the 1, which would otherwise join the \0 as an octal
// escape.
TEST_F(LoadFirstCandidate, AFileThatIsNotUtf8CountsAsAbsent) {
  // "radius = 1" as saved by an editor in UTF-16 with its byte-order mark.
  const std::string utf16(
      "\xff\xfer\0a\0d\0i\0u\0s\0 \0=\0 \0"
      "1\0",
      22);
  write_bytes(beside_ / "ravelhatch.ini", utf16);
  EXPECT_EQ(load().path, std::nullopt);
  write_bytes(above_ / "ravelhatch.ini", "radius = 2\n");
  EXPECT_EQ(load().path, candidates_[1]);
}

// A name that exists is not enough: a folder in the file's place must not end the search.
TEST_F(LoadFirstCandidate, ADirectoryOfThatNameIsPassedOver) {
  temp_.make_folder("game/mods/ravelhatch.ini");
  write_bytes(above_ / "ravelhatch.ini", "radius = 2\n");
  EXPECT_EQ(load().path, candidates_[1]);
}

// An empty file sets nothing but still ends the search, so the radius of 2 above is not applied.
TEST_F(LoadFirstCandidate, AnEmptyFileCountsAsRead) {
  write_bytes(beside_ / "ravelhatch.ini", "");
  write_bytes(above_ / "ravelhatch.ini", "radius = 2\n");
  const Loaded loaded = load();
  EXPECT_EQ(loaded.path, candidates_[0]);
  EXPECT_EQ(loaded.settings, default_settings());
}

TEST_F(LoadFirstCandidate, AByteOrderMarkIsValidUtf8AndKept) {
  write_bytes(beside_ / "ravelhatch.ini", "\xef\xbb\xbfradius = 1\n");
  // The file reader leaves the mark in the text. It is dropped only when the settings are read
  // from it, as the radius below shows.
  EXPECT_EQ(examine_candidate(candidates_[0]).file->text, "\xef\xbb\xbfradius = 1\n");
  const Loaded loaded = load();
  EXPECT_EQ(loaded.path, candidates_[0]);
  EXPECT_EQ(loaded.settings.radius, 1.0f);
}

}  // namespace
}  // namespace ravelhatch::config
