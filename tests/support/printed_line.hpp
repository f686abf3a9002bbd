#pragma once

// How a test shows a line of the log that it compares (host/line.hpp): its message's place in
// the table and its text.

#include <ostream>

#include "host/line.hpp"

namespace ravelhatch::host {

inline void PrintTo(const Line& line, std::ostream* out) {
  *out << "{message " << static_cast<int>(line.id) << ", \"" << line.text << "\"}";
}

}  // namespace ravelhatch::host
