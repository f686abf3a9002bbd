// The plug-in's own module path and the file calls, with real files in a temporary folder.

#include <gtest/gtest.h>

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
  EXPECT_EQ(parent_path(*path, native_path_style()), standin::executable_directory());
  EXPECT_TRUE(fs::is_regular_file(standin::path_of_utf8(*path))) << *path;
}

class FileAccess : public ::testing::Test {
 protected:
  std::string file(const char* name) { return utf8_of(folder_.path() / name); }
  TempFolder folder_;
};

TEST_F(FileAccess, FileSizeComesFromTheAttributes) {
  write_bytes(folder_.path() / "big", std::string(65537, 'x'));
  write_bytes(folder_.path() / "empty", "");
  EXPECT_EQ(file_size(file("big")), 65537u);
  EXPECT_EQ(file_size(file("empty")), 0u);
  EXPECT_EQ(file_size(file("missing")), std::nullopt);
  EXPECT_EQ(file_size(file("missing/deeper")), std::nullopt);
}

TEST_F(FileAccess, FileSizeFollowsSymbolicLinks) {
  write_bytes(folder_.path() / "target", std::string(100, 'x'));
  std::error_code error;
  fs::create_symlink(folder_.path() / "target", folder_.path() / "link", error);
  if (error) GTEST_SKIP() << "this system cannot create symbolic links: " << error.message();
  EXPECT_EQ(file_size(file("link")), 100u);
  fs::remove(folder_.path() / "target");
  EXPECT_EQ(file_size(file("link")), std::nullopt) << "a dangling link has no size";
}

TEST_F(FileAccess, ReadFileReturnsEveryByteUpToTheLimit) {
  std::string bytes;
  for (int i = 0; i < 40000; ++i) bytes.push_back(static_cast<char>(i * 7));  // NULs, high bytes
  write_bytes(folder_.path() / "data", bytes);
  EXPECT_EQ(read_file(file("data"), 40000), bytes);
  EXPECT_EQ(read_file(file("data"), 39999), std::nullopt);

  write_bytes(folder_.path() / "empty", "");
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
  writer.flush();
  EXPECT_EQ(read_file(file("open"), 65536), "radius = 5\n");
}

}  // namespace
}  // namespace ravelhatch::platform
