#pragma once

// Which message of the plug-in's table a line of its log is: the line as the host received it,
// "[ravelhatch] " and the message's text, each placeholder standing for any text.

#include <string_view>

#include "host/messages.hpp"

namespace ravelhatch::sim {

[[nodiscard]] bool is_line_of(const host::Message& message, std::string_view line);

}  // namespace ravelhatch::sim
