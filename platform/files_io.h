// files_io.h -- the system reads and writes of file number 1: retried, and waiting in slices on a pipe or device.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace dovrin {

class Steps;

// How long a pipe or device is waited for before the end of the program is looked at again.
inline constexpr int kWaitSliceMs = 9;

// Up to `size` bytes; a pipe or device with nothing yet waits for some. The count (0 at the end of the
// file) or -errno; -EINTR once the program began ending, whether it waited or not.
long read_waiting(int fd, unsigned char* buffer, size_t size, const Steps& steps);
// Every byte in order, waiting as above while a pipe is full. 0 or the errno of the failure; a reader
// that went away gives EPIPE, as the process ignores SIGPIPE (ignore_write_signals).
int write_waiting(int fd, std::string_view bytes, const Steps& steps);
// Every byte of a regular file, at the file position or at `offset`. 0 or the errno of the failure.
int write_all(int fd, std::string_view bytes);
int write_all_at(int fd, std::string_view bytes, off_t offset);

}  // namespace dovrin
