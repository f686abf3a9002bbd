#pragma once

#include <utility>

#include "config/settings.hpp"
#include "platform/platform.hpp"

namespace ravelhatch::tick {

// Everything the plug-in changes between ticks. Init builds a fresh one; the StateCell owns it,
// and only the thread that holds the StateCell's lock touches it.
struct PluginState {
  PluginState(config::Settings loaded, platform::Instant created_at)
      : settings(std::move(loaded)), last_wait_message_at(created_at) {}

  // The configuration in force for this state; read-only once init has built it.
  const config::Settings settings;
  // When the last "waiting for the world" line was logged; the moment of init to begin with.
  platform::Instant last_wait_message_at;
};

}  // namespace ravelhatch::tick
