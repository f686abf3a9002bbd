#pragma once

// What the plug-in makes of ravelhatch.ini: which file it reads and why it passes others over,
// what became of each line, and every setting in force with where it came from.

#include <optional>
#include <string>
#include <vector>

#include "config/ini_settings.hpp"
#include "config/settings.hpp"
#include "config/settings_file.hpp"
#include "file_names.hpp"
#include "host/line.hpp"
#include "text/output_width.hpp"

namespace ravelhatch::check {

struct IniCheck {
  std::vector<config::CandidateOutcome> candidates;
  // Present when a candidate qualified: what became of each of its lines and the warnings the
  // plug-in logs.
  std::vector<config::LineReport> lines;
  std::vector<host::Line> warnings;
  config::Settings settings;
  bool file_read = false;
  // For a file given by a name other than ravelhatch.ini: why the plug-in never opens it. Its
  // lines are still shown, as the plug-in would read them once the file is renamed.
  std::optional<std::string> wrong_name;
  // For each candidate not found, the files beside it whose names look meant for it.
  std::vector<std::vector<NearName>> near_names;

  // The plug-in would read the file.
  [[nodiscard]] bool plugin_reads() const { return file_read && !wrong_name; }
};

// `utf8_path` is a settings file, or a plug-in folder whose file is looked up as the plug-in
// does: beside, then in the folder above.
[[nodiscard]] IniCheck check_ini(const std::string& utf8_path);

[[nodiscard]] std::string ini_report(const IniCheck& check,
                                     std::size_t columns = text::standard_columns);

}  // namespace ravelhatch::check
