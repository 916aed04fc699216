// files.h -- sequential text files: file number 1, the field readers, errno mapping, the safe rewrite.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace dovrin {

class Platform;

// The bytes of an open file, read ahead in blocks. A byte 26 ends the file for good.
class ByteStream {
 public:
  static constexpr int kEnd = -1;
  // Fills up to `size` bytes; returns how many (0 at the end of the file) or -errno.
  using Refill = std::function<long(unsigned char* buffer, size_t size)>;

  explicit ByteStream(Refill refill);
  // A stream over a copy of some bytes (tests, the fuzz target).
  static ByteStream of(std::string bytes);

  // The next byte, or kEnd at the end of the file or when the system read failed (see failure()).
  int peek();
  void next() { ++pos_; }
  bool at_end() { return peek() == kEnd; }
  // errno of the last failed read, 0 when none; a later peek tries the read again.
  int failure() const { return failure_; }
  void clear_failure() { failure_ = 0; }

 private:
  Refill refill_;
  std::vector<unsigned char> buffer_;
  size_t pos_ = 0, size_ = 0;
  bool ended_ = false;
  int failure_ = 0;
};

// The text field rule: skips blanks and tabs, reads a plain or quoted field, consumes its end.
// Returns the error number (0, 62, 70 or 75); on 70 or 75 `variable` keeps its value.
int read_string_field(ByteStream& in, std::string& variable);
// The number field rule, for a single-precision variable. `error` becomes 0, 6, 62, 70 or 75.
float read_number_field(ByteStream& in, int& error);

// Where a system call failed, for the one errno table.
enum class FileCall : uint8_t { Open, ReadWrite };
// The game's error number for errno `err`. An open that fails with ENOENT gives 53 here; the caller
// turns it into 76 when a folder of the path is missing.
int file_error_for_errno(int err, FileCall call);
// The game's error number for an open of `path` that failed with `err`: 76 when a folder is missing.
int open_error_for(int err, const std::string& path);

// Removes the temporary file of a rewrite in progress, if any, so that none outlives the program.
// For every exit that skips the platform's own end (a critical error, a lost display, status 1):
// safe on any thread and in a signal handler, and a second call does nothing.
void remove_unfinished_rewrite() noexcept;

class Rewrite;

// The platform's sequential files. Every operation raises its errors through the step machinery.
class Files {
 public:
  explicit Files(Platform& platform);
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // A file (not a folder) of that name exists.
  bool exists(std::string_view name);
  // Input: the file must exist. Output: the real file gets the new content only by a complete close().
  void open(std::string_view name, FileMode mode, int number);
  void input_string(int number, std::string& variable);
  float input_number(int number);
  void print(int number, std::string_view text, bool blank_after, bool line_end);
  // The game's close: a rewrite whose every write succeeded reaches the real file.
  void close(int number);
  // The platform's close at the end of the program: an unfinished rewrite is discarded.
  void close_all();

 private:
  struct OpenFile {
    FileMode mode = FileMode::Input;
    int fd = -1;                    // Input
    std::unique_ptr<ByteStream> in;  // Input
    std::unique_ptr<Rewrite> out;    // Output
  };

  void raise(int error);
  OpenFile* file_for(int number, FileMode mode);
  void open_input(const std::string& path);
  void open_output(const std::string& path);

  Platform& p_;
  std::optional<OpenFile> open_;
};

}  // namespace dovrin
