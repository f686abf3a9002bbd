#include "plugin/globals.hpp"

namespace ravelhatch::host {

std::atomic<bool> disabled{false};
StateCell<tick::PluginState> state_cell;
TickRegistration tick_registration;

}  // namespace ravelhatch::host
