// Text on the page: the glyphs, the cursor's print rules, the scroll, the draw modes and pixel texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host_headless/headless_host.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/text_glyphs.h"

namespace dovrin {
namespace {

TEST(Glyphs, BlankGlyphs) {
  // Three codes share the empty shape, so a printed one shows only as background, or not at all in
  // KeepBackground mode.
  for (const int g : {0, 32, 255})
    for (int r = 0; r < 16; ++r) EXPECT_EQ(kGlyphs[g][r], 0) << "glyph " << g << " row " << r;
}

TEST(Glyphs, KnownShapes) {
  // A glyph is 16 bytes, one per pixel row from the top, with bit 0x80 as the leftmost pixel. The
  // third byte of the A, 0x10, sets column 3 alone, and the 0x38 below it widens that to columns 2
  // to 4.
  const uint8_t letter_a[16] = {0, 0, 0x10, 0x38, 0x6c, 0xc6, 0xc6, 0xfe, 0xc6, 0xc6, 0xc6, 0xc6, 0, 0, 0, 0};
  const uint8_t smiley[16] = {0, 0, 0x7e, 0x81, 0xa5, 0x81, 0x81, 0xbd, 0x99, 0x81, 0x81, 0x7e, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(kGlyphs['A'], letter_a, 16), 0);
  EXPECT_EQ(std::memcmp(kGlyphs[1], smiley, 16), 0);
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(kGlyphs[219][r], 0xff) << "full block row " << r;
    EXPECT_EQ(kGlyphs[196][r], r == 7 ? 0xff : 0) << "horizontal line row " << r;
    EXPECT_EQ(kGlyphs[179][r], 0x18) << "vertical line row " << r;
  }
}

// Fixture for the page tests. The host must be declared before the platform, which is built on a
// reference to it, and attaching it lets calls scheduled with host.at reach p. The helpers read
// and write the page's bytes directly, so expectations do not depend on the drawing code under
// test.
struct TextTest : ::testing::Test {
  HeadlessHost host;
  Platform p{host};
  TextTest() { host.attach(p); }

  Text& text() { return p.text(); }
  uint8_t* pixels() { return p.page().pixels(); }
  // Takes zero-based pixel coordinates, one byte per pixel, and does no range check, so callers
  // must stay on the page.
  uint8_t& at(int x, int y) { return pixels()[y * kPageWidth + x]; }
  // Returns a copy, so later drawing cannot alter the picture it is compared with.
  std::vector<uint8_t> snapshot() { return {pixels(), pixels() + kPageWidth * kPageHeight}; }
  void paint(uint8_t colour) { std::memset(pixels(), colour, kPageWidth * kPageHeight); }
  // Every pixel row of text row r takes colour r, so moved rows can be told apart.
  void paint_rows_by_number() {
    // Pixel rows 0 to 15 get 1 and rows 464 to 479 get 30. Values above 15 are no palette colours
    // and serve purely as markers in the page's bytes.
    for (int y = 0; y < kPageHeight; ++y) std::memset(pixels() + y * kPageWidth, y / 16 + 1, kPageWidth);
  }
  // With the default argument, a plain call also asserts that no wrap is waiting.
  void expect_cursor(int row, int column, bool pending = false) {
    EXPECT_EQ(text().row(), row);
    EXPECT_EQ(text().column(), column);
    EXPECT_EQ(text().pending_wrap(), pending);
  }
  // The cell holds the glyph, set pixels in fg, unset ones in bg.
  bool cell_shows(int row, int column, uint8_t glyph, uint8_t fg, uint8_t bg) {
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 8; ++c) {
        const bool set = kGlyphs[glyph][r] & (0x80 >> c);
        // Text rows and columns count from 1 and pixels from 0: cell (3, 10) has its top left
        // pixel at x = 72, y = 32.
        if (at(8 * (column - 1) + c, 16 * (row - 1) + r) != (set ? fg : bg)) return false;
      }
    return true;
  }
  // With both colours equal the glyph's shape drops out, so this asks for 128 pixels of one
  // colour.
  bool cell_is(int row, int column, uint8_t colour) { return cell_shows(row, column, 0, colour, colour); }
};

