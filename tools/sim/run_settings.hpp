#pragma once

// The settings the plug-in will run with, read from the same INI text with the plug-in's own
// rules, so that the simulator draws the same search radius and expects what the plug-in should
// do with them.

#include <optional>
#include <string>

#include "config/settings.hpp"

namespace ravelhatch::sim {

// The defaults, changed by `ini_text` when the run has an INI.
[[nodiscard]] config::Settings settings_for_run(const std::optional<std::string>& ini_text);

}  // namespace ravelhatch::sim
