// files_rewrite.h -- file number 1 opened for writing: never left cut short, and still the same file.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

namespace dovrin {

class Steps;

// One rewrite, from the open to the close. Where nobody could tell but by the content (a regular file
// with one link, a folder that takes new names, owner, group, mode and extended attributes carried
// over), the new content goes to a temporary file renamed over the real one at the close, if that
// still holds then. Anywhere else the real file as it is at the close is rewritten there: the new
// bytes from its start, synced, then the cut to length, synced again. A pipe or a device gets each
// line as it is written.
class Rewrite {
 public:
  // Opens `path` for writing: 0 and `out` set, or the game's error number for the open.
  static int open(const std::string& path, const Steps& steps, std::unique_ptr<Rewrite>& out);
  ~Rewrite() { abandon(); }
  Rewrite(const Rewrite&) = delete;
  Rewrite& operator=(const Rewrite&) = delete;

  // One line's bytes: 0, or the game's error number for the write.
  int write(std::string_view bytes);
  // The game's close: 0 and the new content is in the file, or the error number and the old content
  // stays (a file the rewrite was to make is not there).
  int finish();
  // Any other end (the program ending mid-rewrite): the file keeps its old content.
  void abandon();

 private:
  enum class Way { Rename, InPlace, Stream };

  explicit Rewrite(const Steps& steps) : steps_(steps) {}
  bool start_temp();
  bool rename_still_right() const;
  void remove_temp();
  void drop_temp();
  int rename_temp();
  int write_in_place();

  const Steps& steps_;
  Way way_ = Way::InPlace;
  std::string target_;     // the file written, links resolved
  int fd_ = -1;            // the real file as opened; -1 for one that did not exist
  int temp_fd_ = -1;       // Rename only
  std::string temp_path_;  // Rename only, empty once the temporary file is gone
  std::string content_;    // everything written so far, for the close (Rename and InPlace)
  bool void_ = false;      // Rename: a write failed, so the rewrite cannot be complete
};

// ---- The temporary file beside the real one (files_temp.cpp) ----

// Makes ".<name>.<pid>.<n>.tmp" beside `target` with `mode` (less the umask), holds the writer's
// lock on it while the descriptor is open, and publishes it for remove_unfinished_rewrite(). The
// new file's descriptor, or -1 when none can be made.
int make_temp_file(const std::string& target, mode_t mode, std::string& temp_path);
// The published temporary file is gone: renamed, or removed by its rewrite.
void withdraw_temp_file();
// Removes what killed runs left beside `target`: regular files of exactly that pattern that no
// writer holds the lock on.
void remove_stale_temp_files(const std::string& target);

}  // namespace dovrin
