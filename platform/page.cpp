// page.cpp -- the page's pixels, its palette, rounding of positions, boxes and single pixels.
#include "platform/page.h"

#include <algorithm>
#include <cmath>

namespace dovrin {

// Draws into a buffer of palette indices, one byte a pixel. Float coordinates pass through
// round_position, which confines them to the page plus one position beyond each edge; span, set
// and read then reject what lies outside. fill, draw_box and plot raise dirty_ themselves, while
// span leaves that to its caller.
const uint32_t kPalette[16] = {
    0xFF000000,  // 0 black
    0xFF0000AA,  // 1 blue
    0xFF00AA00,  // 2 green
    0xFF00AAAA,  // 3 cyan
    0xFFAA0000,  // 4 red
    0xFFAA00AA,  // 5 magenta
    0xFFAA5500,  // 6 brown
    0xFFAAAAAA,  // 7 light grey
    0xFF555555,  // 8 dark grey
    0xFF5555FF,  // 9 light blue
    0xFF55FF55,  // 10 light green
    0xFF55FFFF,  // 11 light cyan
    0xFFFF5555,  // 12 light red
    0xFFFF55FF,  // 13 light magenta
    0xFFFFFF55,  // 14 yellow
    0xFFFFFFFF,  // 15 white
};

int round_position(float v, int limit) {
  // 638.5 becomes 638, but 639.5 becomes 640, which is already off a 640-wide page.
  const double r = std::nearbyint(static_cast<double>(v));  // the default mode: halves to even
  // Testing the range before the cast matters, since converting NaN or a huge double to int is
  // undefined.
  if (!(r >= -1)) return -1;                                 // also NaN
  if (r > limit) return limit;
  return static_cast<int>(r);
}

Page::Page(Platform&) : pixels_(kPageWidth * kPageHeight, 0) {}

void Page::fill(uint8_t colour) {
  std::fill(pixels_.begin(), pixels_.end(), colour);
  dirty_ = true;
}

void Page::span(int x1, int x2, int y, uint8_t colour) {
  // The cast turns a negative y into a huge value, so one test covers both edges.
  if (static_cast<unsigned>(y) >= kPageHeight) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kPageWidth - 1);
  // A run wholly off the page ends up reversed by the clamping and is dropped here.
  if (x1 > x2) return;
  uint8_t* row = pixels_.data() + y * kPageWidth;
  std::fill(row + x1, row + x2 + 1, colour);
}

void Page::draw_box(float fx1, float fy1, float fx2, float fy2, int colour, BoxKind kind) {
  const int x1 = round_position(fx1, kPageWidth), y1 = round_position(fy1, kPageHeight);
  const int x2 = round_position(fx2, kPageWidth), y2 = round_position(fy2, kPageHeight);
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  const auto k = static_cast<uint8_t>(colour & 15);
  if (kind == BoxKind::Filled) {
    for (int y = std::max(top, 0); y <= std::min(bottom, kPageHeight - 1); ++y) span(left, right, y, k);
  } else {
    // An edge that lies off the page is left out, not moved to the border.
    span(left, right, top, k);
    span(left, right, bottom, k);
    for (int y = std::max(top, 0); y <= std::min(bottom, kPageHeight - 1); ++y) {
      set(left, y, k);
      set(right, y, k);
    }
  }
  dirty_ = true;
}

void Page::plot(float x, float y, int colour) {
  set(round_position(x, kPageWidth), round_position(y, kPageHeight), static_cast<uint8_t>(colour & 15));
  dirty_ = true;
}

int Page::read(float fx, float fy) const {
  const int x = round_position(fx, kPageWidth), y = round_position(fy, kPageHeight);
  if (static_cast<unsigned>(x) >= kPageWidth || static_cast<unsigned>(y) >= kPageHeight) return -1;
  return pixels_[y * kPageWidth + x];
}

}  // namespace dovrin
