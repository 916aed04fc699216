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
#include <sys/stat.h>
#include <time.h>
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
std::atomic<bool> g_making_window{false};

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction g_previous[std::size(kFaultSignals)];

constexpr int kHighestFd = 1023;

// Async-signal-safe: a connected stream socket of the process (each one an X connection) that the
// server has closed or reset.
bool a_connection_closed() {
  for (int fd = 3; fd <= kHighestFd; ++fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) continue;
    char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
  }
  return false;
}

// Async-signal-safe. A killed server's connections close one after another, so the one that failed
// may be closed a moment before the others: they are given a tenth of a second.
bool display_lost_while_making_window() {
  if (!g_making_window.load()) return false;
  for (int i = 0; i < 10; ++i) {
    if (a_connection_closed()) return true;
    const timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
  return false;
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
  if (display_lost_while_making_window()) end_for_display_failure(kConnectionLost);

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
  write_stderr_line(why != kConnectionLost && display_lost_while_making_window() ? kConnectionLost : why);
  ::_exit(1);
}

void install_display_failure_handlers() {
  XSetIOErrorHandler(on_connection_lost);
  ignore_x_errors();
  glutInitErrorFunc(on_glut_error);
  glutInitWarningFunc(on_glut_warning);
}

void ignore_x_errors() { XSetErrorHandler(on_x_error); }

void guard_window_making() {
  g_making_window.store(true);
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kFaultSignals); ++i) sigaction(kFaultSignals[i], &action, &g_previous[i]);
}

void end_window_making_guard() {
  for (size_t i = 0; i < std::size(kFaultSignals); ++i) sigaction(kFaultSignals[i], &g_previous[i], nullptr);
  g_making_window.store(false);
}

}  // namespace dovrin
