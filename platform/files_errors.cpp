// files_errors.cpp -- the one table from the system's errno to the game's file error numbers.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/files.h"
#include "platform/files_paths.h"

namespace dovrin {

namespace {

struct ErrnoRow {
  int err;
  int on_open;
  int on_read_write;
};

// Anything not listed: 53 for an open, 75 for a read or a write.
constexpr ErrnoRow kErrnoTable[] = {
    {ENOENT, 53, 75},  // 76 instead when a folder of the path is missing (checked by the open)
    {ENOTDIR, 76, 75},
    {EACCES, 70, 70},
    {EPERM, 70, 70},
    {EROFS, 70, 70},
    {EISDIR, 70, 75},  // reading a folder is a failing read
    {ETXTBSY, 70, 70},
    {EAGAIN, 70, 70},  // a region locked by another program
    {ENXIO, 68, 75},
    {ENODEV, 68, 75},
#ifdef ENOMEDIUM
    {ENOMEDIUM, 68, 75},
#endif
    {EIO, 53, 75},
    {ENOSPC, 53, 75},
    {EFBIG, 53, 75},
};

constexpr int kOtherOpen = 53;
constexpr int kOtherReadWrite = 75;

}  // namespace

int file_error_for_errno(int err, FileCall call) {
  for (const ErrnoRow& row : kErrnoTable)
    if (row.err == err) return call == FileCall::Open ? row.on_open : row.on_read_write;
  return call == FileCall::Open ? kOtherOpen : kOtherReadWrite;
}

int open_error_for(int err, const std::string& path) {
  if (err == ENOENT) {
    struct stat st {};
    if (::stat(folder_of(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 76;
  }
  return file_error_for_errno(err, FileCall::Open);
}

}  // namespace dovrin
