// x11_stderr.h -- the program's own lines on stderr, written without ever waiting for a reader.
#pragma once

#include <string>
#include <string_view>

namespace dovrin {

// Any thread, a signal handler too: "dovrin: ", `text` and a line end, in one write. A stderr that
// cannot take it at once (a full pipe nobody reads, a reader gone) loses the line, never the caller.
void write_stderr_line(std::string_view text) noexcept;

// A box's title and lines as one line, for a box that cannot be shown:
// "Unhandled Error #75, Line: 217 (in main module), Path/File access error, Continue?".
std::string box_as_line(std::string_view title, std::string_view text);

}  // namespace dovrin
