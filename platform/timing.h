// timing.h -- placeholder until the facility is built; the operation below is fixed.
#pragma once

namespace dovrin {

class Platform;

class Timing {
 public:
  explicit Timing(Platform&) {}
  // Once at start-up, before the game's thread starts: the time-of-day reference.
  void set_reference() {}
};

}  // namespace dovrin
