// files_rewrite.cpp -- the rewrite of file number 1: by a renamed temporary file, in place, or as a stream.
#include "platform/files_rewrite.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/files_io.h"
#include "platform/files_paths.h"

namespace dovrin {

namespace {

// What an existing name stands for: a link is followed to the file it names.
std::string resolved(const std::string& path) {
  std::string out = path;
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    out = real;
    std::free(real);
  }
  return out;
}

// Where a missing name's file is to be made: at the end of its links when it is a dangling link.
std::string link_target(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop < 40; ++hop) {
    char to[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), to, sizeof to);
    if (n <= 0 || static_cast<size_t>(n) == sizeof to) break;  // no link (any more)
    at = to[0] == '/' ? std::string(to, static_cast<size_t>(n)) : folder_prefix(at) + std::string(to, static_cast<size_t>(n));
  }
  return at;
}

// A file's extended attributes (ACLs among them): names in order, each with its value. False when
// they cannot all be read, or changed while they were.
using Attributes = std::vector<std::pair<std::string, std::string>>;
bool attributes_of(int fd, Attributes& out) {
  out.clear();
  const ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size < 0) return errno == ENOTSUP;  // a filesystem without them: none
  std::string names(static_cast<size_t>(size), '\0');
  const ssize_t got = ::flistxattr(fd, names.data(), names.size());
  if (got != size) return false;
  for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    const char* name = names.c_str() + at;
    const ssize_t length = ::fgetxattr(fd, name, nullptr, 0);
    if (length < 0) return false;
    std::string value(static_cast<size_t>(length), '\0');
    if (::fgetxattr(fd, name, value.data(), value.size()) != length) return false;
    out.emplace_back(name, std::move(value));
  }
  std::sort(out.begin(), out.end());
  return true;
}

// Nobody but a reader could tell file `b` from file `a`: the same owner, group, mode and extended
// attributes (a new file may have taken a folder's default ACL, or lack the old file's own).
bool looks_alike(int a, int b) {
  struct stat sa {}, sb {};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return false;
  if (sa.st_uid != sb.st_uid || sa.st_gid != sb.st_gid || (sa.st_mode & 07777) != (sb.st_mode & 07777)) return false;
  Attributes xa, xb;
  return attributes_of(a, xa) && attributes_of(b, xb) && xa == xb;
}

// `fd` is the file that `path` names now.
bool is_file_at(int fd, const std::string& path) {
  struct stat at {}, open {};
  return ::stat(path.c_str(), &at) == 0 && ::fstat(fd, &open) == 0 && at.st_dev == open.st_dev && at.st_ino == open.st_ino;
}

// A file that does not exist yet: can it be made? It is made for real at the close.
int probe_new_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return open_error_for(errno, path);
  ::close(fd);
  ::unlink(path.c_str());
  return 0;
}

void sync_folder(const std::string& path) {
  const int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

bool out_of_room(int err) { return err == ENOSPC || err == EDQUOT; }

// The new content into the real file, from its start: 0 or the errno of the failure. Whatever fails,
// the file holds its old bytes or the new ones: room and the size limit are looked at before a byte
// is written; the new bytes reach the disk before the cut, so that the journal never has the shorter
// length with old bytes in it; the cut is synced last.
int put_in_place(int fd, std::string_view content) {
  const off_t size = static_cast<off_t>(content.size());
  rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && content.size() > limit.rlim_cur)
    return EFBIG;
  // Only a filesystem that cannot tell goes on without the room; any other refusal comes before a byte.
  if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS &&
      errno != EINVAL)
    return errno;
  if (const int err = write_all_at(fd, content, 0)) return err;
  if (::fdatasync(fd) != 0 || ::ftruncate(fd, size) != 0 || ::fsync(fd) != 0) return errno;
  return 0;
}

int write_error(int err) { return file_error_for_errno(err, FileCall::ReadWrite); }

}  // namespace

int Rewrite::open(const std::string& path, const Steps& steps, std::unique_ptr<Rewrite>& out) {
  std::unique_ptr<Rewrite> r(new Rewrite(steps));
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return 70;
    // The real file must be writable, or the open fails now, as a plain rewrite would. Nothing of it
    // is cut here: the old content stays until the close has the new one.
    r->fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (r->fd_ < 0) return open_error_for(errno, path);
    if (::fstat(r->fd_, &st) != 0) return file_error_for_errno(errno, FileCall::Open);
    r->target_ = resolved(path);
    if (!S_ISREG(st.st_mode)) {
      r->way_ = Way::Stream;
    } else {
      remove_stale_temp_files(r->target_);
      r->way_ = r->start_temp() ? Way::Rename : Way::InPlace;
    }
  } else if (errno == ENOENT) {
    r->target_ = link_target(path);  // a dangling link stays; its file is made
    remove_stale_temp_files(r->target_);
    if (r->start_temp()) {
      r->way_ = Way::Rename;
    } else {
      if (const int error = probe_new_file(r->target_)) return error;
      r->way_ = Way::InPlace;
    }
  } else {
    return open_error_for(errno, path);
  }
  out = std::move(r);
  return 0;
}

