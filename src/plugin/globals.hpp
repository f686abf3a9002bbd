#pragma once

// The plug-in's process-wide state, besides `host_api` (host_record.hpp).

#include <atomic>

#include "plugin/state_cell.hpp"
#include "plugin/tick_registration.hpp"
#include "tick/plugin_state.hpp"

namespace ravelhatch::plugin {

// Set by shutdown, and by an init that cannot tell whether the host runs its tick; cleared by
// init once it has installed a new state. A tick tests it with the StateCell's lock held and
// returns at once while it is set. What a state itself decides to end (the slow-scan limit) it
// keeps in the state; a contained fault marks the lock.
extern std::atomic<bool> stopped;

extern StateCell<tick::PluginState> state_cell;

extern TickRegistration tick_registration;

}  // namespace ravelhatch::plugin
