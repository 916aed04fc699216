// text.h -- placeholder until the facility is built.
#pragma once

namespace dovrin {

class Platform;

class Text {
 public:
  explicit Text(Platform&) {}

};

}  // namespace dovrin
