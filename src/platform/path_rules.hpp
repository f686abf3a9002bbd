#pragma once

// Splitting and joining paths by the rules of either operating system, as pure functions over
// UTF-8 text, so that both sets of rules are tested on any machine.
//   Windows: `\` and `/` both separate; roots such as `C:\`, `\\server\share\` and `\\?\C:\`
//            have no parent.
//   POSIX:   `/` separates; `/` has no parent.

#include <optional>
#include <string>
#include <string_view>

namespace ravelhatch::platform {

enum class PathStyle { windows, posix };

// The path without its last component (and without the separators before it, unless they
// belong to the root); nothing when the path is a root or a single relative component.
//   parent_path("C:\\mods\\ravelhatch.dll") == "C:\\mods";  parent_path("C:\\mods") == "C:\\"
[[nodiscard]] std::optional<std::string> parent_path(std::string_view path, PathStyle style);

// `directory` and `name` joined, with a separator put between them (`\` or `/`) unless the
// directory already ends in one.
[[nodiscard]] std::string joined_path(std::string_view directory, std::string_view name,
                                      PathStyle style);

}  // namespace ravelhatch::platform
