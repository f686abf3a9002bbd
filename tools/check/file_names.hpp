#pragma once

// The name of the settings file as the plug-in opens it, and the names a player may have given it
// instead: `ravelhatch.ini.txt` (Windows hides the known extension, so Explorer shows
// "ravelhatch.ini"), `ravelhatch.txt`, a space at the end, `ravelhatch.ini.ini`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelhatch::check {

// Why the plug-in would not open a file of this name (a file name, not a path), in words, for a
// sentence "the plug-in reads only a file named ravelhatch.ini, and ..."; nothing for
// ravelhatch.ini in any letter case, which Windows and Wine both find.
[[nodiscard]] std::optional<std::string> wrong_name_reason(std::string_view name);

// A file of a folder whose name looks meant to be ravelhatch.ini, with why the plug-in does not
// open it.
struct NearName {
  std::string name;
  std::string reason;
};

// The near names among the files of `utf8_folder`, in name order; none when it cannot be read.
[[nodiscard]] std::vector<NearName> near_names_in(const std::string& utf8_folder);

}  // namespace ravelhatch::check
