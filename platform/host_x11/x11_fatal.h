// x11_fatal.h -- ends the program cleanly when the display fails under it (freeglut, Xlib, Mesa).
#pragma once

namespace dovrin {

// main, before any thread starts: from here on a failing display, in any thread and any
// connection, ends the process with status 1 and one line on stderr, running no exit() handlers;
// an X error (a window that vanished under a request) is ignored.
void install_display_failure_handlers();
// The X error handler alone again, in case a library put its own in place.
void ignore_x_errors();

// Any thread: the same end, with `why` as the line's reason.
[[noreturn]] void end_for_display_failure(const char* why);

// Initial thread, around the making of the window. Mesa's GLX reads the replies of a connection
// that broke without checking them, and faults: a fault meanwhile, while one of the program's
// connections to the server is closed, ends as a lost display; any other goes on as it was.
void guard_window_making();
void end_window_making_guard();

}  // namespace dovrin
