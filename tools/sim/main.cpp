// ravelhatch-sim: the ravelhatch plug-in in a stand-in QUOR host, against a living stand-in world.

#include <exception>
#include <string>

#include "console.hpp"
#include "host/log_format.hpp"
#include "options.hpp"
#include "simulation.hpp"
#include "standin/host_os.hpp"
#include "text/output_width.hpp"
#include "text/text_table.hpp"
#include "worlds.hpp"

namespace {

int run(int argc, char** argv) {
  using namespace ravelhatch;
  // Before the first line: Ctrl+C and a closed output (piped into `head`) then end the run in
  // order, with the plug-in shut down and the temporary folder removed.
  standin::catch_interrupts();
  const sim::ParsedOptions parsed = sim::parse_options(standin::program_arguments(argc, argv));
  if (!parsed.has_value()) {
    sim::Console(false).error("ravelhatch-sim: " + parsed.error() + "\n\n" + sim::usage_text());
    return 2;
  }
  const sim::Options& options = parsed.value();
  const std::size_t columns = text::output_columns();
  sim::Console console(options.quiet, sim::standard_output(), sim::standard_error(), columns);
  if (options.help) {
    console.summary(sim::usage_text());
    return 0;
  }
  if (options.list_worlds) {
    text::TextTable worlds;
    for (const sim::World& world : sim::built_in_worlds()) worlds.add({world.name, world.summary});
    console.summary(worlds.text(columns));
    return 0;
  }
  const sim::World* world = sim::find_world(options.world);
  if (world == nullptr) {
    console.error("ravelhatch-sim: no world named '" + options.world +
                  "'; --list-worlds names them\n");
    return 2;
  }
  return sim::run_simulation(*world, options, console);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    ravelhatch::sim::Console(false).error(
        ravelhatch::host::cat("ravelhatch-sim: ", error.what(), "\n"));
  } catch (...) {
    ravelhatch::sim::Console(false).error("ravelhatch-sim: unexpected failure\n");
  }
  return 2;
}
