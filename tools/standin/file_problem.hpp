#pragma once

// Why a host program cannot read a file a player named, in a player's words.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace ravelhatch::standin {

inline constexpr const char* access_denied_words = "access denied";

// True when the system refused to show or open something.
[[nodiscard]] bool is_access_denied(const std::error_code& error);

// "not found", "it is a folder, not a file", "it is not a regular file" or "access denied" when
// the file at `path` cannot be one to read; nothing when it looks like a regular file (opening
// it may still fail).
[[nodiscard]] std::optional<std::string> file_problem(const std::filesystem::path& path);

}  // namespace ravelhatch::standin
