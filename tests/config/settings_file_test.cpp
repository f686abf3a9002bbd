// Which ravelhatch.ini is read: the candidates, and the first that qualifies among real files.

#include "config/settings_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "standin/host_os.hpp"
#include "standin/temp_folder.hpp"

namespace ravelhatch::config {
namespace {

namespace fs = std::filesystem;
using platform::PathStyle;
using standin::TempFolder;
using standin::utf8_of;
using standin::write_bytes;
using Paths = std::vector<std::string>;

// The order is the order of preference. The style argument picks the separator, so both kinds of
// path are checked on whichever host runs the test.
TEST(CandidatePaths, BesideThenTheDirectoryAbove) {
  EXPECT_EQ(candidate_paths("C:\\games\\mods", PathStyle::windows),
            (Paths{"C:\\games\\mods\\ravelhatch.ini", "C:\\games\\ravelhatch.ini"}));
  // The parent here is a drive root, which already ends in a backslash, so none may be added
  // before the file name.
  EXPECT_EQ(candidate_paths("C:\\mods", PathStyle::windows),
            (Paths{"C:\\mods\\ravelhatch.ini", "C:\\ravelhatch.ini"}));
  EXPECT_EQ(candidate_paths("/work/mods", PathStyle::posix),
            (Paths{"/work/mods/ravelhatch.ini", "/work/ravelhatch.ini"}));
}

// A root has no directory above it, and a network share counts as a root. Without a directory the
// list is empty, which read_first_candidate accepts and answers with nullopt.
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

// A plug-in folder with a folder above it, and the two candidates in them.
class ReadFirstCandidate : public ::testing::Test {
 protected:
  ReadFirstCandidate()
      : above_(temp_.make_folder("game")),
        beside_(temp_.make_folder("game/mods")),
        candidates_{utf8_of(beside_ / "ravelhatch.ini"), utf8_of(above_ / "ravelhatch.ini")} {}

  // Looks at the disk again at each call, so a test can rewrite a file and ask once more.
  std::optional<SettingsFile> read() const { return read_first_candidate(candidates_); }

  // Members are built in this order: the temporary folder must exist before the two folders in it,
  // and both before the candidates made from them. Index 0 is the file beside, index 1 the one
  // above.
  TempFolder temp_;
  fs::path above_;
  fs::path beside_;
  Paths candidates_;
};

TEST_F(ReadFirstCandidate, TheFileBesideWins) {
  write_bytes(beside_ / "ravelhatch.ini", "radius = 1\n");
  write_bytes(above_ / "ravelhatch.ini", "radius = 2\n");
  const std::optional<SettingsFile> file = read();
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->path, candidates_[0]);
  EXPECT_EQ(file->text, "radius = 1\n");
}

TEST_F(ReadFirstCandidate, TheFileAboveIsUsedWhenNoneIsBeside) {
  write_bytes(above_ / "ravelhatch.ini", "radius = 2\n");
  const std::optional<SettingsFile> file = read();
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->path, candidates_[1]);
  EXPECT_EQ(file->text, "radius = 2\n");
}

TEST_F(ReadFirstCandidate, NoFileIsNothing) {
  EXPECT_EQ(read(), std::nullopt);
  EXPECT_EQ(read_first_candidate({}), std::nullopt);
}

TEST_F(ReadFirstCandidate, ExactlyTheLimitIsReadAndOneByteMoreIsNot) {
  const std::string at_limit(65536, '#');
  write_bytes(beside_ / "ravelhatch.ini", at_limit);
  // The file above is over the limit from the start, so once the one beside grows too, there is
  // nothing to fall back on.
  write_bytes(above_ / "ravelhatch.ini", at_limit + "#");
  ASSERT_TRUE(read().has_value());
  EXPECT_EQ(read()->text.size(), 65536u);

  write_bytes(beside_ / "ravelhatch.ini", at_limit + "#");
  EXPECT_EQ(read(), std::nullopt);
}

TEST_F(ReadFirstCandidate, ATooLargeFileBesideFallsThroughToTheFileAbove) {
  write_bytes(beside_ / "ravelhatch.ini", std::string(65537, '#'));
  write_bytes(above_ / "ravelhatch.ini", "radius = 2\n");
  ASSERT_TRUE(read().has_value());
  EXPECT_EQ(read()->path, candidates_[1]);
}

// The text takes 22 bytes: two for the mark and two for each of ten characters. The length is
// passed because of the NULs, and the literal is split before the 1 because "\01" would be a
// single octal escape.
TEST_F(ReadFirstCandidate, AFileThatIsNotUtf8CountsAsAbsent) {
  // "radius = 1" as saved by an editor in UTF-16 with its byte-order mark.
  const std::string utf16(
      "\xff\xfer\0a\0d\0i\0u\0s\0 \0=\0 \0"
      "1\0",
      22);
  // The byte ff never occurs in UTF-8, so the mark alone rules this file out.
  write_bytes(beside_ / "ravelhatch.ini", utf16);
  EXPECT_EQ(read(), std::nullopt);
  write_bytes(above_ / "ravelhatch.ini", "radius = 2\n");
  ASSERT_TRUE(read().has_value());
  EXPECT_EQ(read()->path, candidates_[1]);
}

// That the name exists is not enough to win; the search must go on past something that is not a
// file.
TEST_F(ReadFirstCandidate, ADirectoryOfThatNameIsPassedOver) {
  temp_.make_folder("game/mods/ravelhatch.ini");
  write_bytes(above_ / "ravelhatch.ini", "radius = 2\n");
  ASSERT_TRUE(read().has_value());
  EXPECT_EQ(read()->path, candidates_[1]);
}

// An empty text is a valid result, distinct from nullopt, and it hides the file above. A reload
// judges differently: it takes an empty file for one still being saved.
TEST_F(ReadFirstCandidate, AnEmptyFileCountsAsRead) {
  write_bytes(beside_ / "ravelhatch.ini", "");
  write_bytes(above_ / "ravelhatch.ini", "radius = 2\n");
  const std::optional<SettingsFile> file = read();
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->path, candidates_[0]);
  EXPECT_EQ(file->text, "");
}

// The mark is passed on untouched because read_key_line drops it later, in front of the first key.
TEST_F(ReadFirstCandidate, AByteOrderMarkIsValidUtf8AndKept) {
  write_bytes(beside_ / "ravelhatch.ini", "\xef\xbb\xbfradius = 1\n");
  ASSERT_TRUE(read().has_value());
  EXPECT_EQ(read()->text, "\xef\xbb\xbfradius = 1\n");
}

}  // namespace
}  // namespace ravelhatch::config
