/*
 * Supplies the system clock and a tick hook that does nothing.
 */
#include "plugin/runtime.hpp"

namespace ravelhatch::plugin {

const Runtime& runtime() {
  static const Runtime shipped{platform::system_clock(), [] {}};
  return shipped;
}

}  // namespace ravelhatch::plugin
