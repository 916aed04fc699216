// page_circle.cpp -- the circle outline: cosine and sine carried forward by rotation, then thinned.
// Built without floating-point contraction: the outlines depend on every product being rounded.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/page.h"

namespace dovrin {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// Beyond these, an outline could not be drawn in reasonable time or could not touch the page.
constexpr double kMaxSteps = 1 << 22;
constexpr double kMaxCentre = 1e9;

struct Pair {
  int64_t dx, dy;
};

inline int64_t offset(double v, double radius) { return static_cast<int64_t>(std::floor(v * radius + 0.5)); }

}  // namespace

void Page::plot_quad(int64_t cx, int64_t cy, int64_t dx, int64_t dy, uint8_t colour) {
  const auto put = [&](int64_t x, int64_t y) {
    if (x >= 0 && x < kPageWidth && y >= 0 && y < kPageHeight) pixels_[y * kPageWidth + x] = colour;
  };
  put(cx + dx, cy - dy);
  put(cx - dx, cy - dy);
  put(cx - dx, cy + dy);
  put(cx + dx, cy + dy);
}

void Page::draw_circle(double x, double y, double radius, int colour) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(radius)) return;
  const double n_real = std::trunc((kTwoPi * radius) / 4 + 0.5);
  if (std::fabs(x) > kMaxCentre || std::fabs(y) > kMaxCentre || n_real > kMaxSteps) return;
  const auto cx = static_cast<int64_t>(std::round(x));  // halves away from zero
  const auto cy = static_cast<int64_t>(std::round(y));
  const auto n = static_cast<int64_t>(n_real);
  const auto k = static_cast<uint8_t>(colour & 15);
  dirty_ = true;

  double c = 1, t = 0;
  const Pair first{offset(c, radius), offset(t, radius)};
  plot_quad(cx, cy, first.dx, first.dy, k);
  Pair last = first, pending = first;
  if (n >= 1) {
    const double d = (kPi / 2) / static_cast<double>(n);
    const double sd = std::sin(d), cd = std::cos(d);
    for (int64_t j = 1; j <= n; ++j) {
      const double c_next = c * cd - t * sd;
      const double t_next = t * cd + c * sd;
      c = c_next;
      t = t_next;
      const Pair cand{offset(c, radius), offset(t, radius)};
      if (std::llabs(cand.dx - last.dx) <= 1 && std::llabs(cand.dy - last.dy) <= 1) {
        pending = cand;  // the pair it replaces is dropped
      } else {
        plot_quad(cx, cy, pending.dx, pending.dy, k);
        last = pending;
        pending = cand;
      }
    }
  }
  plot_quad(cx, cy, pending.dx, pending.dy, k);
}

}  // namespace dovrin