// The temporary file, made to look like the old file (fd_) to anybody but a reader. False when that
// cannot be had: the folder takes no new names, the disk is full, the old file is linked twice, its
// owner or group cannot be given away, or the new file's attributes differ from the old one's.
bool Rewrite::start_temp() {
  const bool old = fd_ >= 0;
  struct stat st {};
  if (old && (::fstat(fd_, &st) != 0 || st.st_nlink != 1)) return false;
  temp_fd_ = make_temp_file(target_, old ? 0600 : 0666, temp_path_);
  if (temp_fd_ < 0) return false;
  if (!old) return true;  // a new file: what any new file there gets
  // The owner first: a change of owner clears the set-id bits that the mode then puts back. The
  // attributes are compared last, as the mode changes an ACL's entries.
  if (::fchown(temp_fd_, st.st_uid, st.st_gid) == 0 && ::fchmod(temp_fd_, st.st_mode & 07777) == 0 &&
      looks_alike(fd_, temp_fd_))
    return true;
  drop_temp();
  return false;
}

// At the close: the rename still changes nothing but the content. The old file is still the one the
// name gives, with one link and as it was (a report box may have held the game for minutes since
// the open); a file that was not there is still not there.
bool Rewrite::rename_still_right() const {
  if (fd_ < 0) {
    struct stat st {};
    return ::lstat(target_.c_str(), &st) != 0 && errno == ENOENT;
  }
  struct stat st {};
  return ::fstat(fd_, &st) == 0 && st.st_nlink == 1 && is_file_at(fd_, target_) && looks_alike(fd_, temp_fd_);
}

// The temporary file is removed; its descriptor stays for the writes that still try. Only while the
// name is still this file: one that somebody else removed may have been made anew by another.
void Rewrite::remove_temp() {
  if (temp_path_.empty()) return;
  if (temp_fd_ < 0 || is_file_at(temp_fd_, temp_path_)) ::unlink(temp_path_.c_str());
  withdraw_temp_file();
  temp_path_.clear();
}

void Rewrite::drop_temp() {
  remove_temp();
  if (temp_fd_ >= 0) ::close(temp_fd_);
  temp_fd_ = -1;
}

int Rewrite::write(std::string_view bytes) {
  switch (way_) {
    case Way::Stream:
      if (const int err = write_waiting(fd_, bytes, steps_)) return write_error(err);
      return 0;
    case Way::InPlace:
      content_ += bytes;
      return 0;
    case Way::Rename:
      break;
  }
  content_ += bytes;
  const int err = write_all(temp_fd_, bytes);
  if (err == 0) return 0;
  if (!void_ && out_of_room(err)) {
    // No room for a second copy: the real file is rewritten in place at the close instead.
    drop_temp();
    way_ = Way::InPlace;
    return 0;
  }
  // The new content can no longer be complete, so the old file stays. Later writes still try, and
  // report their own errors, as the game expects.
  void_ = true;
  remove_temp();
  return write_error(err);
}

int Rewrite::finish() {
  int error = 0;
  if (way_ == Way::Rename && !void_) {
    error = rename_still_right() ? rename_temp() : -1;
    if (error < 0) {
      drop_temp();
      way_ = Way::InPlace;
      error = 0;
    }
  }
  if (way_ == Way::InPlace) error = write_in_place();
  abandon();  // only closes now
  return error;
}

// 0 once the new file has the name; the error number when the new content cannot be made safe;
// -1 when the real file is to be rewritten in place instead. The descriptor, and with it the
// writer's lock, is kept until the rename is done, so that no cleanup takes the file meanwhile.
int Rewrite::rename_temp() {
  if (::fsync(temp_fd_) != 0) {
    const int err = errno;
    return out_of_room(err) ? -1 : write_error(err);  // a disk too full for the second copy
  }
  if (::rename(temp_path_.c_str(), target_.c_str()) != 0) return -1;  // the real file, as it is now
  withdraw_temp_file();
  temp_path_.clear();
  drop_temp();
  sync_folder(target_);
  return 0;
}

// The real file as it is now: the one opened at the start while the name still gives it, else the
// one the name gives now; made when there is none, and removed again when it cannot be finished.
int Rewrite::write_in_place() {
  if (fd_ >= 0 && !is_file_at(fd_, target_)) {
    ::close(fd_);
    fd_ = -1;
  }
  bool made = false;
  if (fd_ < 0) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    made = fd_ >= 0;
    if (fd_ < 0 && errno == EEXIST) fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return open_error_for(errno, target_);
  }
  struct stat st {};
  int err = ::fstat(fd_, &st) != 0 ? errno : 0;
  if (err == 0) err = S_ISREG(st.st_mode) ? put_in_place(fd_, content_) : write_waiting(fd_, content_, steps_);
  if (err != 0 && made && is_file_at(fd_, target_)) ::unlink(target_.c_str());  // absent was its old content
  if (err == 0 && made) sync_folder(target_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err == 0 ? 0 : write_error(err);
}

void Rewrite::abandon() {
  drop_temp();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace dovrin
