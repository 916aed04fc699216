// files_paths.h -- a path's folder and name, as the file operations split it.
#pragma once

#include <string>

namespace dovrin {

// Everything up to and including the last '/', or the empty text for a name without a folder.
inline std::string folder_prefix(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The folder that holds `path`, as a name to open or look at ("." for the current one).
inline std::string folder_of(const std::string& path) {
  const std::string prefix = folder_prefix(path);
  return prefix.empty() ? "." : prefix;
}

// The last part of `path`.
inline std::string name_of(const std::string& path) { return path.substr(folder_prefix(path).size()); }

}  // namespace dovrin
