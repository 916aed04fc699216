// temp_current_dir.h -- a fresh temporary folder as the current directory, so the game's files land there.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace dovrin::testing {

// The names in `folder`, sorted: what a test sees is left behind.
inline std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Entered on construction; left and removed with all it holds on destruction.
class TempCurrentDir {
 public:
  enum Access {
    kOwner,    // in the temporary folder, for the owner only
    kAnybody,  // in /tmp, and anybody may write it: for checks run as an ordinary user
  };

  explicit TempCurrentDir(Access access = kOwner) : previous_(std::filesystem::current_path()) {
    const std::filesystem::path base = access == kAnybody ? "/tmp" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "dovrin-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
    if (access == kAnybody && ::chmod(pattern.c_str(), 0777) != 0) std::abort();
    std::filesystem::current_path(path_);
  }
  ~TempCurrentDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempCurrentDir(const TempCurrentDir&) = delete;
  TempCurrentDir& operator=(const TempCurrentDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::vector<std::string> listing() const { return names_in(path_); }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace dovrin::testing
