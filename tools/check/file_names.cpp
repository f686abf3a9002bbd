/*
 * Explains why a file name differs from the settings file's name, and lists a folder's entries
 * whose names come close to it. Comparisons run on an ASCII-lowercased copy, with trailing spaces
 * and dots set aside where they would hide the likeness. The folder scan first filters by likeness
 * and then asks for a reason, so the correct name, which has none, drops out of the list.
 */
#include "file_names.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "check_paths.hpp"
#include "config/ini_text.hpp"
#include "config/settings_file.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::check {
namespace {

namespace fs = std::filesystem;
using host::cat;

constexpr std::string_view stem = "ravelhatch";

std::string_view without_trailing_spaces_and_dots(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.remove_suffix(1);
  return name;
}

// The names that look meant for the settings file: "ravelhatch" with an extension of .ini in
// it, .txt, or none, in any letter case.
bool looks_meant(std::string_view name) {
  const std::string lower = config::ascii_lower(without_trailing_spaces_and_dots(name));
  if (!lower.starts_with(stem)) return false;
  return lower == stem || lower.find(".ini") != std::string::npos || lower.ends_with(".txt");
}

}  // namespace

std::optional<std::string> wrong_name_reason(std::string_view name) {
  const std::string lower = config::ascii_lower(name);
  const std::string_view wanted = config::settings_file_name;
  if (lower == wanted) return std::nullopt;
  const std::string_view trimmed = without_trailing_spaces_and_dots(lower);
  if (trimmed == wanted) {
    return cat("its name \"", name, "\" ends in a space or a dot, which Explorer does not show");
  }
  // This test must come before the one for other extensions: `ravelhatch.ini.txt` also starts with
  // `ravelhatch.`, and the later test would just call it a .txt file and not mention the hidden
  // extension.
  if (trimmed.starts_with(cat(wanted, "."))) {
    const std::string_view hidden = trimmed.substr(trimmed.rfind('.'));
    return cat("its name ends in ", hidden, "; Windows hides known extensions such as ", hidden,
               ", so Explorer shows it as \"", trimmed.substr(0, trimmed.size() - hidden.size()),
               "\"");
  }
  if (trimmed == stem) return "it has no .ini extension";
  if (trimmed.starts_with(cat(stem, "."))) {
    return cat("its extension is ", trimmed.substr(trimmed.rfind('.')), ", not .ini");
  }
  return cat("it is named ", name);
}

std::vector<NearName> near_names_in(const std::string& utf8_folder) {
  std::vector<NearName> found;
  std::error_code error;
  fs::directory_iterator entry(path_of_utf8(utf8_folder), error);
  // An error while stepping ends the loop and keeps the names found so far.
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    const std::string name = utf8_of(entry->path().filename());
    if (!looks_meant(name)) continue;
    if (std::optional<std::string> reason = wrong_name_reason(name)) {
      found.push_back({name, std::move(*reason)});
    }
  }
  // Directory iteration has no set order, so sorting keeps the report the same from run to run.
  std::ranges::sort(found, {}, &NearName::name);
  return found;
}

}  // namespace ravelhatch::check
