// test_screen.cpp -- the static screen, the score panel and the raised box, pixel by pixel.
#include <gtest/gtest.h>

#include "platform/text.h"
#include "support/headless_game.h"

namespace dovrin {
namespace {

using testing::HeadlessGame;

// Stands for the whole page after start_up(), so an intended change to the picture needs a new
// value. The tests below narrow down which part differs.
constexpr uint64_t kStaticScreenHash = 0xc1c3b284a9c7adad;

// The first dot is at (2, 2) and the next ones at 5, 8 and so on, in both directions.
bool is_dot(int x, int y) { return x % 3 == 2 && y % 3 == 2; }
bool in_frame(int x, int y) { return x >= 149 && x <= 491 && y >= 68 && y <= 411; }

class StaticScreen : public ::testing::Test {
 protected:
  HeadlessGame t;
  void SetUp() override {
    t.run([&] { t.g.start_up(); });
  }
  int px(int x, int y) { return t.pixel(x, y); }
};

TEST_F(StaticScreen, PageMatchesTheGoldenPicture) {
  EXPECT_TRUE(testing::page_matches(t.p, kStaticScreenHash));
}

TEST_F(StaticScreen, DotGridCoversThePageOutsideTheFrame) {
  int dots = 0;
  for (int y = 0; y < kPageHeight; ++y)
    for (int x = 0; x < kPageWidth; ++x) {
      if (in_frame(x, y)) continue;
      const int c = px(x, y);
      // Only green pixels are excused here. The others in the credit line must still match the
      // grid, since the text is drawn without clearing its background.
      if (y >= 464 && x < 576 && c == 2) continue;  // the credit line's glyphs
      ASSERT_EQ(c, is_dot(x, y) ? 0 : 8) << x << "," << y;
      dots += c == 0;
    }
  EXPECT_EQ(px(2, 2), 0);
  EXPECT_EQ(px(638, 479), 0);
  EXPECT_EQ(px(1, 2), 8);
  EXPECT_EQ(px(639, 479), 8);
  EXPECT_EQ(px(2, 1), 8);
  // The dots that the frame covers, and those between the letters, are all that is missing.
  int covered = 0;
  // Visits grid positions only, counting those inside the frame and those hidden by a green glyph
  // pixel.
  for (int y = 2; y < kPageHeight; y += 3)
    for (int x = 2; x < kPageWidth; x += 3) covered += in_frame(x, y) || (y >= 464 && x < 576 && px(x, y) == 2);
  // 213 dots across (x from 2 to 638) times 160 down (y from 2 to 479).
  EXPECT_EQ(dots + covered, 34'080);
}

TEST_F(StaticScreen, BoardFrameIsSixRingsAroundAGreyInside) {
  struct Ring {
    int left, top, right, bottom, colour;
  };
  // Listed from the outside in, each ring one pixel inside the one before. The last spans 154 to
  // 486 across, which leaves 155 to 485 for the grey inside.
  const Ring rings[] = {{149, 68, 491, 411, 0}, {150, 69, 490, 410, 8}, {151, 70, 489, 409, 7},
                        {152, 71, 488, 408, 15}, {153, 72, 487, 407, 7}, {154, 73, 486, 406, 8}};
  for (const Ring& r : rings) {
    SCOPED_TRACE(r.left);
    for (int x = r.left; x <= r.right; ++x) {
      ASSERT_EQ(px(x, r.top), r.colour) << x;
      ASSERT_EQ(px(x, r.bottom), r.colour) << x;
    }
    for (int y = r.top; y <= r.bottom; ++y) {
      ASSERT_EQ(px(r.left, y), r.colour) << y;
      ASSERT_EQ(px(r.right, y), r.colour) << y;
    }
  }
  for (int y = 74; y <= 405; ++y)
    for (int x = 155; x <= 485; ++x) ASSERT_EQ(px(x, y), 7) << x << "," << y;
}

TEST_F(StaticScreen, CreditLineFillsColumnsOneToSeventyTwoOfTheLastRowWithoutScrolling) {
  // Columns count from 1: column 72 covers x from 568 to 575.
  const auto green_in_cell = [&](int column) {
    int n = 0;
    for (int y = 464; y < 480; ++y)
      for (int x = 8 * (column - 1); x < 8 * column; ++x) n += px(x, y) == 2;
    return n;
  };
  EXPECT_EQ(green_in_cell(1), 0);  // it opens with a blank
  EXPECT_GT(green_in_cell(2), 0);  // "D"
  EXPECT_GT(green_in_cell(72), 0);
  // Green anywhere else would mean the text ran on or was scrolled up a row.
  for (int y = 0; y < kPageHeight; ++y)
    for (int x = 0; x < kPageWidth; ++x) {
      if (px(x, y) == 2) {
        ASSERT_TRUE(y >= 464 && x < 576) << x << "," << y;
      }
    }
  // Row 30 is the last text row. The cursor rests just after the 72nd character, with no line
  // feed, which would scroll the page from here.
  EXPECT_EQ(t.p.text().row(), 30);
  EXPECT_EQ(t.p.text().column(), 73);
  // Every dot row of the text row still shows dots between the letters.
  for (int y = 464; y < 480; y += 3) {
    // Up to 192 dots lie on each of these rows; more than 20 must survive between the glyphs.
    int between = 0;
    for (int x = 2; x < 576; x += 3) between += px(x, y) == 0;
    EXPECT_GT(between, 20) << y;
  }
}

TEST(ScoreBox, RaisedBoxHasABlackEdgeWhiteTopLeftAndDarkGreyBottomRight) {
  HeadlessGame t;
  t.run([&] {
    t.p.set_screen_mode();
    // Colour 5 does not occur in the box, so a pixel left undrawn or drawn outside it stands out.
    t.p.clear_screen(5);
    t.g.draw_raised_box(180, 100, 460, 200);
  });
  // The order of the checks decides the corners: (459, 101) and (181, 199) each lie on a white and
  // a dark grey line, and white is tested first.
  const auto expected = [](int x, int y) {
    if (x < 180 || x > 460 || y < 100 || y > 200) return 5;
    if (x == 180 || x == 460 || y == 100 || y == 200) return 0;
    if (y == 101 || x == 181) return 15;
    if (x == 459 || y == 199) return 8;
    return 7;
  };
  for (int y = 95; y <= 205; ++y)
    for (int x = 175; x <= 465; ++x) ASSERT_EQ(t.pixel(x, y), expected(x, y)) << x << "," << y;
  EXPECT_EQ(t.pixel(459, 101), 15);
  EXPECT_EQ(t.pixel(181, 199), 15);
  EXPECT_EQ(t.pixel(459, 102), 8);
  EXPECT_EQ(t.pixel(182, 199), 8);
}

TEST(ScoreBox, PanelShowsTheEmbossedTitleTheFieldAndZero) {
  HeadlessGame t;
  t.run([&] {
    t.g.start_up();
    t.g.score = 0;
    t.g.draw_score_panel();
  });
  // Walks down x = 513, one pixel inside the panel's left edge. The white line there is
  // interrupted from 76 to 100 by the field: black at both ends, dark grey between.
  for (int y = 53; y <= 106; ++y) {
    int want;
    if (y == 53 || y == 106 || y == 76 || y == 100) want = 0;
    else if (y >= 77 && y <= 99) want = 8;
    else want = 15;
    ASSERT_EQ(t.pixel(513, y), want) << y;
  }
  // The field: black inside its dark grey rectangle, with the green " 0" from (516, 81).
  int green = 0;
  for (int y = 78; y <= 98; ++y)
    for (int x = 514; x <= 610; ++x) {
      const int c = t.pixel(x, y);
      // Two character cells, 16 by 16 pixels: the blank in 516 to 523 and the digit in 524 to 531.
      const bool in_text = x >= 516 && x <= 531 && y >= 81 && y <= 96;
      ASSERT_TRUE(c == 0 || (in_text && c == 2)) << x << "," << y;
      green += c == 2;
    }
  EXPECT_GT(green, 0);
  for (int x = 516; x <= 523; ++x)
    for (int y = 81; y <= 96; ++y) ASSERT_EQ(t.pixel(x, y), 0);  // the blank before the digit
  // The title: black letters with a white edge, on the panel's grey.
  int black = 0, white = 0;
  // 49 by 17 pixels: 48 by 16 for the letters, plus one column and one row for the shifted white
  // copy.
  for (int y = 58; y <= 74; ++y)
    for (int x = 538; x <= 586; ++x) {
      const int c = t.pixel(x, y);
      ASSERT_TRUE(c == 0 || c == 15 || c == 7) << x << "," << y;
      black += c == 0;
      white += c == 15;
      // The white copy lies one pixel right of and below the black one.
      if (c == 15) {
        // Holds only while the black copy lies on top; white drawn over it could hide the black
        // pixel that this one belongs to.
        ASSERT_EQ(t.pixel(x - 1, y - 1), 0) << x << "," << y;
      }
    }
  EXPECT_GT(black, 100);
  EXPECT_GT(white, 20);
  for (int y = 55; y <= 104; ++y) {
    // Leaves out the field together with the black lines above and below it, which are checked
    // above.
    if (y >= 76 && y <= 100) continue;
    for (int x = 514; x <= 610; ++x) {
      if (x < 538 || x > 586 || y < 58 || y > 74) {
        ASSERT_EQ(t.pixel(x, y), 7) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace dovrin
