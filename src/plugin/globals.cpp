#include "plugin/globals.hpp"

#include "plugin/runtime.hpp"

namespace ravelhatch::plugin {

std::atomic<bool> stopped{false};
// The runtime's pause between the looks at the lock, so that the tests can see a thread waiting.
StateCell<tick::PluginState> state_cell([](int looks) { runtime().pause_between_looks(looks); });
TickRegistration tick_registration;

}  // namespace ravelhatch::plugin
