#pragma once

// Long lines of text broken at spaces to fit a terminal, so that a log line or a problem of the
// verdict reads as one block at 80 columns instead of running into the next line's margin. Only
// for a terminal: a pipe or a file gets every line whole, for grep and for the tests.

#include <cstddef>
#include <string>
#include <string_view>

namespace ravelhatch::sim {

// Each line of `text` that is longer than `columns` - 1 (the last column stays free: a line
// that fills a console's width makes it start a line of its own) is broken at spaces, a word
// longer than a line at the limit. The lines it is broken into start `hang` spaces in, or at the
// margin when that leaves too little room.
[[nodiscard]] std::string wrapped(std::string_view text, std::size_t columns, std::size_t hang);

// Text whose broken lines start two columns in from where their line's text starts: under the
// first word of a list item ("  - door a ...").
[[nodiscard]] std::string wrapped_prose(std::string_view text, std::size_t columns);

}  // namespace ravelhatch::sim
