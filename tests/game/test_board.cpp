// test_board.cpp -- new random balls, the ball picture and the board set-up of a new game.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "support/board_moves.h"
#include "support/headless_game.h"

namespace dovrin {
namespace {

using testing::has_line;
using testing::HeadlessGame;

constexpr float kGameOver = 0, kPlaying = 1;
// The colour of each draw n = floor(7 r) + 1, n = 1..7.
constexpr float kColourOfDraw[8] = {0, 1, 2, 11, 4, 13, 9, 14};

// The random values a platform seeded with `seed` gives, in order.
std::vector<float> random_values(double seed, size_t count) {
  // Seeding replaces bits 8 to 23 of the generator's state and keeps the low 8, so equal seeds
  // give equal sequences only from equal low bytes. A new Platform starts at 0x50000, whose low
  // byte is 0, which is why the values come from a fresh one.
  HeadlessHost host;
  Platform p(host);
  p.seed_random(seed);
  std::vector<float> values(count);
  for (float& v : values) v = p.next_random();
  return values;
}

// The pixels of the ball outline of radius 17 around (0, 0).
std::set<std::pair<int, int>> outline17() {
  // One eighth of the circle, from the axis to the diagonal; the loops mirror it by sign and by
  // swapping the axes.
  const int pairs[][2] = {{17, 0}, {17, 1}, {17, 2}, {17, 3}, {17, 4}, {16, 5}, {16, 6},
                          {16, 7}, {15, 8}, {14, 9}, {14, 10}, {13, 11}, {12, 12}};
  // A set, because the mirroring repeats points: (17, 0) and (12, 12) give 4 points each, not 8.
  // With 8 for each of the other 11 pairs that makes 96.
  std::set<std::pair<int, int>> s;
  for (const auto& ab : pairs)
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        s.insert({sx * ab[0], sy * ab[1]});
        s.insert({sx * ab[1], sy * ab[0]});
      }
  return s;
}

TEST(CreateBall, ColourFollowsTheDrawAndIsNeverGreyOrBlack) {
  const double seed = 4321;
  const auto values = random_values(seed, 700);
  HeadlessGame t;
  std::set<float> seen;
  t.run([&] {
    t.p.set_screen_mode();
    t.g.ball_radius = 17;
    t.p.seed_random(seed);
    // Each call of create_ball has to take exactly one draw, or the colours fall out of step with
    // the list.
    for (float v : values) {
      t.g.loop_col = 3;
      t.g.loop_row = 5;
      t.g.create_ball();
      // For example v = 0.3 gives floor(2.1) + 1 = 3, which is colour 11.
      const int n = static_cast<int>(std::floor(7.0f * v)) + 1;
      ASSERT_EQ(t.g.new_ball_colour, kColourOfDraw[n]) << v;
      ASSERT_EQ(t.g.board[3][5], t.g.new_ball_colour);
      seen.insert(t.g.new_ball_colour);
    }
  });
  // All seven ball colours have to turn up in the 700 draws; black 0 and grey 7 are not among
  // them.
  EXPECT_EQ(seen, (std::set<float>{1, 2, 4, 9, 11, 13, 14}));
}

// The edge case is rounding: 7 * (1 - 2^-24) is about 4.2e-7 below 7, and floats there are about
// 4.8e-7 apart, so the product becomes the float just under 7. Its floor is 6 and n is 7; a
// product rounded up to 7 would give n = 8, past the last colour.
TEST(CreateBall, LargestGeneratorValueStillGivesYellow) {
  // Find where the generator reaches its largest value, then let create_ball take that draw.
  const float largest = 1.0f - 1.0f / 16777216.0f;
  HeadlessHost host;
  Platform ref(host);
  ref.seed_random(1);
  // Counts the draws that come before the largest value, so that discarding as many below leaves
  // that value for create_ball. The state has 24 bits, so 2^25 draws go round it at least twice
  // and the limit only stops an endless search.
  long index = 0;
  while (ref.next_random() != largest) ASSERT_LT(++index, 1L << 25);
  HeadlessGame t;
  t.run([&] {
    t.p.set_screen_mode();
    t.g.ball_radius = 17;
    t.p.seed_random(1);
    for (long i = 0; i < index; ++i) t.p.next_random();
    t.g.loop_col = 1;
    t.g.loop_row = 1;
    t.g.create_ball();
  });
  EXPECT_EQ(t.g.new_ball_colour, 14);
}

TEST(CreateBall, BallPictureIs96OutlinePixelsAround869OfItsColour) {
  // In the black case the outline and the inside have the same colour, so the loop below tells
  // them apart by position.
  for (float colour : {14.0f, 1.0f, 0.0f}) {
    SCOPED_TRACE(colour);
    HeadlessGame t;
    t.run([&] {
      t.p.set_screen_mode();
      // A grey ground lets every pixel the ball does not touch be recognised as 7.
      t.p.draw_line_or_box(155, 75, 485, 405, 7, BoxKind::Filled);
      t.g.ball_radius = 17;
      t.g.draw_ball(4, 6, colour);
    });
    const int x0 = 40 * 4 + 140, y0 = 40 * 6 + 60;
    const auto outline = outline17();
    ASSERT_EQ(outline.size(), 96u);
    int inside = 0;
    // The window reaches 20 pixels each way from the centre (300, 300), beyond the radius of 17,
    // so a stray pixel around the ball is caught as well.
    for (int y = 40 * 6 + 40; y <= 40 * 6 + 80; ++y)
      for (int x = 40 * 4 + 120; x <= 40 * 4 + 160; ++x) {
        const int c = t.pixel(x, y);
        const int dx = x - x0, dy = y - y0;
        if (outline.count({dx, dy})) {
          ASSERT_EQ(c, 0) << dx << "," << dy;
        } else if (c != 7) {
          ASSERT_EQ(c, colour) << dx << "," << dy;
          ASSERT_LT(dx * dx + dy * dy, 17 * 17) << dx << "," << dy;
          ++inside;
        }
      }
    EXPECT_EQ(inside, 869);
  }
}

TEST(CreateBall, PresentsOnceWhilePlayingAndNeverInTheSetUp) {
  HeadlessGame t;
  // Starting at -1, neither count can pass if the body stops early.
  int64_t playing = -1, game_over = -1;
  t.run([&] {
    t.p.set_screen_mode();
    t.g.ball_radius = 17;
    t.p.present_frame();
    t.g.loop_col = 2;
    t.g.loop_row = 2;
    int64_t before = t.host.frame_count;
    t.g.game_state = kGameOver;
    t.g.create_ball();
    game_over = t.host.frame_count - before;
    before = t.host.frame_count;
    t.g.loop_row = 3;
    t.g.game_state = kPlaying;
    t.g.create_ball();
    playing = t.host.frame_count - before;
  });
  EXPECT_EQ(game_over, 0);
  EXPECT_EQ(playing, 1);
}

// A seed whose first 64 draws hold no line: the set-up then takes exactly those, column by column.
TEST(SetUp, FillsColumnByColumnFromTheTopAndStopsAtTheFirstCallThatFindsNothing) {
  // Tries seeds until one fills the board without a line. Value i belongs to column i / 8 + 1 and
  // row i % 8 + 1, so i = 10 is column 2, row 3. The 65th value is kept to show later that the
  // set-up drew exactly 64.
  double seed = 0;
  std::vector<float> values;
  Board expected{};
  for (;; seed += 1) {
    values = random_values(seed, 65);
    for (int i = 0; i < 64; ++i) expected[i / 8 + 1][i % 8 + 1] = kColourOfDraw[int(std::floor(7.0f * values[i])) + 1];
    if (!has_line(expected)) break;
  }
  HeadlessGame t;
  float next_after = -1;
  t.run([&] {
    t.g.start_up();
    // Seeded after start_up, which sets a seed of its own from the time of day.
    t.p.seed_random(seed);
    t.g.set_up_board();
    next_after = t.p.next_random();
  });
  EXPECT_EQ(t.g.board, expected);
  EXPECT_EQ(next_after, values[64]);  // nothing was refilled
  EXPECT_EQ(t.g.removed_count, 0);
  EXPECT_EQ(t.g.game_state, kGameOver);
  // The column counter is left one past the last column.
  EXPECT_EQ(t.g.loop_col, 9);
}

TEST(SetUp, FinishedBoardNeverHoldsALineOrAnEmptyCellAndShowsEveryBall) {
  HeadlessGame t;
  t.run([&] {
    t.g.start_up();
    for (int seed = 0; seed < 300; ++seed) {
      // The generator's low 8 bits carry over from the board before, so a seed that fails here
      // need not give the same board when run alone; repeat the loop from 0.
      t.p.seed_random(seed);
      t.g.set_up_board();
      ASSERT_FALSE(has_line(t.g.board)) << seed;
      for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 8; ++r) {
          ASSERT_NE(t.g.board[c][r], 0) << seed;
          ASSERT_EQ(t.pixel(40 * c + 140, 40 * r + 60), t.g.board[c][r]) << seed;
          ASSERT_EQ(t.g.match_marks[c][r], 0);
        }
    }
  });
}

