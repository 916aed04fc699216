// x11_fatal.cpp -- the one way out when the display fails: status 1, one line, no exit() handlers.
//
// freeglut and Xlib end the process through exit() when the display is missing or lost. That runs
// every library's exit handlers (OpenAL's among them) under the game's running threads, which then
// crash or hang. Here those exits are taken over and the process ends with _exit instead.
#include "platform/host_x11/x11_fatal.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "platform/files.h"
#include "platform/host_x11/x11_stderr.h"

namespace dovrin {

namespace {

constexpr const char* kConnectionLost = "the connection to the X display was lost";

std::atomic<bool> g_ending{false};
std::atomic<int> g_guarded_connection{-1};  // while the window is made

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction g_previous[std::size(kFaultSignals)];

// Async-signal-safe: the server closed the connection (or reset it).
bool connection_lost(int fd) {
  if (fd < 0) return false;
  char byte = 0;
  const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// Several connections (window, keys, a report box) can notice the loss at once: one line, one end.
int on_connection_lost(Display*) { end_for_display_failure(kConnectionLost); }

int on_x_error(Display*, XErrorEvent*) { return 0; }

void on_glut_error(const char* format, va_list args) {
  char why[200];
  std::vsnprintf(why, sizeof why, format, args);
  end_for_display_failure(why);
}

void on_glut_warning(const char* format, va_list args) {
  char why[200];
  std::vsnprintf(why, sizeof why, format, args);
  write_stderr_line(why);
}

void on_fault(int signal, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if (connection_lost(g_guarded_connection.load())) end_for_display_failure(kConnectionLost);

  for (size_t i = 0; i < std::size(kFaultSignals); ++i)
    if (kFaultSignals[i] == signal) sigaction(signal, &g_previous[i], nullptr);
  // A fault happens again as the handler returns, now to the earlier handler (a sanitizer's, or
  // the core dump); a signal that was sent is sent again.
  if (info->si_code <= 0) raise(signal);
  errno = saved_errno;
}

}  // namespace

void end_for_display_failure(const char* why) {
  if (g_ending.exchange(true)) {
    for (;;) ::pause();  // another thread is ending the process
  }
  remove_unfinished_rewrite();  // the table file keeps its previous content, whole
  // A display lost while the window is made shows as whatever failed next (no GLX, say).
  write_stderr_line(connection_lost(g_guarded_connection.load()) ? kConnectionLost : why);
  ::_exit(1);
}

void install_display_failure_handlers() {
  XSetIOErrorHandler(on_connection_lost);
  ignore_x_errors();
  glutInitErrorFunc(on_glut_error);
  glutInitWarningFunc(on_glut_warning);
}

void ignore_x_errors() { XSetErrorHandler(on_x_error); }

void guard_window_making(int connection) {
  g_guarded_connection.store(connection);
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kFaultSignals); ++i) sigaction(kFaultSignals[i], &action, &g_previous[i]);
}

void end_window_making_guard() {
  for (size_t i = 0; i < std::size(kFaultSignals); ++i) sigaction(kFaultSignals[i], &g_previous[i], nullptr);
  g_guarded_connection.store(-1);
}

}  // namespace dovrin
