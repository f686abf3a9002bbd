#pragma once

// The plug-in's process-wide state, besides `host_api` (host_record.hpp).

#include <atomic>

#include "plugin/state_cell.hpp"
#include "plugin/tick_registration.hpp"
#include "tick/plugin_state.hpp"

namespace ravelhatch::plugin {

// Set by shutdown, by a contained tick fault and by the slow-scan limit; cleared by init.
// While it is set, every tick returns at once.
extern std::atomic<bool> disabled;

extern StateCell<tick::PluginState> state_cell;

extern TickRegistration tick_registration;

}  // namespace ravelhatch::plugin
