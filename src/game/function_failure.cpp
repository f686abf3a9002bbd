/*
 * Turns a verification failure into its log line, and takes the shorter description from that same
 * line, so the two wordings cannot drift apart.
 */
#include "game/function_failure.hpp"

#include "host/log_format.hpp"

namespace ravelhatch::game {

host::Line failure_line(const FunctionFailure& failure) {
  using host::MessageId;
  const std::string_view name = name_of(failure.function);
  const std::string rva = host::hex(failure.rva);
  switch (failure.kind) {
    case FunctionFailure::Kind::not_readable:
      return host::line<MessageId::function_not_readable>(name, rva);
    case FunctionFailure::Kind::not_matching:
      return host::line<MessageId::function_not_matching>(name, rva);
    // Leaves for the return below, so a kind outside the enumerators still yields a line.
    case FunctionFailure::Kind::not_executable:
      break;
  }
  return host::line<MessageId::function_not_executable>(name, rva);
}

std::string describe(const FunctionFailure& failure) {
  return std::string(host::reason_of(failure_line(failure)));
}

}  // namespace ravelhatch::game
