#pragma once

// The messages that the plug-in's sources can log, read from the source text itself: the string
// literals of every call of log_info, log_warn, log_error, stay_inactive and cat, so that a line
// added anywhere is found without a list to keep up to date.

#include <string>
#include <string_view>
#include <vector>

namespace ravelhatch::docs {

struct SourceMessage {
  std::string file;
  int line = 0;
  // The call's own string literals in order (adjacent literals joined); the values between them
  // are left out.
  std::vector<std::string> pieces;
};

// The messages of one source text; calls without a string literal of their own are none.
[[nodiscard]] std::vector<SourceMessage> messages_in(std::string_view source,
                                                     const std::string& file);

// The messages of every .cpp file under `folder`, less the files named in `skipped` (paths
// relative to `folder`, with '/').
[[nodiscard]] std::vector<SourceMessage> messages_under(const std::string& folder,
                                                        const std::vector<std::string>& skipped);

// Whether `text` holds every piece of `message` (without its outer spaces), in order.
[[nodiscard]] bool covers(std::string_view text, const SourceMessage& message);

}  // namespace ravelhatch::docs
