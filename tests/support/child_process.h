// child_process.h -- runs a check in a forked child, optionally without root's power over permissions.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace dovrin::testing {

// Runs `check` in a child process (as the user "nobody" when ordinary_user is set and the tests run
// as root, who ignores file permissions); returns the child's complaints, empty when all was well.
inline std::string in_child(const std::function<std::string()>& check, bool ordinary_user) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string out;
    if (ordinary_user && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      out = "could not leave root";
    else
      out = check();
    if (!out.empty() && ::write(fds[1], out.data(), out.size()) < 0) _exit(2);
    _exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (child ended badly)";
  return out;
}

}  // namespace dovrin::testing
