// text.h -- placeholder until the facility is built; the operations below are fixed.
#pragma once

namespace dovrin {

class Platform;

class Text {
 public:
  explicit Text(Platform&) {}
  // set_screen_mode: the text state as a new page has it.
  void reset() {}
  // clear_screen: the cursor to row 1, column 1.
  void home() {}
};

}  // namespace dovrin
