// present.h -- placeholder until the facility is built.
#pragma once

namespace dovrin {

class Platform;

class Presenter {
 public:
  explicit Presenter(Platform&) {}
  void housekeeping_tick() {}
};

}  // namespace dovrin
