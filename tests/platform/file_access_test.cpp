// The plug-in's own module path and the file calls, with real files in a temporary folder.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "platform/platform.hpp"
#include "standin/host_os.hpp"
#include "standin/temp_folder.hpp"

namespace ravelhatch::platform {
namespace {

namespace fs = std::filesystem;
using standin::TempFolder;
using standin::utf8_of;
using standin::write_bytes;

TEST(OwnModulePath, NamesTheFileThatHoldsThisCode) {
  // Linked into this test program, the code lies in the program itself.
  const std::optional<std::string> path = own_module_path();
  ASSERT_TRUE(path.has_value());
  // Both sides are UTF-8 strings, so they compare directly; the file check below needs the path
  // converted back first.
  EXPECT_EQ(parent_path(*path, native_path_style()), standin::executable_directory());
  EXPECT_TRUE(fs::is_regular_file(standin::path_of_utf8(*path))) << *path;
}

class FileAccess : public ::testing::Test {
 protected:
  // The platform calls take UTF-8 strings while the helpers that write files take fs::path, so
  // tests name the same file in both forms.
  std::string file(const char* name) { return utf8_of(folder_.path() / name); }
  TempFolder folder_;
};

// Keeps a missing stamp as nullopt, so that a failed lookup shows up as a mismatch instead of
// dereferencing an empty optional.
std::optional<std::uint64_t> size_of(const std::optional<FileStamp>& stamp) {
  return stamp ? std::optional<std::uint64_t>(stamp->size) : std::nullopt;
}

TEST_F(FileAccess, FileStampGivesTheSizeFromTheAttributes) {
  // 65537 is one more than 16 bits can count to: a size cut to 16 bits would come out as 1.
  write_bytes(folder_.path() / "big", std::string(65537, 'x'));
  write_bytes(folder_.path() / "empty", "");
  EXPECT_EQ(size_of(file_stamp(file("big"))), 65537u);
  EXPECT_EQ(size_of(file_stamp(file("empty"))), 0u);
  EXPECT_EQ(file_stamp(file("missing")), std::nullopt);
  // Here the parent folder is missing as well, and the answer is the same nullopt.
  EXPECT_EQ(file_stamp(file("missing/deeper")), std::nullopt);
  folder_.make_folder("folder");
  EXPECT_TRUE(file_stamp(file("folder")).has_value()) << "a directory answers too";
}

TEST_F(FileAccess, FileStampChangesWithTheWriteTimeAndTheSize) {
  const fs::path path = folder_.path() / "ravelhatch.ini";
  write_bytes(path, "radius = 5\n");
  const std::optional<FileStamp> first = file_stamp(file("ravelhatch.ini"));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(file_stamp(file("ravelhatch.ini")), first) << "asking again changes nothing";

  // The same size written later, as an editor saves "radius = 6" a few seconds after.
  write_bytes(path, "radius = 6\n");
  // Moves the time forward by hand, since two writes in quick succession may get the same time
  // from a coarse file system clock. Both texts are 11 bytes, so the time is the one thing left to
  // tell the stamps apart.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(3));
  const std::optional<FileStamp> later = file_stamp(file("ravelhatch.ini"));
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->size, first->size);
  EXPECT_GT(later->last_write, first->last_write);

  // Another size, with the write time set back to the first one's.
  const fs::file_time_type first_time = fs::last_write_time(path) - std::chrono::seconds(3);
  write_bytes(path, "radius = 10\n");
  fs::last_write_time(path, first_time);
  const std::optional<FileStamp> longer = file_stamp(file("ravelhatch.ini"));
  ASSERT_TRUE(longer.has_value());
  EXPECT_EQ(longer->size, 12u);
  // The sizes, 12 against 11 bytes, are enough to make the stamps unequal.
  EXPECT_NE(longer, first);
}

TEST_F(FileAccess, FileStampFollowsSymbolicLinks) {
  write_bytes(folder_.path() / "target", std::string(100, 'x'));
  // With an error_code the call reports failure instead of throwing, so a system that refuses
  // links skips the test rather than failing it.
  std::error_code error;
  fs::create_symlink(folder_.path() / "target", folder_.path() / "link", error);
  if (error) GTEST_SKIP() << "this system cannot create symbolic links: " << error.message();
  EXPECT_EQ(size_of(file_stamp(file("link"))), 100u);
  fs::remove(folder_.path() / "target");
  EXPECT_EQ(file_stamp(file("link")), std::nullopt) << "a dangling link has no stamp";
}

TEST_F(FileAccess, ReadFileReturnsEveryByteUpToTheLimit) {
  std::string bytes;
  // Since 7 is odd, the low byte of i * 7 runs through all 256 values, line ends included, so
  // text-mode translation or a stop at NUL would show.
  for (int i = 0; i < 40000; ++i) bytes.push_back(static_cast<char>(i * 7));  // NULs, high bytes
  write_bytes(folder_.path() / "data", bytes);
  EXPECT_EQ(read_file(file("data"), 40000), bytes);
  // The limit is inclusive: 40000 bytes pass a limit of 40000, but one less gives nullopt, not the
  // first 39999 bytes.
  EXPECT_EQ(read_file(file("data"), 39999), std::nullopt);

  write_bytes(folder_.path() / "empty", "");
  // An empty file is a success with an empty string, distinct from the nullopt of a failed read.
  EXPECT_EQ(read_file(file("empty"), 10), std::string());
}

TEST_F(FileAccess, ReadFileFailsForMissingFilesAndDirectories) {
  folder_.make_folder("ravelhatch.ini");
  EXPECT_EQ(read_file(file("ravelhatch.ini"), 65536), std::nullopt);
  EXPECT_EQ(read_file(file("missing"), 65536), std::nullopt);
}

TEST_F(FileAccess, ReadFileSharesAFileThatIsOpenForWriting) {
  // An editor or a game launcher may hold the file open for writing while the plug-in loads.
  std::ofstream writer(folder_.path() / "open", std::ios::binary);
  writer << "radius = 5\n";
  // Hands the buffered bytes to the system while the stream stays open; without it the reader
  // could find an empty file.
  writer.flush();
  EXPECT_EQ(read_file(file("open"), 65536), "radius = 5\n");
}

// A folder that a plug-in kept loaded cannot be removed while its process lives; a later
// temporary folder of the same kind removes it once it has been left long enough (an hour), and
// leaves newer ones and other kinds alone.
TEST(TempFolders, OnesOfTheSameKindLeftBehindLongEnoughAreRemoved) {
  const fs::path top = fs::temp_directory_path();
  const std::string kind = "ravelhatch-left-behind-test-";
  const fs::path left = top / (kind + "left");
  const fs::path other_kind = top / "ravelhatch-left-behind-other";
  for (const fs::path& folder : {left, other_kind}) {
    fs::create_directories(folder / "mods");
    write_bytes(folder / "mods" / "ravelhatch.ini", "radius = 5\n");
  }
  standin::remove_temp_folders_left_behind(kind, std::chrono::hours(1));
  EXPECT_TRUE(fs::exists(left)) << "a folder made a moment ago was removed";
  standin::remove_temp_folders_left_behind(kind, std::chrono::seconds(0));
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(other_kind));
  std::error_code error;
  fs::remove_all(other_kind, error);
}

}  // namespace
}  // namespace ravelhatch::platform