TEST_F(TextTest, NewStateAndReset) {
  expect_cursor(1, 1);
  EXPECT_EQ(text().foreground(), 15);
  EXPECT_EQ(text().background(), 0);
  EXPECT_EQ(text().mode(), TextDrawMode::FillBackground);
  p.set_text_colors(3, 4);
  p.set_text_draw_mode(TextDrawMode::KeepBackground);
  // Printing at column 80 leaves a wrap waiting, so the reset has to clear that flag as well as
  // the position, colours and mode.
  p.set_cursor_position(5, 80);
  p.print_string("X", false);
  text().reset();
  expect_cursor(1, 1);
  EXPECT_EQ(text().foreground(), 15);
  EXPECT_EQ(text().background(), 0);
  EXPECT_EQ(text().mode(), TextDrawMode::FillBackground);
}

TEST_F(TextTest, SetTextColors) {
  struct Case {
    std::optional<int> fg, bg;
    int want_fg, want_bg, error;
  };
  // A missing value leaves that colour alone. A call with one bad value changes neither: {16, 2}
  // raises 5 and the background stays 0 although 2 is valid.
  const Case cases[] = {
      {3, std::nullopt, 3, 0, 0},  {std::nullopt, 4, 15, 4, 0}, {0, 15, 0, 15, 0},
      {16, 2, 15, 0, 5},           {2, -1, 15, 0, 5},           {std::nullopt, 16, 15, 0, 5},
  };
  for (const Case& c : cases) {
    text().reset();
    p.set_text_colors(c.fg, c.bg);
    EXPECT_EQ(text().foreground(), c.want_fg);
    EXPECT_EQ(text().background(), c.want_bg);
    EXPECT_EQ(p.steps().pending_error(), c.error);
    p.step(1);  // the report clears the error
  }
}

TEST_F(TextTest, SetCursorPositionRange) {
  // Rows run from 1 to 30 and columns from 1 to 80. A refused call must leave the waiting wrap in
  // place as well as the position.
  const std::pair<int, int> refused[] = {{0, 1}, {31, 1}, {30, 81}, {1, 0}, {-1, 5}};
  for (const auto& [row, column] : refused) {
    p.set_cursor_position(7, 80);
    p.print_string("X", false);  // pending wrap on
    p.set_cursor_position(row, column);
    EXPECT_EQ(p.steps().pending_error(), 5) << row << "," << column;
    expect_cursor(7, 80, true);
    // Without this step the error would stay pending and the next pass could not set its starting
    // position.
    p.step(1);
  }
  // Row 30 lies below the scrolling rows but is still a valid place for the cursor.
  p.set_cursor_position(30, 1);
  EXPECT_EQ(p.steps().pending_error(), 0);
  expect_cursor(30, 1);
}

TEST_F(TextTest, PrintDrawsAtTheCursorAndMovesOn) {
  p.set_text_colors(14, 1);
  p.set_cursor_position(3, 10);
  p.print_string("Ab", false);
  EXPECT_TRUE(cell_shows(3, 10, 'A', 14, 1));
  EXPECT_TRUE(cell_shows(3, 11, 'b', 14, 1));
  expect_cursor(3, 12);
  p.print_string("", true);
  expect_cursor(4, 1);
}

// The cursor never reaches column 81. Filling column 80 leaves it there with a flag, and the next
// character drawn makes the break first, so Y lands at (6, 1) and the cursor ends at (6, 2).
TEST_F(TextTest, PendingWrapAtColumn80) {
  p.set_cursor_position(5, 80);
  p.print_string("X", false);
  EXPECT_TRUE(cell_shows(5, 80, 'X', 15, 0));
  expect_cursor(5, 80, true);
  p.print_string("", false);  // an empty text leaves it waiting
  expect_cursor(5, 80, true);
  // From column 80 this text would need 632 + 320 = 952 pixels, far over 640, yet no break is made
  // while one is already waiting.
  p.wrap_before_print(std::string(40, 'w'));  // and so does the wrap test
  expect_cursor(5, 80, true);
  p.print_string("Y", false);
  EXPECT_TRUE(cell_shows(6, 1, 'Y', 15, 0));
  EXPECT_TRUE(cell_shows(5, 80, 'X', 15, 0));
  expect_cursor(6, 2);
}

TEST_F(TextTest, SetCursorPositionCancelsPendingWrap) {
  p.set_cursor_position(5, 80);
  p.print_string("X", false);
  // Setting the same cell again is enough to drop the wait, so Y replaces X instead of going to
  // row 6, and then starts a wait of its own.
  p.set_cursor_position(5, 80);
  expect_cursor(5, 80);
  p.print_string("Y", false);
  EXPECT_TRUE(cell_shows(5, 80, 'Y', 15, 0));
  EXPECT_TRUE(cell_is(6, 1, 0));
  expect_cursor(5, 80, true);
}

