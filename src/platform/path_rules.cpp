/*
 * Splits and joins paths purely as text, without asking the file system. The length of the root is
 * worked out first, by the rules of the given style, and parent_path then trims components from
 * the end but never cuts into that root.
 */
#include "platform/path_rules.hpp"

#include <cstddef>

namespace ravelhatch::platform {
namespace {

bool is_separator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::windows && c == '\\');
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// `upper` must already be in capitals, since only `text` is converted.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
    if (c != upper[i]) return false;
  }
  return true;
}

// The end of the component that starts at `from`, including the separator after it if any.
std::size_t past_component(std::string_view path, std::size_t from) {
  std::size_t at = from;
  while (at < path.size() && !is_separator(path[at], PathStyle::windows)) ++at;
  return at < path.size() ? at + 1 : at;
}

// A drive root `C:\` (or the drive-relative `C:`) at `from`, as its length; 0 when there is none.
std::size_t drive_root_length(std::string_view path, std::size_t from) {
  // The size test comes first so that the two reads after it stay inside the path.
  if (path.size() < from + 2 || !is_ascii_letter(path[from]) || path[from + 1] != ':') return 0;
  return path.size() > from + 2 && is_separator(path[from + 2], PathStyle::windows) ? 3 : 2;
}

std::size_t windows_root_length(std::string_view path) {
  const auto separator_at = [&](std::size_t i) {
    return i < path.size() && is_separator(path[i], PathStyle::windows);
  };
  const bool two_separators = separator_at(0) && separator_at(1);
  // Extended-length and device paths: \\?\C:\..., \\?\UNC\server\share\..., \\.\device\...
  if (two_separators && path.size() >= 4 && (path[2] == '?' || path[2] == '.') && separator_at(3)) {
    // `\\?\C:\mods` gives 4 + 3 = 7, the length of `\\?\C:\`.
    if (const std::size_t drive = drive_root_length(path, 4)) return 4 + drive;
    if (path.size() >= 8 && equals_ignoring_ascii_case(path.substr(4, 3), "UNC") &&
        separator_at(7)) {
      // Skips server and share: in `\\?\UNC\srv\share\x` the inner call goes from 8 to 12, the
      // outer one to 18.
      return past_component(path, past_component(path, 8));
    }
    return past_component(path, 4);
  }
  // \\server\share\...
  if (two_separators) return past_component(path, past_component(path, 2));
  if (const std::size_t drive = drive_root_length(path, 0)) return drive;
  return separator_at(0) ? 1 : 0;
}

std::size_t root_length(std::string_view path, PathStyle style) {
  if (style == PathStyle::windows) return windows_root_length(path);
  return !path.empty() && path[0] == '/' ? 1 : 0;
}

}  // namespace

// Trims trailing separators, then the last component, then the separators before it. "/a//b/" has
// root 1, and its end moves from 6 to 5, 4 and 2, which leaves "/a".
std::optional<std::string> parent_path(std::string_view path, PathStyle style) {
  const std::size_t root = root_length(path, style);
  std::size_t end = path.size();
  while (end > root && is_separator(path[end - 1], style)) --end;
  if (end <= root) return std::nullopt;  // nothing but a root, or empty
  while (end > root && !is_separator(path[end - 1], style)) --end;
  while (end > root && is_separator(path[end - 1], style)) --end;
  // Without a root the end can reach 0, as with "mods".
  if (end == 0) return std::nullopt;  // a single relative component
  return std::string(path.substr(0, end));
}

std::string joined_path(std::string_view directory, std::string_view name, PathStyle style) {
  std::string joined(directory);
  // An empty directory gets no separator, which would turn a relative name into a rooted one.
  if (!joined.empty() && !is_separator(joined.back(), style)) {
    joined += style == PathStyle::windows ? '\\' : '/';
  }
  joined += name;
  return joined;
}

}  // namespace ravelhatch::platform
