// page.h -- placeholder until the facility is built.
#pragma once

namespace dovrin {

class Platform;

class Page {
 public:
  explicit Page(Platform&) {}

};

}  // namespace dovrin
