#pragma once

// Reading the project's documents: a file of the source tree, one section of a Markdown
// document, the cells of its tables, its links and the heading anchors they may point at.

#include <string>
#include <string_view>
#include <vector>

namespace ravelhatch::docs {

// The bytes of a file of the source tree, by its path relative to the tree's top ("" when it
// cannot be read).
[[nodiscard]] std::string source_file(const std::string& relative);

// The text of the section under the heading line `heading` (such as "## Install"), from that
// line up to the next heading of the same or a higher level; "" when there is none.
[[nodiscard]] std::string section(std::string_view markdown, std::string_view heading);

// The cells of each table row of `text`, without the heading row and the rule below it; a cell
// keeps its spaces.
[[nodiscard]] std::vector<std::vector<std::string>> table_rows(std::string_view text);

// The targets of the [text](target) links of `markdown`, outside indented code.
[[nodiscard]] std::vector<std::string> link_targets(std::string_view markdown);

// The anchor a heading gets where Markdown is shown: lower case, spaces as '-', other
// punctuation dropped ("## Wine and Proton" -> "wine-and-proton").
[[nodiscard]] std::string anchor_of(std::string_view heading_text);

// The anchors of every heading of `markdown`.
[[nodiscard]] std::vector<std::string> anchors(std::string_view markdown);

// The `code` spans of `markdown`, outside indented code.
[[nodiscard]] std::vector<std::string> code_spans(std::string_view markdown);

}  // namespace ravelhatch::docs
