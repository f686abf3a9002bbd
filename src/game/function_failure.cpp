#include "game/function_failure.hpp"

#include "host/log_format.hpp"

namespace ravelhatch::game {

std::string describe(const FunctionFailure& failure) {
  const GameFunctionRow& row = *failure.row;
  switch (failure.kind) {
    case FunctionFailure::Kind::not_readable:
      return host::cat(row.name, " at rva ", host::hex(row.rva), " is not readable");
    case FunctionFailure::Kind::not_matching:
      return host::cat(row.name, " at rva ", host::hex(row.rva),
                       " does not match the expected bytes");
    case FunctionFailure::Kind::not_executable:
      return host::cat(row.name, " at rva ", host::hex(row.rva), " is not executable");
  }
  return {};
}

}  // namespace ravelhatch::game
