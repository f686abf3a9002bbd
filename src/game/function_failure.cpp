#include "game/function_failure.hpp"

#include "host/log.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::game {

std::string describe(const FunctionFailure& failure) {
  const GameFunctionRow& row = *failure.row;
  return with_message_of(failure.kind, [&](auto message) {
    return host::reason_text<decltype(message)::value>(row.name, host::hex(row.rva));
  });
}

void log_stays_inactive(const FunctionFailure& failure) {
  const GameFunctionRow& row = *failure.row;
  with_message_of(failure.kind, [&](auto message) {
    host::log<decltype(message)::value>(row.name, host::hex(row.rva));
  });
}

}  // namespace ravelhatch::game
