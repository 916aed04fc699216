// files_temp.cpp -- the rewrite's temporary file: its name, the emergency removal, leftovers of killed runs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "platform/files.h"
#include "platform/files_paths.h"
#include "platform/files_rewrite.h"

namespace dovrin {

namespace {

// The one temporary file of the process, kept where an exit path on any thread (or a signal handler)
// can remove it without allocating or locking. Only the game's thread publishes; it withdraws, or the
// housekeeping thread does (close_all) once the game's thread has stopped, never both at once.
enum TempState : int { kNone, kWriting, kPublished, kRemoving };
char g_temp_path[PATH_MAX];
std::atomic<int> g_temp_state{kNone};
static_assert(std::atomic<int>::is_always_lock_free);

std::atomic<unsigned> g_temp_counter{0};

bool publish_temp_file(const std::string& path) {
  if (path.size() >= sizeof g_temp_path) return false;  // could not be removed in an emergency
  for (int state = g_temp_state.load();;) {
    if (state == kRemoving) {
      std::this_thread::yield();  // one unlink on another thread
      state = g_temp_state.load();
      continue;
    }
    if (g_temp_state.compare_exchange_weak(state, kWriting)) break;
  }
  std::memcpy(g_temp_path, path.c_str(), path.size() + 1);
  g_temp_state.store(kPublished, std::memory_order_release);
  return true;
}

// "<digits>" without a leading zero (a lone "0" when zero_ok), at most `max` in value.
bool take_number(std::string_view& rest, long long max, bool zero_ok, long long& value) {
  size_t n = 0;
  while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
  if (n == 0 || n > 10 || (rest[0] == '0' && (n > 1 || !zero_ok))) return false;
  value = 0;
  for (size_t i = 0; i < n; ++i) value = value * 10 + (rest[i] - '0');
  rest.remove_prefix(n);
  return value <= max;
}

// True when `name` is ".<base>.<pid>.<n>.tmp", the pattern of this program's temporary files.
bool is_temp_name(std::string_view name, const std::string& base) {
  const std::string prefix = "." + base + ".";
  if (name.substr(0, prefix.size()) != prefix) return false;
  std::string_view rest = name.substr(prefix.size());
  long long pid = 0, n = 0;
  if (!take_number(rest, INT_MAX, false, pid) || rest.substr(0, 1) != ".") return false;
  rest.remove_prefix(1);
  return take_number(rest, UINT_MAX, true, n) && rest == ".tmp";
}

// The lock a writer holds on its temporary file for as long as the file is its own. An open file
// description's lock: it tells a live writer in any process or PID namespace, and goes with the
// writer's end, however it ends.
bool lock_temp(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Removes the entry `name` of `dir` when it is a regular file that nobody holds the writer's lock on.
void remove_if_unlocked(int dir, const char* name) {
  struct stat st {};
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return;
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;  // one that cannot be opened cannot be locked either: left alone
  struct stat now {}, again {};
  if (::fstat(fd, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino && lock_temp(fd, F_RDLCK) &&
      ::fstatat(dir, name, &again, AT_SYMLINK_NOFOLLOW) == 0 && again.st_ino == now.st_ino && again.st_dev == now.st_dev)
    ::unlinkat(dir, name, 0);
  ::close(fd);
}

}  // namespace

int make_temp_file(const std::string& target, mode_t mode, std::string& temp_path) {
  const std::string folder = folder_prefix(target), base = name_of(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = folder + "." + base + "." + std::to_string(::getpid()) + "." +
                             std::to_string(g_temp_counter.fetch_add(1)) + ".tmp";
    if (!publish_temp_file(name)) return -1;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    const int err = errno;
    if (fd >= 0 && lock_temp(fd, F_WRLCK)) {
      temp_path = name;
      return fd;
    }
    if (fd >= 0) {  // a file nobody could tell from a leftover: better none
      ::unlink(name.c_str());
      ::close(fd);
      withdraw_temp_file();
      return -1;
    }
    withdraw_temp_file();
    if (err != EEXIST) return -1;
  }
  return -1;
}

void withdraw_temp_file() {
  int published = kPublished;
  g_temp_state.compare_exchange_strong(published, kNone);  // a removal under way withdraws it itself
}

void remove_unfinished_rewrite() noexcept {
  int published = kPublished;
  if (!g_temp_state.compare_exchange_strong(published, kRemoving, std::memory_order_acquire)) return;
  ::unlink(g_temp_path);
  g_temp_state.store(kNone, std::memory_order_release);
}

void remove_stale_temp_files(const std::string& target) {
  const std::string base = name_of(target);
  DIR* dir = ::opendir(folder_of(target).c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir))
    if (is_temp_name(entry->d_name, base)) remove_if_unlocked(::dirfd(dir), entry->d_name);
  ::closedir(dir);
}

}  // namespace dovrin
