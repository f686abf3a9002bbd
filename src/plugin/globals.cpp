/*
 * Defines the globals that init, ticks and shutdown share.
 */
#include "plugin/globals.hpp"

namespace ravelhatch::plugin {

std::atomic<bool> stopped{false};
StateCell<tick::PluginState> state_cell;
TickRegistration tick_registration;

}  // namespace ravelhatch::plugin
