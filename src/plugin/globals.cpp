#include "plugin/globals.hpp"

namespace ravelhatch::plugin {

std::atomic<bool> disabled{false};
StateCell<tick::PluginState> state_cell;
TickRegistration tick_registration;

}  // namespace ravelhatch::plugin
