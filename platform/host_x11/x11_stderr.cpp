// x11_stderr.cpp -- one line on stderr in one write, never held by a full or abandoned pipe.
#include "platform/host_x11/x11_stderr.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dovrin {

namespace {

// A pipe or a terminal may take nothing now, and the line must not hold the end of the process:
// it is written through a non-blocking description of its own, so that the description shared
// with the shell keeps its flags. A regular file takes a plain write at its own offset.
void write_without_waiting(const char* bytes, size_t length) {
  struct stat st {};
  if (::fstat(STDERR_FILENO, &st) != 0) return;
  if (S_ISREG(st.st_mode)) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, bytes, length);
    return;
  }
  if (S_ISSOCK(st.st_mode)) {  // a socket cannot be opened anew
    [[maybe_unused]] const ssize_t sent = ::send(STDERR_FILENO, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL);
    return;
  }
  // A pipe whose reader has gone refuses the open: the line is lost, as it would be anyway.
  const int fd = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  // Shorter than PIPE_BUF: written whole, or not at all.
  [[maybe_unused]] const ssize_t written = ::write(fd, bytes, length);
  ::close(fd);
}

}  // namespace

void write_stderr_line(std::string_view text) noexcept {
  constexpr std::string_view kPrefix = "dovrin: ";
  char line[512];
  size_t n = 0;
  for (const char c : kPrefix) line[n++] = c;
  for (const char c : text) {
    if (n == sizeof line - 1) break;  // a reason cut short still ends its line
    line[n++] = c;
  }
  line[n++] = '\n';
  write_without_waiting(line, n);
}

std::string box_as_line(std::string_view title, std::string_view text) {
  std::string line(title);
  line += ", ";
  for (const char c : text) {
    if (c == '\n') line += ", ";
    else line += c;
  }
  return line;
}

}  // namespace dovrin
