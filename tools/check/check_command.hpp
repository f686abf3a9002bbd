#pragma once

// The command line of ravelhatch-check and its three forms.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "game/builds/known_builds.hpp"
#include "text/output_width.hpp"

namespace ravelhatch::check {

// Exit statuses: the plug-in would bind the build (or the settings file was read); it would not
// (or no settings file qualifies); the file cannot be read, is not a 64-bit PE image, or the
// command line is wrong.
inline constexpr int status_ok = 0;
inline constexpr int status_not_supported = 1;
inline constexpr int status_unreadable = 2;

// Runs the command with `arguments` (after the program's name), writing what it finds to `out`.
// A game file is judged against `builds`, the builds the plug-in knows. Every line is narrower
// than `columns`: the terminal's width, or 80 for a pipe or a file; a table too wide for it has
// one column broken into lines, and a sentence is broken at spaces.
[[nodiscard]] int run_check(const std::vector<std::string>& arguments, std::ostream& out,
                            game::KnownBuilds builds = game::known_builds,
                            std::size_t columns = text::standard_columns);

}  // namespace ravelhatch::check
