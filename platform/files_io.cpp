// files_io.cpp -- reads and writes that retry, and waits on pipes and devices that give way to the end.
#include "platform/files_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/steps.h"

namespace dovrin {

namespace {

// True once `fd` is ready for `events` (or in a state its read or write will tell); false when the
// program began ending first. A wait never outlasts a slice without looking at the end.
bool wait_ready(int fd, short events, const Steps& steps) {
  for (;;) {
    if (steps.ending()) return false;
    pollfd pfd{fd, events, 0};
    const int n = ::poll(&pfd, 1, kWaitSliceMs);
    if (n > 0 || (n < 0 && errno != EINTR)) return true;
  }
}

}  // namespace

long read_waiting(int fd, unsigned char* buffer, size_t size, const Steps& steps) {
  for (;;) {
    // Every block, not only a wait: a file that never ends (a device that always has bytes) keeps a
    // field's read going for as long as it likes.
    if (steps.ending()) return -EINTR;
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return -errno;
    if (!wait_ready(fd, POLLIN, steps)) return -EINTR;
  }
}

int write_waiting(int fd, std::string_view bytes, const Steps& steps) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      if (!wait_ready(fd, POLLOUT, steps)) return EINTR;
      continue;
    }
    return errno;
  }
  return 0;
}

int write_all(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // no progress: as good as a failure
    done += static_cast<size_t>(n);
  }
  return 0;
}

int write_all_at(int fd, std::string_view bytes, off_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace dovrin