TEST_F(TextTest, LineBreaksAroundColumn80) {
  struct Case {
    int column;
    const char* text;
    bool line_break;
    int row, want_column;
    bool pending;
  };
  // In the first case A and B fill columns 79 and 80, then C makes the waiting break and leaves
  // the cursor at (6, 2). In the second the asked break uses up the wait, giving row 6 and not 7.
  // In the third byte 10 moves to row 6 and the asked break to row 7.
  const Case cases[] = {
      {79, "ABC", false, 6, 2, false},  // C goes to the next row
      {80, "A", true, 6, 1, false},     // passing column 80 is the only break
      {1, "A\n", true, 7, 1, false},    // a byte 10 does not stand in for the asked break
      {78, "\t", false, 5, 80, true},   // the tab's last blank fills column 80
  };
  for (const Case& c : cases) {
    // Also cancels a wrap left waiting by the previous case.
    p.set_cursor_position(5, c.column);
    p.print_string(c.text, c.line_break);
    expect_cursor(c.row, c.want_column, c.pending);
  }
  // An empty text with a line break after a pending wrap breaks once.
  p.set_cursor_position(5, 80);
  p.print_string("X", false);
  p.print_string("", true);
  expect_cursor(6, 1);
}

TEST_F(TextTest, WrapBeforePrint) {
  const std::string thirty(30, 'x');
  // 54 * 8 + 240 = 672 is over 640, so the cursor moves to the next row before anything is
  // printed.
  p.set_cursor_position(4, 55);
  p.wrap_before_print(thirty);
  expect_cursor(5, 1);
  p.set_cursor_position(4, 51);  // 50 * 8 + 240 = 640 still fits
  p.wrap_before_print(thirty);
  expect_cursor(4, 51);
  p.set_cursor_position(4, 1);
  // At column 1 a break would gain no room, so even a text of 4,000 pixels stays where it is.
  p.wrap_before_print(std::string(500, 'x'));
  expect_cursor(4, 1);
}

TEST_F(TextTest, LineBreakBelowTheViewScrollsRowsTwoToTwentyNine) {
  // A break from row 29 or row 30 ends the same way: rows 2 to 29 move up one, the old row 1 is
  // lost, row 29 is filled with the current background, and row 30 keeps its contents.
  for (const int start_row : {29, 30}) {
    paint_rows_by_number();
    p.set_text_colors(std::nullopt, 12);
    p.set_cursor_position(start_row, 5);
    p.print_string("", true);
    expect_cursor(29, 1);
    for (int row = 1; row <= 28; ++row) EXPECT_TRUE(cell_is(row, 40, row + 1)) << "row " << row;
    for (int column = 1; column <= 80; ++column) EXPECT_TRUE(cell_is(29, column, 12));
    for (int column = 1; column <= 80; ++column) EXPECT_TRUE(cell_is(30, column, 30));
  }
}

