// page_fill.cpp -- the flood fill: iterative, by runs of a row, each pixel filled at most once.
#include <algorithm>

#include "platform/page.h"

namespace dovrin {

void Page::flood_fill(float fx, float fy, int fill_colour, int border_colour) {
  const int x0 = round_position(fx, kPageWidth), y0 = round_position(fy, kPageHeight);
  if (static_cast<unsigned>(x0) >= kPageWidth || static_cast<unsigned>(y0) >= kPageHeight) return;
  const auto f = static_cast<uint8_t>(fill_colour & 15);
  const auto b = static_cast<uint8_t>(border_colour & 15);
  uint8_t* pix = pixels_.data();
  if (pix[y0 * kPageWidth + x0] == b) return;

  // A fresh generation marks this fill's pixels; the marks are cleared only when it wraps.
  if (filled_.empty()) filled_.assign(pixels_.size(), 0);
  if (++generation_ == 0) {
    std::fill(filled_.begin(), filled_.end(), 0);
    generation_ = 1;
  }
  const uint16_t gen = generation_;
  uint16_t* mark = filled_.data();
  // With the border colour as fill colour, a filled pixel blocks by its colour alone.
  const auto open = [&](int i) { return pix[i] != b && mark[i] != gen; };

  seeds_.clear();
  seeds_.push_back({x0, y0});
  while (!seeds_.empty()) {
    const Seed s = seeds_.back();
    seeds_.pop_back();
    const int row = s.y * kPageWidth;
    if (!open(row + s.x)) continue;
    int left = s.x, right = s.x;
    while (left > 0 && open(row + left - 1)) --left;
    while (right < kPageWidth - 1 && open(row + right + 1)) ++right;
    for (int x = left; x <= right; ++x) {
      pix[row + x] = f;
      mark[row + x] = gen;
    }
    // One seed for each run of open pixels in the rows above and below.
    for (const int y : {s.y - 1, s.y + 1}) {
      if (static_cast<unsigned>(y) >= kPageHeight) continue;
      const int r = y * kPageWidth;
      bool in_run = false;
      for (int x = left; x <= right; ++x) {
        const bool o = open(r + x);
        if (o && !in_run) seeds_.push_back({x, y});
        in_run = o;
      }
    }
  }
  dirty_ = true;
}

}  // namespace dovrin
