// present.h -- placeholder until the facility is built; the operations below are fixed.
#pragma once

namespace dovrin {

class Platform;

class Presenter {
 public:
  explicit Presenter(Platform&) {}
  // Housekeeping thread, every 16 ms: automatic presentation.
  void housekeeping_tick() {}
  // Any thread (Alt+Enter): the platform's own cycle of presentation states.
  void cycle_presentation() {}
};

}  // namespace dovrin
