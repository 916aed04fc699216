// music.h -- placeholder until the facility is built.
#pragma once

namespace dovrin {

class Platform;

class Music {
 public:
  explicit Music(Platform&) {}
  void housekeeping_tick() {}
  void close() {}
};

}  // namespace dovrin
