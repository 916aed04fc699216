// input.h -- placeholder until the facility is built.
#pragma once

namespace dovrin {

class Platform;

class Input {
 public:
  explicit Input(Platform&) {}

};

}  // namespace dovrin