TEST_F(TextTest, BreakAboveTheBottomDoesNotScroll) {
  paint_rows_by_number();
  const auto before = snapshot();
  p.set_cursor_position(28, 3);
  p.print_string("", true);
  expect_cursor(29, 1);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(TextTest, TabDrawsBlanksToTheNextStop) {
  // Stops are at columns 1, 9, 17 and so on. A tab that starts on a stop goes on to the next one,
  // so 33 gives 41 and eight blanks.
  const std::pair<int, int> cases[] = {{30, 33}, {33, 41}, {1, 9}, {8, 9}, {9, 17}};
  for (const auto& [from, to] : cases) {
    paint(9);
    p.set_text_colors(15, 2);
    p.set_cursor_position(10, from);
    p.print_string("\t", false);
    expect_cursor(10, to);
    for (int column = 1; column <= 80; ++column) {
      const bool blank = column >= from && column < to;
      EXPECT_TRUE(cell_is(10, column, blank ? 2 : 9)) << "tab from " << from << " column " << column;
    }
  }
}

TEST_F(TextTest, FormFeedClearsToTheBackground) {
  paint_rows_by_number();
  p.set_text_colors(15, 4);
  p.set_cursor_position(12, 40);
  p.print_string("\x0c", false);
  expect_cursor(1, 1);
  // The whole page is filled, including row 30, which scrolling leaves alone.
  EXPECT_EQ(snapshot(), std::vector<uint8_t>(kPageWidth * kPageHeight, 4));
}

TEST_F(TextTest, CursorControlBytesDrawNothing) {
  struct Case {
    char byte;
    int row, column, want_row, want_column;
  };
  // Bytes 28 to 31 move right, left, up and down, 11 goes home, and 10 and 13 start a new row.
  // Sideways moves pass from one row to the next within rows 1 to 29 and stop at the ends of that
  // range. Row 30 stands apart: no move of 28 to 31 leaves it, and none of these cases scrolls.
  const Case cases[] = {
      {28, 5, 10, 5, 11},  {28, 5, 80, 6, 1},   {28, 28, 80, 29, 1}, {28, 29, 80, 29, 80},
      {28, 30, 80, 30, 80}, {28, 30, 5, 30, 6},  {29, 5, 10, 5, 9},   {29, 5, 1, 4, 80},
      {29, 2, 1, 1, 80},   {29, 29, 1, 28, 80}, {29, 1, 1, 1, 1},    {29, 30, 1, 30, 1},
      {29, 30, 5, 30, 4},  {30, 2, 5, 1, 5},    {30, 29, 5, 28, 5},  {30, 1, 5, 1, 5},
      {30, 30, 5, 30, 5},  {31, 1, 5, 2, 5},    {31, 28, 5, 29, 5},  {31, 29, 5, 29, 5},
      {31, 30, 5, 30, 5},  {11, 12, 40, 1, 1},  {10, 12, 40, 13, 1}, {13, 12, 40, 13, 1},
  };
  paint_rows_by_number();
  const auto before = snapshot();
  for (const Case& c : cases) {
    p.set_cursor_position(c.row, c.column);
    p.print_string(std::string(1, c.byte), false);
    EXPECT_EQ(text().row(), c.want_row) << int(c.byte) << " from " << c.row << "," << c.column;
    EXPECT_EQ(text().column(), c.want_column) << int(c.byte) << " from " << c.row << "," << c.column;
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(TextTest, BellPausesAQuarterSecond) {
  const auto before = snapshot();
  p.set_cursor_position(3, 3);
  p.print_string("\x07", false);
  EXPECT_EQ(host.slept_ms, 250);
  expect_cursor(3, 3);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(TextTest, ARequestToEndCutsTheBellsShortAndTheTextStillPrints) {
  host.at(95, [](Platform& q) { q.window_closed(); });
  p.set_cursor_position(3, 3);
  // At 250 ms a bell the full wait would be 30,000 ms. The request at 95 ms must be noticed within
  // 5 ms and silence the remaining bells too, while A and B still move the cursor from column 3 to
  // 5.
  p.print_string(std::string(120, '\x07') + "AB", false);  // half a minute of bells
  EXPECT_LE(host.slept_ms, 100);
  EXPECT_GE(host.slept_ms, 95);
  expect_cursor(3, 5);
}

TEST_F(TextTest, DrawModesOverADottedBackground) {
  auto dot = [](int x, int y) { return (x + y) % 2 == 0; };
  for (const auto mode : {TextDrawMode::KeepBackground, TextDrawMode::FillBackground}) {
    for (int y = 0; y < kPageHeight; ++y)
      for (int x = 0; x < kPageWidth; ++x) at(x, y) = dot(x, y) ? 6 : 0;
    p.set_text_draw_mode(mode);
    // Background 1 differs from both dot colours, so a filled pixel cannot pass for an untouched
    // one.
    p.set_text_colors(15, 1);
    p.set_cursor_position(2, 2);
    p.print_string("AB", false);
    p.draw_text_at_pixel(100, 100, "A");
    for (const auto& [left, top, glyph] : {std::tuple{8, 16, 'A'}, {16, 16, 'B'}, {100, 100, 'A'}})
      for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c) {
          const bool set = kGlyphs[uint8_t(glyph)][r] & (0x80 >> c);
          const int x = left + c, y = top + r;
          const int unset = mode == TextDrawMode::FillBackground ? 1 : (dot(x, y) ? 6 : 0);
          EXPECT_EQ(at(x, y), set ? 15 : unset) << x << "," << y;
        }
    EXPECT_EQ(at(24, 16), dot(24, 16) ? 6 : 0);  // beside the text nothing changes
  }
}

TEST_F(TextTest, DrawTextAtPixelClipsAtThePageEdge) {
  p.set_cursor_position(4, 7);
  p.set_text_colors(13, 0);
  // Only 4 columns and 10 rows of the first block are on the page. The other two blocks start
  // beyond x = 639 and must vanish, not run on into the left edge of the page.
  p.draw_text_at_pixel(636, 470, "\xdb\xdb\xdb");
  int drawn = 0;
  for (uint8_t v : snapshot()) drawn += v == 13;
  EXPECT_EQ(drawn, 4 * 10);
  for (int y = 470; y < 480; ++y)
    for (int x = 636; x < 640; ++x) EXPECT_EQ(at(x, y), 13);
  expect_cursor(4, 7);
}

TEST_F(TextTest, DrawTextAtPixelDrawsControlBytesAsGlyphs) {
  p.set_cursor_position(5, 80);
  p.print_string("X", false);
  p.set_text_colors(15, 2);
  // Pixel (16, 32) is the corner of cell (3, 3). Printed at the cursor, these bytes would move it
  // or clear the page; here they are plain shapes, and the waiting wrap survives.
  p.draw_text_at_pixel(16, 32, "\n\x0c\t");  // cells (3, 3) to (3, 5)
  EXPECT_TRUE(cell_shows(3, 3, '\n', 15, 2));
  EXPECT_TRUE(cell_shows(3, 4, 0x0c, 15, 2));
  EXPECT_TRUE(cell_shows(3, 5, '\t', 15, 2));
  expect_cursor(5, 80, true);
}

TEST_F(TextTest, DrawTextAtPixelCutsFractionsTowardZero) {
  struct Case {
    float x, y;
    int first_x, last_x, first_y, last_y;  // the block's pixels
  };
  // The cut is made for each pixel after its offset is added. At x = -0.5 the eight columns fall
  // at -0.5 to 6.5, which gives pixels 0 to 6; cutting the start once would give 0 to 7.
  const Case cases[] = {
      {10.7f, 20.9f, 10, 17, 20, 35},
      {-0.5f, -8.0f, 0, 6, 0, 7},     // -0.5 and 0.5 both fall on pixel 0
      {-3.0f, 470.0f, 0, 4, 470, 479},
  };
  for (const Case& c : cases) {
    paint(0);
    p.draw_text_at_pixel(c.x, c.y, "\xdb");
    for (int y = 0; y < kPageHeight; ++y)
      for (int x = 0; x < 24; ++x) {
        const bool inside = x >= c.first_x && x <= c.last_x && y >= c.first_y && y <= c.last_y;
        ASSERT_EQ(at(x, y), inside ? 15 : 0) << c.x << "," << c.y << " at " << x << "," << y;
      }
  }
}

TEST_F(TextTest, NegativeFractionsCutTowardZeroNotDown) {
  // Smiley row 3 is #......#; at x = -0.5 its columns 0 and 1 both land on pixel 0.
  p.set_text_draw_mode(TextDrawMode::KeepBackground);
  p.draw_text_at_pixel(-0.5f, -3.0f, "\x01");
  // Column 0 sets pixel 0, and the unset column 1 leaves it alone in this mode. Column 7 falls at
  // 6.5, so pixel 6 is set. Rounding down would put column 0 at -1, off the page, and pixel 0
  // would stay 0.
  const uint8_t want[8] = {15, 0, 0, 0, 0, 0, 15, 0};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(at(x, 0), want[x]) << x;
}

TEST_F(TextTest, NothingHappensWhileAnErrorIsPending) {
  paint_rows_by_number();
  const auto before = snapshot();
  // Close to the bottom right, so that a print slipping through would wrap and scroll, and the
  // form feed would clear the page.
  p.set_cursor_position(29, 78);
  p.steps().raise_runtime_error(62);
  p.set_text_colors(1, 2);
  p.set_text_draw_mode(TextDrawMode::KeepBackground);
  p.set_cursor_position(3, 3);
  p.wrap_before_print(std::string(40, 'x'));
  p.print_string("abc\x0c", true);
  p.draw_text_at_pixel(0, 0, "abc");
  // This position is out of range and would raise 5 by itself; the pending 62 must not be
  // replaced.
  p.set_cursor_position(0, 0);
  EXPECT_EQ(p.steps().pending_error(), 62);
  EXPECT_EQ(snapshot(), before);
  expect_cursor(29, 78);
  EXPECT_EQ(text().foreground(), 15);
  EXPECT_EQ(text().background(), 0);
  EXPECT_EQ(text().mode(), TextDrawMode::FillBackground);
}

}  // namespace
}  // namespace dovrin
