#pragma once

// The plug-in's only way to say something: one line per call, sent through the host's log
// service as "[ravelhatch] " followed by the message. Safe from any thread at any time; a line
// that no host can take is dropped without a report.

#include <string_view>

namespace ravelhatch::host {

void log_info(std::string_view message);
void log_warn(std::string_view message);
void log_error(std::string_view message);

}  // namespace ravelhatch::host
