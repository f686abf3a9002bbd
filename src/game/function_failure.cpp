#include "game/function_failure.hpp"

#include "host/log_format.hpp"

namespace ravelhatch::game {

host::Line failure_line(const FunctionFailure& failure) {
  using host::MessageId;
  const GameFunctionRow& row = *failure.row;
  const std::string rva = host::hex(row.rva);
  switch (failure.kind) {
    case FunctionFailure::Kind::not_readable:
      return host::line<MessageId::function_not_readable>(row.name, rva);
    case FunctionFailure::Kind::not_matching:
      return host::line<MessageId::function_not_matching>(row.name, rva);
    case FunctionFailure::Kind::not_executable:
      break;
  }
  return host::line<MessageId::function_not_executable>(row.name, rva);
}

std::string describe(const FunctionFailure& failure) {
  return std::string(host::reason_of(failure_line(failure)));
}

}  // namespace ravelhatch::game
