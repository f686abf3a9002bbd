#pragma once

// Long lines of text broken at spaces to fit a terminal, so that a log line, a problem of the
// simulator's verdict or a sentence of the checker reads as one block at 80 columns instead of
// running into the next line's margin.

#include <cstddef>
#include <string>
#include <string_view>

namespace ravelhatch::text {

// Each line of `text` that is longer than `columns` - 1 (the last column stays free: a line
// that fills a console's width makes it start a line of its own) is broken at spaces, a word
// longer than a line at the limit. The lines it is broken into start `hang` spaces in, or at the
// margin when that leaves too little room.
[[nodiscard]] std::string wrapped(std::string_view text, std::size_t columns, std::size_t hang);

// Text whose broken lines start two columns in from where their line's text starts: under the
// first word of a list item ("  - door a ...").
[[nodiscard]] std::string wrapped_prose(std::string_view text, std::size_t columns);

}  // namespace ravelhatch::text
