// x11_fatal.h -- ends the program cleanly when the display fails under it (freeglut, Xlib).
#pragma once

namespace dovrin {

// Initial thread, before freeglut starts: from here on a failing display, in any thread and any
// connection, ends the process with status 1 and one line on stderr, running no exit() handlers.
void install_display_failure_handlers();

// Any thread: the same end, with `why` as the line's reason.
[[noreturn]] void end_for_display_failure(const char* why);

}  // namespace dovrin
