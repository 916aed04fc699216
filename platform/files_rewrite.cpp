// files_rewrite.cpp -- the rewrite of file number 1: by a renamed temporary file, in place, or as a stream.
#include "platform/files_rewrite.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/files_io.h"
#include "platform/files_paths.h"

namespace dovrin {

namespace {

constexpr int kWriteFailed = 75;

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

// Attributes a new file would not get (ACLs, user attributes); a security label comes with any new file.
bool has_own_attributes(int fd) {
  const ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size <= 0) return false;
  std::string names(static_cast<size_t>(size), '\0');
  const ssize_t got = ::flistxattr(fd, names.data(), names.size());
  if (got < 0) return true;  // they changed meanwhile: better not
  for (size_t at = 0; at < static_cast<size_t>(got);) {
    const std::string name(names.c_str() + at);
    if (name != "security.selinux") return true;
    at += name.size() + 1;
  }
  return false;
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
      r->way_ = r->start_temp(&st) ? Way::Rename : Way::InPlace;
    }
  } else if (errno == ENOENT) {
    r->target_ = link_target(path);  // a dangling link stays; its file is made
    remove_stale_temp_files(r->target_);
    if (r->start_temp(nullptr)) {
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

// The temporary file, made to look like the old file to anybody but a reader. False when that cannot
// be had: the folder takes no new names, the disk is full, the old file is linked twice or has
// attributes of its own, or its owner or group cannot be given away.
bool Rewrite::start_temp(const struct stat* old) {
  if (old && (old->st_nlink != 1 || has_own_attributes(fd_))) return false;
  temp_fd_ = make_temp_file(target_, old ? 0600 : 0666, temp_path_);
  if (temp_fd_ < 0) return false;
  if (!old) return true;  // a new file: the usual permissions less the umask
  struct stat now {};
  // The owner first: a change of owner clears the set-id bits that the mode then puts back.
  if (::fchown(temp_fd_, old->st_uid, old->st_gid) == 0 && ::fchmod(temp_fd_, old->st_mode & 07777) == 0 &&
      ::fstat(temp_fd_, &now) == 0 && now.st_uid == old->st_uid && now.st_gid == old->st_gid &&
      (now.st_mode & 07777) == (old->st_mode & 07777))
    return true;
  drop_temp();
  return false;
}

// The temporary file is removed; its descriptor stays for the writes that still try.
void Rewrite::remove_temp() {
  if (temp_path_.empty()) return;
  ::unlink(temp_path_.c_str());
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
      if (const int err = write_waiting(fd_, bytes, steps_)) return file_error_for_errno(err, FileCall::ReadWrite);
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
  return file_error_for_errno(err, FileCall::ReadWrite);
}

int Rewrite::finish() {
  int error = 0;
  if (way_ == Way::Rename && !void_) {
    switch (rename_temp()) {
      case Renamed::Done: break;
      case Renamed::Failed: error = kWriteFailed; break;
      case Renamed::InPlaceInstead: way_ = Way::InPlace; break;
    }
  }
  if (way_ == Way::InPlace) error = write_in_place();
  abandon();  // only closes now
  return error;
}

Rewrite::Renamed Rewrite::rename_temp() {
  int err = ::fsync(temp_fd_) == 0 ? 0 : errno;
  if (::close(temp_fd_) != 0 && err == 0) err = errno;
  temp_fd_ = -1;
  if (err == 0 && ::rename(temp_path_.c_str(), target_.c_str()) == 0) {
    withdraw_temp_file();
    temp_path_.clear();
    sync_folder(target_);
    return Renamed::Done;
  }
  remove_temp();
  // A disk too full for the second copy, or a folder that refused the new name: the real file then.
  return err == 0 || out_of_room(err) ? Renamed::InPlaceInstead : Renamed::Failed;
}

int Rewrite::write_in_place() {
  if (fd_ < 0) fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) return kWriteFailed;
  const off_t size = static_cast<off_t>(content_.size());
  // Room first, so that a full disk fails before a byte of the old content is overwritten.
  if (size > 0 && ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && out_of_room(errno)) return kWriteFailed;
  // One write from the start, then the cut. Ended between the two, the file holds the whole new table
  // followed by the rest of a longer old one, which no reader of the table's fields gets to.
  if (write_all_at(fd_, content_, 0) != 0 || ::ftruncate(fd_, size) != 0 || ::fsync(fd_) != 0) return kWriteFailed;
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0 ? 0 : kWriteFailed;
}

void Rewrite::abandon() {
  drop_temp();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace dovrin
