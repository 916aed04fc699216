// page.h -- the 640 x 480 page of palette indices and the drawing operations on it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace dovrin {

class Platform;

// The 16-colour VGA palette as 0xAARRGGBB words, fixed for the whole run.
extern const uint32_t kPalette[16];

// Positions of boxes, pixels and fills: nearest whole number, halves to even. Results far off the
// page (and NaN) come back as -1 or the page's width/height, which clips the same way.
int round_position(float v, int limit);

// Only the game's thread touches the page. Colours are reduced to their low four bits on writing.
class Page {
 public:
  explicit Page(Platform&);

  // The 640 x 480 palette indices, row by row from the top. Writers call mark_dirty().
  uint8_t* pixels() { return pixels_.data(); }
  const uint8_t* pixels() const { return pixels_.data(); }
  void mark_dirty() { dirty_ = true; }
  // The presenter: whether anything was written since it last looked.
  bool dirty() const { return dirty_; }
  void clear_dirty() { dirty_ = false; }

  // Every pixel takes the colour (already reduced to 0..15); no error checks, no text cursor.
  void fill(uint8_t colour);

  // Rounded corners in either order, both included; the part off the page is left out.
  void draw_box(float x1, float y1, float x2, float y2, int colour, BoxKind kind);
  void plot(float x, float y, int colour);
  // The index at the rounded position, or -1 off the page.
  int read(float x, float y) const;
  // A circle outline: centre rounded halves away from zero, radius unrounded.
  void draw_circle(double x, double y, double radius, int colour);
  // Fills the region around the rounded start bounded by `border` and the page's edges.
  void flood_fill(float x, float y, int fill_colour, int border_colour);

 private:
  void set(int x, int y, uint8_t colour) {
    if (static_cast<unsigned>(x) < kPageWidth && static_cast<unsigned>(y) < kPageHeight)
      pixels_[y * kPageWidth + x] = colour;
  }
  void span(int x1, int x2, int y, uint8_t colour);  // clipped row x1..x2 (x1 <= x2)
  void plot_quad(int64_t cx, int64_t cy, int64_t dx, int64_t dy, uint8_t colour);

  std::vector<uint8_t> pixels_;
  bool dirty_ = true;

  // Flood fill: each pixel is filled once, marked with the fill's generation (no clearing per fill).
  struct Seed {
    int x, y;
  };
  std::vector<uint16_t> filled_;
  uint16_t generation_ = 0;
  std::vector<Seed> seeds_;
};

}  // namespace dovrin
