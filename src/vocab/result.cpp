/*
 * Words a wrong access by what the Result held, not by what was asked.
 */
#include "vocab/result.hpp"

namespace ravelhatch::vocab {

const char* BadResultAccess::what() const noexcept {
  return holds_value_ ? "a result that holds a value was asked for its error"
                      : "a result that holds an error was asked for its value";
}

}  // namespace ravelhatch::vocab
