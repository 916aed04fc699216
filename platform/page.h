// page.h -- placeholder until the facility is built; the raw pixel access below is fixed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace dovrin {

class Platform;

class Page {
 public:
  explicit Page(Platform&) : pixels_(kPageWidth * kPageHeight, 0) {}
  // The 640 x 480 palette indices, row by row from the top. Writers call mark_dirty().
  uint8_t* pixels() { return pixels_.data(); }
  const uint8_t* pixels() const { return pixels_.data(); }
  void mark_dirty() { dirty_ = true; }
  // Every pixel takes the colour (already reduced to 0..15); no error checks, no text cursor.
  void fill(uint8_t colour) {
    pixels_.assign(pixels_.size(), colour);
    dirty_ = true;
  }

 private:
  std::vector<uint8_t> pixels_;
  bool dirty_ = true;
};

}  // namespace dovrin
