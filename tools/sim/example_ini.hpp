#pragma once

// The example ravelhatch.ini of the repository, built into the simulator so that a run without
// --ini looks like a real install; none when the build found no example file.

#include <optional>
#include <string>

namespace ravelhatch::sim {

[[nodiscard]] std::optional<std::string> example_ini_text();

}  // namespace ravelhatch::sim
