// files.h -- placeholder until the facility is built.
#pragma once

namespace dovrin {

class Platform;

class Files {
 public:
  explicit Files(Platform&) {}
  void close_all() {}
};

}  // namespace dovrin
