// ravelhatch-check: tells a player before launching whether the game build is supported and
// what ravelhatch.ini really sets, and a maintainer where the game's functions went.

#include <exception>
#include <iostream>

#include "check_command.hpp"
#include "standin/host_os.hpp"

int main(int argc, char** argv) {
  try {
    return ravelhatch::check::run_check(ravelhatch::standin::program_arguments(argc, argv),
                                        std::cout);
  } catch (const std::exception& error) {
    std::cout << "ravelhatch-check: " << error.what() << "\n";
  } catch (...) {
    std::cout << "ravelhatch-check: unexpected failure\n";
  }
  return ravelhatch::check::status_unreadable;
}
