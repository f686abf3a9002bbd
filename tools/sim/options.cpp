/*
 * Turns the command line into an Options value, or into a sentence saying why it cannot.
 * parse_options walks the arguments once from the left and fills one Options that starts with its
 * defaults; the first bad argument ends the walk, even after a --help. Options given in seconds
 * pass through parse_seconds for the number and then through a range check of their own.
 * usage_text is fixed text, so a changed option name must be edited there as well.
 */
#include "options.hpp"

#include <charconv>
#include <cmath>

namespace ravelhatch::sim {
namespace {

// The error text for --seconds spells this limit out as 86400, so the two must change together.
constexpr double longest_run_seconds = 24 * 3600.0;

std::optional<double> parse_seconds(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be the number: "12s" stops at the "s" and gives none. from_chars also
  // accepts "inf" and "nan", and a NaN would slip through the callers' range checks, since every
  // comparison with it is false.
  if (error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

vocab::Unexpected<std::string> failure(std::string error) {
  return vocab::Unexpected(std::move(error));
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    // The first equals sign splits, so "--svg=a=b.svg" keeps "a=b.svg" as its value. An argument
    // without the leading "--" stays whole: "-h=1" ends as an unknown option.
    if (const std::size_t equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    // Taking the next argument moves the loop's own index, so the walk does not read it again as
    // an option. It is taken whatever it looks like: "--world --quiet" asks for a world named
    // "--quiet".
    const auto take_value = [&]() -> std::optional<std::string> {
      if (value.has_value()) return value;
      if (i + 1 < arguments.size()) return arguments[++i];
      return std::nullopt;
    };
    const bool takes_value = name == "--world" || name == "--plugin" || name == "--ini" ||
                             name == "--seconds" || name == "--map-every" || name == "--svg";
    if (!takes_value) {
      if (value.has_value()) return failure(name + " takes no value");
      if (name == "--quiet") {
        options.quiet = true;
      } else if (name == "--no-ini") {
        options.no_ini = true;
      } else if (name == "--list-worlds") {
        options.list_worlds = true;
      } else if (name == "--help" || name == "-h") {
        options.help = true;
      } else {
        return failure("unknown option '" + name + "'");
      }
      continue;
    }
    const std::optional<std::string> text = take_value();
    // Catches both a missing last argument and an empty one, as in "--ini=".
    if (!text.has_value() || text->empty()) return failure(name + " needs a value");
    if (name == "--world") {
      options.world = *text;
    } else if (name == "--plugin") {
      options.plugin_path = *text;
    } else if (name == "--ini") {
      options.ini_path = *text;
    } else if (name == "--svg") {
      options.svg_path = *text;
    } else {
      // What remains is --seconds or --map-every; a new option with a value needs its own branch
      // above, or its text is read as a number here.
      const std::optional<double> seconds = parse_seconds(*text);
      if (name == "--seconds") {
        if (!seconds.has_value() || *seconds <= 0 || *seconds > longest_run_seconds) {
          return failure("--seconds needs a number of seconds above 0 and up to 86400");
        }
        options.seconds = *seconds;
      } else {
        if (!seconds.has_value() || *seconds < 0) {
          return failure("--map-every needs a number of seconds, 0 or more");
        }
        options.map_every = *seconds;
      }
    }
  }
  // Checked after the walk, so the order of the two options does not matter.
  if (options.no_ini && options.ini_path.has_value()) {
    return failure("--ini and --no-ini exclude each other");
  }
  return options;
}

std::string usage_text() {
  return R"(usage: ravelhatch-sim [options]

Runs the ravelhatch plug-in in a stand-in QUOR host against a living stand-in
game world, shows its log as it runs, then a map of the level, a table of the
doors and a table of how long each waited in range for the plug-in. The exit
status is 0 when every door is as the world expects at the end and none waited
longer than allowed, 1 when not, 2 when the run could not start, and 130 when
it was cut short (Ctrl+C, or nobody reads its output any more). A run shorter
than its world's story does not judge the end of a door whose turn had not
come. Into a pipe or a file the output is laid out for 80 columns; COLUMNS, set
to a number, gives another width.

  --world NAME     the world to run (default: default); --list-worlds names
                   them
  --list-worlds    lists the built-in worlds and exits
  --plugin PATH    the plug-in library to load (default: the one beside this)
  --ini PATH       runs the plug-in with this ravelhatch.ini (default: the
                   example INI)
  --no-ini         runs the plug-in without any ravelhatch.ini
  --seconds N      the run's length in seconds (default: the world's own)
  --map-every N    prints the map every N seconds too
  --svg FILE       writes a picture of the run: each door's open ratio over
                   time
  --quiet          prints only the summary: the tables, the cost and the result
  --help           shows this text
)";
}

}  // namespace ravelhatch::sim
