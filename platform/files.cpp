// files.cpp -- file number 1: opening, reading, writing, closing; the rewrite itself is files_rewrite.cpp's.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files_io.h"
#include "platform/files_rewrite.h"
#include "platform/platform.h"

namespace dovrin {

namespace {

constexpr int kBadFileMode = 54;     // the game never reads a file it writes, nor the other way round
constexpr int kFileAlreadyOpen = 55;  // the game never opens a second file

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
  // Non-blocking for good: a pipe without a writer cannot hold the open, and a pipe or device with
  // nothing to give makes its reads wait in slices that give way when the program ends.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return raise(open_error_for(errno, path));
  const Steps& steps = p_.steps();
  auto in = std::make_unique<ByteStream>([fd, &steps](unsigned char* buffer, size_t size) -> long {
    return read_waiting(fd, buffer, size, steps);
  });
  // The open reads the first byte, to see whether the file ends at once with a byte 26.
  in->peek();
  if (in->failure()) {
    ::close(fd);
    return raise(75);
  }
  open_ = OpenFile{FileMode::Input, fd, std::move(in), nullptr};
}

void Files::open_output(const std::string& path) {
  std::unique_ptr<Rewrite> out;
  if (const int error = Rewrite::open(path, p_.steps(), out)) return raise(error);
  open_ = OpenFile{FileMode::Output, -1, nullptr, std::move(out)};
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
  if (const int error = f->out->write(bytes)) raise(error);
}

void Files::close(int number) {
  if (number != 1 || !open_) return;
  OpenFile f = std::move(*open_);
  open_.reset();
  if (f.mode == FileMode::Input) {
    ::close(f.fd);
    return;
  }
  if (const int error = f.out->finish()) raise(error);
}

void Files::close_all() {
  if (!open_) return;
  if (open_->mode == FileMode::Input) ::close(open_->fd);
  else open_->out->abandon();
  open_.reset();
}

}  // namespace dovrin
