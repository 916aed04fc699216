// x11_fatal.cpp -- the one way out when the display fails: status 1, one line, no exit() handlers.
//
// freeglut and Xlib end the process through exit() when the display is missing or lost. That runs
// every library's exit handlers (OpenAL's among them) under the game's running threads, which then
// crash or hang. Here those exits are taken over and the process ends with _exit instead.
#include "platform/host_x11/x11_fatal.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/files.h"

namespace dovrin {

namespace {

std::atomic<bool> g_ending{false};

// One write, so that the line cannot be torn by another thread's output.
void write_line(const char* why) {
  char line[256];
  const int n = std::snprintf(line, sizeof line, "dovrin: %s\n", why);
  if (n <= 0) return;
  const size_t length = std::min(static_cast<size_t>(n), sizeof line - 1);
  line[length - 1] = '\n';  // also at the end of a reason cut short
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, length);
}

// Several connections (window, keys, a report box) can notice the loss at once: one line, one end.
int on_connection_lost(Display*) { end_for_display_failure("the connection to the X display was lost"); }

void on_glut_error(const char* format, va_list args) {
  char why[200];
  std::vsnprintf(why, sizeof why, format, args);
  end_for_display_failure(why);
}

void on_glut_warning(const char* format, va_list args) {
  char why[200];
  std::vsnprintf(why, sizeof why, format, args);
  write_line(why);
}

}  // namespace

void end_for_display_failure(const char* why) {
  if (g_ending.exchange(true)) {
    for (;;) ::pause();  // another thread is ending the process
  }
  remove_unfinished_rewrite();  // the table file keeps its previous content, whole
  write_line(why);
  ::_exit(1);
}

void install_display_failure_handlers() {
  XSetIOErrorHandler(on_connection_lost);
  glutInitErrorFunc(on_glut_error);
  glutInitWarningFunc(on_glut_warning);
}

}  // namespace dovrin