// The start-up's time of day (noon on the headless clock) fixes the seed, and so the first board.
TEST(SetUp, FirstBoardOfAFixedSeedIsFixed) {
  // golden[c - 1][r - 1]: one row of text per column, from the top.
  const float golden[8][8] = {
      {9, 11, 1, 13, 1, 4, 9, 13},
      {2, 11, 14, 13, 14, 11, 4, 13},
      {13, 13, 2, 4, 1, 2, 4, 2},
      {13, 9, 2, 13, 1, 13, 13, 11},
      {2, 11, 14, 2, 14, 2, 4, 14},
      {1, 2, 1, 9, 2, 2, 13, 1},
      {13, 1, 13, 13, 11, 14, 14, 4},
      {14, 1, 11, 2, 9, 11, 1, 11},
  };
  HeadlessGame t;
  float set_up_score = -1;
  t.run([&] {
    t.g.start_up();
    t.g.new_game();
  });
  // A second game stops after the set-up, because new_game clears the score before it could be
  // read from the first.
  HeadlessGame u;
  u.run([&] {
    u.g.start_up();
    u.g.set_up_board();
    set_up_score = u.g.score;
  });
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(t.g.board[c][r], golden[c - 1][r - 1]) << c << "," << r;
  EXPECT_TRUE(testing::page_matches(t.p, 0xdd8d5dbbfc080b74));
  EXPECT_GT(set_up_score, 0);  // the set-up's cascade scored ...
  EXPECT_EQ(t.g.score, 0);     // ... and the game starts from 0 all the same
  EXPECT_EQ(t.g.game_state, kPlaying);
  EXPECT_EQ(t.g.selection.count, 0);
  EXPECT_EQ(t.g.selection.first.col, 0);
  EXPECT_EQ(t.g.selection.second.row, 0);
}

