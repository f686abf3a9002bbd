// The documents against the tree: their links lead somewhere, the paths they name exist, and
// the development document names every preset and every label the build has.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "markdown.hpp"
#include "standin/temp_folder.hpp"

namespace ravelhatch::docs {
namespace {

namespace fs = std::filesystem;

fs::path source_path(const std::string& relative) {
  return standin::path_of_utf8(std::string(RAVELHATCH_SOURCE_DIR) + "/" + relative);
}

// Every Markdown document of the project, by its path relative to the top.
std::vector<std::string> documents() {
  // These three are listed by hand because the scan below reads docs/ itself and nothing beneath
  // it. A Markdown file kept elsewhere goes unchecked until it is added here.
  std::vector<std::string> found = {"README.md", "CHANGELOG.md", "bench/README.md"};
  for (const fs::directory_entry& entry : fs::directory_iterator(source_path("docs"))) {
    if (entry.path().extension() == ".md") {
      found.push_back("docs/" + entry.path().filename().generic_string());
    }
  }
  // The order of a directory_iterator is unspecified; sorting makes failures come in the same
  // order on each run.
  std::sort(found.begin(), found.end());
  return found;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(Documents, LinkOnlyToFilesAndHeadingsThatExist) {
  for (const std::string& document : documents()) {
    const std::string text = source_file(document);
    const std::string folder = fs::path(document).parent_path().generic_string();
    for (const std::string& target : link_targets(text)) {
      if (target.starts_with("http://") || target.starts_with("https://")) continue;
      // Without a '#', hash is npos and the substr below takes the whole target as the file.
      const std::size_t hash = target.find('#');
      const std::string file = target.substr(0, hash);
      // A bare "#x" points into the document itself. Any other target is resolved from the
      // document's own folder: "../README.md" in docs/players.md becomes "docs/../README.md", then
      // "README.md".
      const std::string relative =
          file.empty() ? document
                       : fs::path(folder).append(file).lexically_normal().generic_string();
      // The assertion ends the test at the first missing file, so the anchors below are read from
      // a path that exists.
      ASSERT_TRUE(fs::exists(source_path(relative))) << document << " links to " << target;
      if (hash != std::string::npos) {
        EXPECT_TRUE(contains(anchors(source_file(relative)), target.substr(hash + 1)))
            << document << " links to " << target << ", a heading " << relative << " lacks";
      }
    }
  }
}

TEST(Documents, NameOnlyPathsThatExist) {
  const std::regex tree_path("(src|tools|tests|fuzz|bench|cmake|scripts|docs)/[A-Za-z0-9_./-]*");
  for (const std::string& document : documents()) {
    for (const std::string& span : code_spans(source_file(document))) {
      if (!std::regex_match(span, tree_path)) continue;
      EXPECT_TRUE(fs::exists(source_path(span))) << document << " names `" << span << "`";
    }
  }
}

TEST(DevelopmentDocument, NamesEveryConfigurePreset) {
  const std::string presets_json = source_file("CMakePresets.json");
  // Build presets have names too. Cutting the text at their key keeps them out, provided the
  // configure presets stand before it in the file.
  const std::string configure = presets_json.substr(0, presets_json.find("\"buildPresets\""));
  const std::string presets = section(source_file("docs/development.md"), "## Presets");
  ASSERT_NE(presets, "") << "docs/development.md has no '## Presets'";
  const std::regex name("\"name\": \"([^\"]+)\"");
  int count = 0;
  for (std::sregex_iterator it(configure.begin(), configure.end(), name), end; it != end; ++it) {
    ++count;
    // The backticks belong to the search: without them `debug` would count as named where only
    // `debug-x` is.
    EXPECT_NE(presets.find("`" + (*it)[1].str() + "`"), std::string::npos) << (*it)[1];
  }
  // With no match the loop body would never run and the test would pass without checking a name.
  EXPECT_GT(count, 0) << "no configure preset found in CMakePresets.json";
}

// Each folder of tests/ with tests of its own is a label; tests/support holds helpers only.
TEST(DevelopmentDocument, NamesTheLabelOfEveryTestFolder) {
  const std::string labels =
      section(source_file("docs/development.md"), "## Labels: the tests of one folder");
  ASSERT_NE(labels, "") << "docs/development.md has no '## Labels: the tests of one folder'";
  for (const fs::directory_entry& entry : fs::directory_iterator(source_path("tests"))) {
    const std::string folder = entry.path().filename().generic_string();
    // A plain file in tests/ is passed over here as well, since no CMakeLists.txt can exist
    // beneath it.
    if (folder == "support" || !fs::exists(entry.path() / "CMakeLists.txt")) continue;
    EXPECT_NE(labels.find("`" + folder + "`"), std::string::npos) << "label " << folder;
  }
}

}  // namespace
}  // namespace ravelhatch::docs
