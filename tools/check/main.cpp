// ravelhatch-check: tells a player before launching whether the game build is supported and
// what ravelhatch.ini really sets, and a maintainer where the game's functions went.

#include <exception>
#include <sstream>

#include "check_command.hpp"
#include "standin/host_os.hpp"
#include "text/output_width.hpp"

int main(int argc, char** argv) {
  namespace check = ravelhatch::check;
  namespace standin = ravelhatch::standin;
  std::ostringstream out;
  int status = check::status_unreadable;
  try {
    status = check::run_check(standin::program_arguments(argc, argv), out,
                              ravelhatch::game::known_builds, ravelhatch::text::output_columns());
  } catch (const std::exception& error) {
    out << "ravelhatch-check: " << error.what() << "\n";
  } catch (...) {
    out << "ravelhatch-check: unexpected failure\n";
  }
  (void)standin::write_standard_output(out.str());
  return status;
}
