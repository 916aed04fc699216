// files.cpp -- file number 1: opening, reading, writing, and the rewrite that never leaves a file cut short.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace dovrin {

namespace {

constexpr int kBadFileMode = 54;     // the game never reads a file it writes, nor the other way round
constexpr int kFileAlreadyOpen = 55;  // the game never opens a second file

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An open that failed with `err`: ENOENT means "path not found" when the file's folder is missing.
int open_error(int err, const std::string& path) {
  if (err == ENOENT && !is_folder(folder_of(path))) return 76;
  return file_error_for_errno(err, FileCall::Open);
}

// Writes every byte or gives the errno of the failure (EIO for a write that makes no progress).
int write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

Files::Files(Platform& platform) : p_(platform) {}

Files::~Files() { close_all(); }

void Files::raise(int error) { p_.steps().raise_runtime_error(error); }

bool Files::exists(std::string_view name) {
  struct stat st {};
  return ::stat(std::string(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

Files::OpenFile* Files::file_for(int number, FileMode mode) {
  if (number != 1 || !open_) {
    raise(52);
    return nullptr;
  }
  if (open_->mode != mode) {
    raise(kBadFileMode);
    return nullptr;
  }
  return &*open_;
}

void Files::open(std::string_view name, FileMode mode, int number) {
  if (number != 1) return raise(52);
  if (open_) return raise(kFileAlreadyOpen);
  const std::string path(name);
  if (mode == FileMode::Input) open_input(path);
  else open_output(path);
}

void Files::open_input(const std::string& path) {
  // Non-blocking only for the open itself, so that a pipe without a writer cannot hold the game.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return raise(open_error(errno, path));
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto in = std::make_unique<ByteStream>([fd](unsigned char* buffer, size_t size) -> long {
    for (;;) {
      const ssize_t n = ::read(fd, buffer, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -errno;
    }
  });
  // The open reads the first byte, to see whether the file ends at once with a byte 26.
  in->peek();
  if (in->failure()) {
    ::close(fd);
    return raise(75);
  }
  open_ = OpenFile{FileMode::Input, fd, std::move(in), {}, {}, false};
}

void Files::open_output(const std::string& path) {
  std::string real = path;
  mode_t mode = 0666;  // a new file gets the usual permissions less the umask
  bool keep_mode = false;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return raise(70);
    // The real file must be writable, or the open fails now, as a plain rewrite would.
    const int check = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (check < 0) return raise(open_error(errno, path));
    ::close(check);
    // Replace what a link points at, not the link.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      real = resolved;
      std::free(resolved);
    }
    mode = st.st_mode & 07777;
    keep_mode = true;
  } else if (errno != ENOENT) {
    return raise(open_error(errno, path));
  }
  // The new content goes to a file of its own beside the real one, renamed over it at the close.
  const size_t slash = real.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : real.substr(0, slash + 1);
  const std::string base = real.substr(folder.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp =
        folder + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(temp_counter_++) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return raise(open_error(errno, real));
    if (keep_mode) ::fchmod(fd, mode);  // the old file's permissions, umask or not; harmless when it fails
    open_ = OpenFile{FileMode::Output, fd, nullptr, real, temp, false};
    return;
  }
  raise(53);
}

void Files::input_string(int number, std::string& variable) {
  OpenFile* f = file_for(number, FileMode::Input);
  if (!f) return;
  if (const int error = read_string_field(*f->in, variable)) raise(error);
}

float Files::input_number(int number) {
  OpenFile* f = file_for(number, FileMode::Input);
  if (!f) return 0;
  int error = 0;
  const float value = read_number_field(*f->in, error);
  if (error) raise(error);
  return value;
}

void Files::print(int number, std::string_view text, bool blank_after, bool line_end) {
  OpenFile* f = file_for(number, FileMode::Output);
  if (!f) return;
  std::string bytes(text);
  if (blank_after) bytes += ' ';
  if (line_end) bytes += "\r\n";
  if (const int err = write_all(f->fd, bytes)) {
    // The rewrite can no longer be complete: the previous file stays as it is. Later writes still
    // try, and report their own errors, as the game expects.
    discard_rewrite();
    raise(file_error_for_errno(err, FileCall::ReadWrite));
  }
}

void Files::discard_rewrite() {
  if (open_->failed) return;
  open_->failed = true;
  ::unlink(open_->temp_path.c_str());
}

void Files::close(int number) {
  if (number != 1 || !open_) return;
  OpenFile f = std::move(*open_);
  open_.reset();
  if (f.mode == FileMode::Input || f.failed) {
    ::close(f.fd);
    return;
  }
  // Only a rewrite that reached the disk whole replaces the file.
  bool ok = ::fsync(f.fd) == 0;
  ok = ::close(f.fd) == 0 && ok;
  ok = ok && ::rename(f.temp_path.c_str(), f.real_path.c_str()) == 0;
  if (!ok) {
    ::unlink(f.temp_path.c_str());
    return raise(75);
  }
  const int dir = ::open(folder_of(f.real_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void Files::close_all() {
  if (!open_) return;
  if (open_->mode == FileMode::Output) discard_rewrite();
  ::close(open_->fd);
  open_.reset();
}

}  // namespace dovrin
