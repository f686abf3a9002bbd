/*
 * Supplies the system clock, an empty tick hook and the polling pause.
 */
#include "plugin/runtime.hpp"
#include "plugin/state_lock.hpp"

namespace ravelhatch::plugin {

const Runtime& runtime() {
  // Built on first call, so static initialization order does not matter.
  static const Runtime shipped{platform::system_clock(), [] {}, &pause_between_looks};
  return shipped;
}

}  // namespace ravelhatch::plugin