TEST(NewGame, LaterGamesShowOnlyTheFinishedBoardAndForgetQueuedClicks) {
  HeadlessGame t;
  int64_t frames = -1;
  uint32_t left_queued = 1;
  t.run([&] {
    t.g.start_up();
    t.g.new_game();
    t.g.game_state = 2;
    t.g.score = 17;
    t.g.selection.count = 1;
    t.g.selection.first = {3, 3};
    // A whole click is left in the queue unhandled; if new_game kept it, it would act on the new
    // board.
    t.p.mouse_button(kMouseLeft, true, 300, 200);
    t.p.mouse_button(kMouseLeft, false, 300, 200);
    const int64_t before = t.host.frame_count;
    t.g.new_game();
    frames = t.host.frame_count - before;
    left_queued = t.p.input().mouse_events_waiting();
  });
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(left_queued, 0u);
  EXPECT_EQ(t.g.click_state, 0);
  EXPECT_EQ(t.g.score, 0);
  EXPECT_EQ(t.g.selection.count, 0);
  EXPECT_EQ(t.g.selection.first.col, 0);
  ASSERT_EQ(t.host.last_frame.size(), testing::kPageBytes);
  // The frame holds RGB values and the page palette indices. Their equality shows that nothing was
  // drawn after the one frame was presented.
  for (size_t i = 0; i < testing::kPageBytes; ++i) ASSERT_EQ(t.host.last_frame[i], kPalette[t.p.page().pixels()[i]]) << i;
}

}  // namespace
}  // namespace dovrin
