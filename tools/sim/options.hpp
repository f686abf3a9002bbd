#pragma once

// The simulator's command line.

#include <optional>
#include <string>
#include <vector>

#include "vocab/result.hpp"

namespace ravelhatch::sim {

struct Options {
  std::string world = "default";
  // The plug-in library; none: the one beside the simulator.
  std::optional<std::string> plugin_path;
  // The INI to run with; none: the example INI built into the simulator.
  std::optional<std::string> ini_path;
  // Run without any INI beside the plug-in.
  bool no_ini = false;
  // The run's length in seconds of game time; none: the world's own.
  std::optional<double> seconds;
  // Print the map every so many seconds as well as at the end; 0: only at the end.
  double map_every = 0;
  std::optional<std::string> svg_path;
  bool quiet = false;
  bool list_worlds = false;
  bool help = false;
};

// The options, or the reason the arguments make none.
using ParsedOptions = vocab::Result<Options>;

// `arguments` without the program's name. Each option that takes a value accepts it as the next
// argument or after "=" ("--seconds 12", "--seconds=12").
[[nodiscard]] ParsedOptions parse_options(const std::vector<std::string>& arguments);

[[nodiscard]] std::string usage_text();

}  // namespace ravelhatch::sim
