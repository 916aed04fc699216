// The page's drawing: circle outlines, fills, boxes, rounding of positions, colours and clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/host_headless/headless_host.h"
#include "platform/page.h"
#include "platform/platform.h"

namespace dovrin {
namespace {

using Pixel = std::pair<int, int>;

// Draws through the platform and inspects the raw page afterwards, either as a set of offsets, as
// a count of one colour or pixel by pixel. Setting the screen mode leaves the page at colour 0,
// which the tests that do not clear it first rely on.
struct PageTest : ::testing::Test {
  HeadlessHost host;
  Platform p{host};
  PageTest() {
    host.attach(p);
    p.set_screen_mode();
  }
  const uint8_t* pix() { return p.page().pixels(); }
  // One byte per pixel, row after row. There is no range check, so callers must stay on the page.
  int at(int x, int y) { return pix()[y * kPageWidth + x]; }
  // Every pixel holding the colour, as offsets from (cx, cy).
  std::set<Pixel> offsets_of(int colour, int cx, int cy) {
    // The scan covers the whole page, so a stray pixel far from the shape also spoils a
    // comparison.
    std::set<Pixel> out;
    for (int y = 0; y < kPageHeight; ++y)
      for (int x = 0; x < kPageWidth; ++x)
        if (at(x, y) == colour) out.insert({x - cx, y - cy});
    return out;
  }
  int count_of(int colour) { return static_cast<int>(std::count(pix(), pix() + kPageWidth * kPageHeight, colour)); }
};

TEST_F(PageTest, BallOutlineIsExactlyTheNinetySixPixels) {
  const Pixel ab[] = {{17, 0}, {17, 1}, {17, 2}, {17, 3}, {17, 4},  {16, 5},  {16, 6},
                      {16, 7}, {15, 8}, {14, 9}, {14, 10}, {13, 11}, {12, 12}};
  // Thirteen offsets from one eighth of the ring are mirrored eight ways. The 11 in between give 8
  // pixels each, while (17, 0) and (12, 12) give only 4 each: 88 + 8 = 96.
  std::set<Pixel> expected;
  for (const auto& [a, b] : ab)
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        expected.insert({sx * a, sy * b});
        expected.insert({sx * b, sy * a});
      }
  ASSERT_EQ(expected.size(), 96u);
  p.clear_screen(7);
  p.draw_circle(300, 200, 17, 4);
  EXPECT_EQ(offsets_of(4, 300, 200), expected);
}

TEST_F(PageTest, BallFillOnGreyChangesTheInsideOnly) {
  p.clear_screen(7);
  p.draw_circle(300, 200, 17, 4);
  p.flood_fill(300, 200, 4);
  EXPECT_EQ(count_of(4), 96 + 869);
  // The limit is 306, just under 17.5 squared (306.25). The outline pixel (17, 4) comes closest
  // with 289 + 16 = 305.
  for (const auto& [dx, dy] : offsets_of(4, 300, 200)) ASSERT_LE(dx * dx + dy * dy, 17 * 17 + 17);
  // The game's ball: outline, fill, then the outline again in black.
  p.draw_circle(300, 200, 17, 0);
  // The black ring must cover exactly the 96 outline pixels, which leaves the 869 filled ones.
  EXPECT_EQ(count_of(4), 869);
  EXPECT_EQ(count_of(0), 96);
}

TEST_F(PageTest, RadiusFourteenIsDecidedByTheThinning) {
  p.draw_circle(200, 200, 14, 9);
  // This ring is not symmetric about its diagonals: (11, -8) is set but its mirror (8, -11) is
  // not. Drawing one eighth and mirroring it would fail here.
  const std::pair<Pixel, bool> cases[] = {
      {{11, -8}, true}, {{8, -12}, true}, {{12, -8}, false}, {{8, -11}, false}};
  for (const auto& [offset, set] : cases) {
    SCOPED_TRACE(testing::Message() << offset.first << "," << offset.second);
    EXPECT_EQ(at(200 + offset.first, 200 + offset.second) == 9, set);
  }
}

TEST_F(PageTest, RadiusOneIsTheFourNeighbours) {
  p.draw_circle(50, 60, 1, 14);
  EXPECT_EQ(offsets_of(14, 50, 60), (std::set<Pixel>{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}));
  EXPECT_EQ(at(50, 60), 0);
}

TEST_F(PageTest, EveryRingUpToTheBallIsClosed) {
  for (int r = 1; r <= 17; ++r) {
    SCOPED_TRACE(r);
    p.clear_screen(0);
    p.draw_circle(320, 240, static_cast<float>(r), 1);
    // The fill uses the ring's own colour as its border. Through a gap it would spread over the
    // page and put pixels outside the square checked next.
    p.flood_fill(320, 240, 1);
    for (const auto& [dx, dy] : offsets_of(1, 320, 240)) ASSERT_TRUE(std::abs(dx) <= r && std::abs(dy) <= r);
  }
}

TEST_F(PageTest, CircleCentreRoundsHalvesAwayFromZero) {
  // 100.5 and 102.5 tell the rules apart, since halves to even would give 100 and 102. Plotted
  // points do round to even, so the two must not share one rounding.
  const std::pair<float, int> cases[] = {{100.5f, 101}, {102.5f, 103}, {101.5f, 102}, {100.4f, 100}};
  for (const auto& [c, pixel] : cases) {
    SCOPED_TRACE(c);
    p.clear_screen(0);
    p.draw_circle(c, c, 1, 3);
    EXPECT_EQ(offsets_of(3, pixel, pixel), (std::set<Pixel>{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}));
  }
}

TEST_F(PageTest, CircleIsClippedToThePage) {
  p.draw_circle(0, 0, 17, 5);
  EXPECT_EQ(at(17, 0), 5);
  EXPECT_EQ(at(0, 17), 5);
  EXPECT_EQ(count_of(5), 25);  // the quarter on the page: 96 / 4 plus the second axis pixel
  // The centre is far outside the range of an int, so it cannot simply be converted before
  // clipping.
  p.draw_circle(-1e30f, 5, 3, 6);  // far off: nothing, and no trouble
  EXPECT_EQ(count_of(6), 0);
}

TEST_F(PageTest, PositionsRoundHalvesToEven) {
  const std::pair<float, int> plots[] = {{1.5f, 2}, {2.5f, 2}, {0.5f, 0}, {-0.5f, 0}, {3.5f, 4}};
  for (const auto& [x, px] : plots) {
    SCOPED_TRACE(x);
    p.clear_screen(0);
    p.plot_pixel(x, 0, 12);
    EXPECT_EQ(at(px, 0), 12);
    EXPECT_EQ(count_of(12), 1);
  }
  p.clear_screen(0);
  p.plot_pixel(0, 0, 9);
  p.plot_pixel(639, 479, 10);
  // Reads off the page give -1, which no colour from 0 to 15 can be mistaken for.
  const std::pair<Pixel, int> reads[] = {
      {{640, 0}, -1}, {{-1, 0}, -1}, {{0, 480}, -1}, {{0, -1}, -1}, {{0, 0}, 9}, {{639, 479}, 10}};
  for (const auto& [xy, value] : reads) EXPECT_EQ(p.read_pixel(xy.first, xy.second), value);
  // 639.5 rounds to the even 640, one past the last column.
  EXPECT_EQ(p.read_pixel(639.5f, 0), -1);
  EXPECT_EQ(p.read_pixel(0.5f, 0), 9);
  EXPECT_EQ(p.read_pixel(-0.5f, 0), 9);
  EXPECT_EQ(p.read_pixel(638.5f, 478.5f), 0);  // (638, 478)
  p.plot_pixel(640, 0, 3);
  p.plot_pixel(-1, 5, 3);
  EXPECT_EQ(count_of(3), 0);
}

TEST_F(PageTest, FilledBoxCornersInEitherOrder) {
  p.draw_line_or_box(155, 75, 485, 405, 2, BoxKind::Filled);
  // A copy is needed because pix() points at the live page, which the second box overwrites.
  const std::vector<uint8_t> forward(pix(), pix() + kPageWidth * kPageHeight);
  p.clear_screen(0);
  p.draw_line_or_box(485, 405, 155, 75, 2, BoxKind::Filled);
  EXPECT_TRUE(std::equal(forward.begin(), forward.end(), pix()));
  // Both corners belong to the box: 485 - 155 + 1 = 331 columns, and as many rows.
  EXPECT_EQ(count_of(2), 331 * 331);
  EXPECT_EQ(at(155, 75), 2);
  EXPECT_EQ(at(485, 405), 2);
  EXPECT_EQ(at(154, 75), 0);
  EXPECT_EQ(at(485, 406), 0);
}

TEST_F(PageTest, BoxOutlineIsItsFourEdges) {
  p.clear_screen(7);
  p.draw_line_or_box(152, 71, 488, 408, 15, BoxKind::Outline);
  for (int y = 0; y < kPageHeight; ++y)
    for (int x = 0; x < kPageWidth; ++x) {
      const bool edge = ((y == 71 || y == 408) && x >= 152 && x <= 488) ||
                        ((x == 152 || x == 488) && y >= 71 && y <= 408);
      ASSERT_EQ(at(x, y), edge ? 15 : 7) << x << "," << y;
    }
}

TEST_F(PageTest, BoxesAreClippedToThePage) {
  struct Case {
    float x1, y1, x2, y2;
    BoxKind kind;
    int pixels;
  };
  // The first box keeps columns and rows 0 to 5, so 6 * 6 = 36 pixels filled. As an outline only
  // its right and bottom edges are on the page, 6 + 6 less the shared corner = 11. The third keeps
  // 10 + 10 - 1 = 19. The huge outline has all four edges off the page and draws nothing.
  const Case cases[] = {
      {-10, -10, 5, 5, BoxKind::Filled, 36},
      {-10, -10, 5, 5, BoxKind::Outline, 11},  // the edges off the page are left out
      {630, 470, 700, 500, BoxKind::Outline, 19},
      {700, 10, 800, 20, BoxKind::Filled, 0},
      {-1e30f, -1e30f, 1e30f, 1e30f, BoxKind::Filled, kPageWidth * kPageHeight},
      {-1e30f, -1e30f, 1e30f, 1e30f, BoxKind::Outline, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    p.clear_screen(0);
    p.draw_line_or_box(c.x1, c.y1, c.x2, c.y2, 6, c.kind);
    EXPECT_EQ(count_of(6), c.pixels);
  }
}

TEST_F(PageTest, FillStopsAtItsBorderAndThePageEdges) {
  p.draw_line_or_box(10, 10, 20, 20, 2, BoxKind::Outline);
  p.plot_pixel(15, 15, 5);  // holds the fill colour but is no border
  p.flood_fill(12, 12, 5, 2);
  // The inside runs from 11 to 19 each way, 9 * 9 = 81 pixels with the one plotted beforehand. The
  // outline is 4 * 11 - 4 = 40.
  EXPECT_EQ(count_of(5), 81);
  EXPECT_EQ(count_of(2), 40);
  // Outside the box the whole page, up to its edges.
  p.flood_fill(0, 0, 2);
  // With no border given, the fill colour is the border, so the box outline stops the fill. The
  // outline already holds 2 and is counted; only the 81 inside are left out.
  EXPECT_EQ(count_of(2), kPageWidth * kPageHeight - 81);
}

TEST_F(PageTest, FillsThatDoNothing) {
  p.clear_screen(4);
  p.plot_pixel(10, 10, 9);
  const std::vector<uint8_t> before(pix(), pix() + kPageWidth * kPageHeight);
  p.flood_fill(20, 20, 4);       // on its own colour, no border given
  p.flood_fill(10, 10, 1, 9);    // on the border colour
  p.flood_fill(640, 0, 1);       // off the page
  // -0.5 would round to 0 and land on the page; -0.6 does not.
  p.flood_fill(-0.6f, 0, 1);     // rounds to -1
  EXPECT_TRUE(std::equal(before.begin(), before.end(), pix()));
}

TEST_F(PageTest, ColoursAreReducedToFourBits) {
  p.plot_pixel(1, 1, 17);
  p.clear_screen(0);
  p.plot_pixel(1, 1, 17);
  p.plot_pixel(2, 1, 16 + 5);
  p.draw_line_or_box(10, 10, 11, 11, 31, BoxKind::Filled);
  p.draw_circle(100, 100, 1, 18);
  // The low four bits remain: 17 becomes 1, 21 becomes 5, 31 becomes 15 and 18 becomes 2.
  EXPECT_EQ(at(1, 1), 1);
  EXPECT_EQ(at(2, 1), 5);
  EXPECT_EQ(at(10, 10), 15);
  EXPECT_EQ(at(101, 100), 2);
  // The fill's border colour too: 18 is the circle's 2.
  p.flood_fill(100, 100, 7, 18);
  EXPECT_EQ(at(100, 100), 7);
  // Four neighbours are enough to hold the fill in, so it does not pass diagonally. If the border
  // stayed 18, no pixel would match it and the fill would run past the ring to here.
  EXPECT_EQ(at(102, 100), 0);
}

TEST_F(PageTest, ClearScreenRefusesColoursAboveFifteen) {
  p.clear_screen(15);
  EXPECT_EQ(count_of(15), kPageWidth * kPageHeight);
  // Unlike the drawing calls, clearing does not reduce the colour: 16 raises error 5 and the page
  // keeps its 15.
  p.clear_screen(16);
  EXPECT_EQ(p.steps().pending_error(), 5);
  EXPECT_EQ(count_of(15), kPageWidth * kPageHeight);
}

TEST_F(PageTest, NothingIsDrawnOrReadWhileAnErrorIsPending) {
  p.plot_pixel(3, 3, 8);
  p.steps().raise_runtime_error(62);
  p.plot_pixel(4, 4, 8);
  p.draw_line_or_box(0, 0, 9, 9, 8, BoxKind::Filled);
  p.draw_circle(50, 50, 5, 8);
  p.flood_fill(100, 100, 8);
  p.clear_screen(8);
  p.set_screen_mode();
  // The pixel does hold 8, as the last read shows, but reads give 0 while an error waits.
  EXPECT_EQ(p.read_pixel(3, 3), 0);
  EXPECT_EQ(p.steps().pending_error(), 62);
  p.step(30);  // the report, answered Yes
  // Only the pixel plotted before the error remains, so the refused calls are not made up later
  // and the refused mode change did not blank the page.
  EXPECT_EQ(count_of(8), 1);
  EXPECT_EQ(p.read_pixel(3, 3), 8);
}

TEST_F(PageTest, SetScreenModeBlanksThePage) {
  p.clear_screen(12);
  p.set_screen_mode();
  EXPECT_EQ(count_of(0), kPageWidth * kPageHeight);
}

}  // namespace
}  // namespace dovrin
