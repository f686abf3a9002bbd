/*
 * Checks how a path is split from its last component and joined with a file name, under Windows
 * and POSIX rules. The functions work on text with the style passed in, so both sets of rules run
 * on either system and no file has to exist. parent_path is driven by two tables of ParentCase
 * rows that share one test body; joined_path is checked by direct calls.
 */
#include "platform/path_rules.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace ravelhatch::platform {
namespace {

struct ParentCase {
  PathStyle style;
  std::string path;
  // nullopt means that the path has no parent: it is a root, a single relative name or empty.
  std::optional<std::string> parent;
};

// The style is printed too, because the same text can split differently under each one.
void PrintTo(const ParentCase& c, std::ostream* out) {
  *out << (c.style == PathStyle::windows ? "windows " : "posix ") << c.path;
}

class ParentPath : public ::testing::TestWithParam<ParentCase> {};

TEST_P(ParentPath, DropsTheLastComponentAndStopsAtTheRoot) {
  EXPECT_EQ(parent_path(GetParam().path, GetParam().style), GetParam().parent);
}

constexpr PathStyle windows = PathStyle::windows;
constexpr PathStyle posix = PathStyle::posix;

// A root keeps its closing separator, so "C:\games" gives "C:\", and a root itself has no parent.
// A share counts as a root: "\\server\share\mods" stops at "\\server\share\", and the "\\?\" forms
// follow suit. Extra separators go with the component, so "C:\games\\mods\" gives "C:\games". The
// non-ASCII literal is split before "code" because a hex escape would otherwise swallow the c as
// another digit.
INSTANTIATE_TEST_SUITE_P(
    Windows, ParentPath,
    ::testing::Values(
        ParentCase{windows, "C:\\games\\mods\\ravelhatch.dll", "C:\\games\\mods"},
        ParentCase{windows, "C:\\games\\mods", "C:\\games"},
        ParentCase{windows, "C:\\games", "C:\\"}, ParentCase{windows, "C:\\ravelhatch.dll", "C:\\"},
        ParentCase{windows, "C:\\", std::nullopt}, ParentCase{windows, "C:/", std::nullopt},
        ParentCase{windows, "C:", std::nullopt},
        ParentCase{windows, "Z:/work/mods/ravelhatch.dll", "Z:/work/mods"},
        ParentCase{windows, "C:\\games/mods\\ravelhatch.dll", "C:\\games/mods"},
        ParentCase{windows, "C:\\games\\\\mods\\", "C:\\games"},
        ParentCase{windows, "\\\\server\\share\\mods\\ravelhatch.dll", "\\\\server\\share\\mods"},
        ParentCase{windows, "\\\\server\\share\\mods", "\\\\server\\share\\"},
        ParentCase{windows, "\\\\server\\share\\", std::nullopt},
        ParentCase{windows, "\\\\?\\C:\\mods\\ravelhatch.dll", "\\\\?\\C:\\mods"},
        ParentCase{windows, "\\\\?\\C:\\mods", "\\\\?\\C:\\"},
        ParentCase{windows, "\\\\?\\C:\\", std::nullopt},
        ParentCase{windows, "\\\\?\\UNC\\server\\share\\mods", "\\\\?\\UNC\\server\\share\\"},
        ParentCase{windows, "\\\\?\\UNC\\server\\share\\", std::nullopt},
        ParentCase{windows, "\\mods\\ravelhatch.dll", "\\mods"},
        ParentCase{windows, "\\mods", "\\"}, ParentCase{windows, "\\", std::nullopt},
        ParentCase{windows, "mods\\ravelhatch.dll", "mods"},
        ParentCase{windows, "ravelhatch.dll", std::nullopt}, ParentCase{windows, "", std::nullopt},
        ParentCase{windows,
                   "C:\\Mods \xc3\x9cn\xc3\xaf"
                   "code \xe2\x9c\x93\\ravelhatch.dll",
                   "C:\\Mods \xc3\x9cn\xc3\xaf"
                   "code \xe2\x9c\x93"}));

// Doubled slashes collapse at the cut: "/work//mods/" gives "/work" and "//work" gives "/". With
// no slash in it, "C:\ravelhatch.so" is one plain name without a parent.
INSTANTIATE_TEST_SUITE_P(
    Posix, ParentPath,
    ::testing::Values(ParentCase{posix, "/work/mods/ravelhatch.so", "/work/mods"},
                      ParentCase{posix, "/work", "/"}, ParentCase{posix, "/", std::nullopt},
                      ParentCase{posix, "//work", "/"}, ParentCase{posix, "/work//mods/", "/work"},
                      // A backslash is an ordinary character of a POSIX name.
                      ParentCase{posix, "/work/a\\b", "/work"},
                      ParentCase{posix, "C:\\ravelhatch.so", std::nullopt},
                      ParentCase{posix, "mods/ravelhatch.so", "mods"},
                      ParentCase{posix, "ravelhatch.so", std::nullopt}));

TEST(JoinedPath, PutsTheStylesSeparatorUnlessTheDirectoryEndsInOne) {
  EXPECT_EQ(joined_path("C:\\mods", "ravelhatch.ini", windows), "C:\\mods\\ravelhatch.ini");
  EXPECT_EQ(joined_path("C:\\", "ravelhatch.ini", windows), "C:\\ravelhatch.ini");
  // Windows style accepts a forward slash as the closing separator, so no backslash is added.
  EXPECT_EQ(joined_path("Z:/mods/", "ravelhatch.ini", windows), "Z:/mods/ravelhatch.ini");
  EXPECT_EQ(joined_path("\\\\server\\share\\", "ravelhatch.ini", windows),
            "\\\\server\\share\\ravelhatch.ini");
  EXPECT_EQ(joined_path("/work/mods", "ravelhatch.ini", posix), "/work/mods/ravelhatch.ini");
  EXPECT_EQ(joined_path("/", "ravelhatch.ini", posix), "/ravelhatch.ini");
  // In POSIX style the closing backslash belongs to the directory's name, so a slash still has to
  // follow it.
  EXPECT_EQ(joined_path("/work\\", "ravelhatch.ini", posix), "/work\\/ravelhatch.ini");
}

}  // namespace
}  // namespace ravelhatch::platform
