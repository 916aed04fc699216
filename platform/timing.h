// timing.h -- placeholder until the facility is built.
#pragma once

namespace dovrin {

class Platform;

class Timing {
 public:
  explicit Timing(Platform&) {}

};

}  // namespace dovrin
