#include "game/function_failure.hpp"

#include "host/log.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::game {

std::string describe(const FunctionFailure& failure) {
  return with_message_of(failure.kind, [&](auto message) {
    return host::reason_text<decltype(message)::value>(name_of(failure.function),
                                                       host::hex(failure.rva));
  });
}

void log_stays_inactive(const FunctionFailure& failure) {
  with_message_of(failure.kind, [&](auto message) {
    host::log<decltype(message)::value>(name_of(failure.function), host::hex(failure.rva));
  });
}

}  // namespace ravelhatch::game
