// test_matches.cpp -- the match resolution: which balls go, in what order, the points, the rings,
// the drains of the mouse queue and the refill, also of columns that lose six balls or more, and
// the frames a player sees of the rings and the refill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/headless_game.h"

namespace dovrin {
namespace {

using testing::BoundaryProbe;
using testing::DrainCounter;
using testing::HeadlessGame;

constexpr float kGameOver = 0, kPlaying = 1;
constexpr float kYellow = 14;
constexpr float kColourOfDraw[8] = {0, 1, 2, 11, 4, 13, 9, 14};
constexpr double kSeed = 777;

struct At {
  int c, r;
  bool operator==(const At&) const = default;
};

// Six colours, neighbours always different: no line anywhere, and no yellow.
Board base_board() {
  constexpr float colours[6] = {1, 2, 4, 9, 11, 13};
  Board b{};
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r) b[c][r] = colours[(c + 2 * r) % 6];
  return b;
}

std::vector<At> run_of(At from, int dc, int dr, int n) {
  std::vector<At> cells;
  for (int i = 0; i < n; ++i) cells.push_back({from.c + i * dc, from.r + i * dr});
  return cells;
}

std::vector<At> join(std::vector<At> a, const std::vector<At>& b) {
  for (const At& x : b)
    if (std::find(a.begin(), a.end(), x) == a.end()) a.push_back(x);
  return a;
}

float colour_of_draw(float v) { return kColourOfDraw[static_cast<int>(std::floor(7.0f * v)) + 1]; }

std::vector<float> draws_of_seed(size_t n) {
  HeadlessHost host;
  Platform p(host);
  p.seed_random(kSeed);
  std::vector<float> colours(n);
  for (float& c : colours) c = colour_of_draw(p.next_random());
  return colours;
}

// Every frame presented from now on, as palette indices.
struct Presented {
  explicit Presented(HeadlessHost& host) {
    host.on_frame = [this](const std::vector<uint32_t>& rgb) {
      std::vector<uint8_t> page(rgb.size());
      uint32_t last_rgb = kPalette[0];
      uint8_t last = 0;
      for (size_t i = 0; i < rgb.size(); ++i) {
        if (rgb[i] != last_rgb)
          for (uint8_t k = 0; k < 16; ++k)
            if (kPalette[k] == rgb[i]) {
              last_rgb = rgb[i];
              last = k;
            }
        page[i] = last;
      }
      frames.push_back(std::move(page));
    };
  }
  int at(size_t frame, int x, int y) const { return frames.at(frame)[size_t(y) * kPageWidth + x]; }
  std::vector<std::vector<uint8_t>> frames;
};

// What one call did, as the tests look at it.
struct Outcome {
  Board before{}, after{};
  std::vector<At> removed;  // in the order the cells turned empty
  int drains = 0;
  int64_t removal_frames = 0, call_frames = 0;
  int64_t removal_ms = 0, call_ms = 0;
  uint64_t hash_before = 0, hash_after = 0;
  float removed_count = -1, score_before = 0, score_after = 0;
  bool marks_clear = false;
  uint32_t mouse_left = 99;
};

// A board on a drawn page with the score panel in place, then one call of resolve_matches.
struct Rig {
  HeadlessGame t;

  void prepare(const std::vector<At>& yellow, const std::vector<At>& empty, float state) {
    t.p.set_screen_mode();
    t.p.draw_line_or_box(155, 75, 485, 405, 7, BoxKind::Filled);
    t.g.ball_radius = 17;
    t.g.score = 40;
    t.g.draw_score_panel();
    t.p.present_frame();
    t.g.board = base_board();
    for (const At& a : yellow) t.g.board[a.c][a.r] = kYellow;
    for (const At& a : empty) t.g.board[a.c][a.r] = 0;
    for (int c = 1; c <= 8; ++c)
      for (int r = 1; r <= 8; ++r)
        if (t.g.board[c][r] != 0) t.g.draw_ball(c, r, t.g.board[c][r]);
    t.p.seed_random(kSeed);
    t.g.game_state = state;
    t.g.refill_pass = 0;
  }

  Outcome call() {
    Outcome o;
    o.before = t.g.board;
    o.hash_before = testing::page_hash(t.p);
    o.score_before = t.g.score;
    const int64_t frames0 = t.host.frame_count, us0 = t.host.now_us();
    Board last = t.g.board;
    bool refill_seen = false;
    {
      DrainCounter drains(t.p);
      BoundaryProbe watch(t.p, [&] {
        if (!refill_seen && t.g.refill_pass >= 1) {
          refill_seen = true;
          o.removal_frames = t.host.frame_count - frames0;
          o.removal_ms = (t.host.now_us() - us0) / 1000;
        }
        if (!refill_seen)
          for (int c = 1; c <= 8; ++c)
            for (int r = 1; r <= 8; ++r)
              if (last[c][r] != 0 && t.g.board[c][r] == 0) o.removed.push_back({c, r});
        last = t.g.board;
      });
      t.g.resolve_matches();
      o.drains = drains.drains;
    }
    o.call_frames = t.host.frame_count - frames0;
    o.call_ms = (t.host.now_us() - us0) / 1000;
    if (!refill_seen) {
      o.removal_frames = o.call_frames;
      o.removal_ms = o.call_ms;
    }
    o.after = t.g.board;
    o.hash_after = testing::page_hash(t.p);
    o.removed_count = t.g.removed_count;
    o.score_after = t.g.score;
    o.marks_clear = true;
    for (const auto& column : t.g.match_marks)
      for (float m : column) o.marks_clear = o.marks_clear && m == 0;
    o.mouse_left = t.p.input().mouse_events_waiting();
    return o;
  }

  // Every cell holds a ball and shows exactly its picture.
  void expect_every_cell_shows_its_ball() {
    HeadlessGame ref;
    ref.run([&] {
      ref.p.set_screen_mode();
      ref.p.draw_line_or_box(155, 75, 485, 405, 7, BoxKind::Filled);
      ref.g.ball_radius = 17;
      for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 8; ++r) ref.g.draw_ball(c, r, t.g.board[c][r]);
    });
    for (int c = 1; c <= 8; ++c)
      for (int r = 1; r <= 8; ++r) {
        ASSERT_NE(t.g.board[c][r], 0) << c << "," << r;
        for (int y = 40 * r + 40; y <= 40 * r + 80; ++y)
          for (int x = 40 * c + 120; x <= 40 * c + 160; ++x) {
            ASSERT_EQ(t.pixel(x, y), ref.pixel(x, y)) << "cell " << c << "," << r << " at " << x << "," << y;
          }
      }
  }
};

// One call on the base board with the given yellow cells, in the given game state.
Outcome resolve_with(Rig& rig, const std::vector<At>& yellow, float state) {
  Outcome o;
  rig.t.run([&] {
    rig.prepare(yellow, {}, state);
    o = rig.call();
  });
  return o;
}

TEST(Resolve, LinesAreRemovedInColumnOrderAndScoredOnePointABall) {
  struct Case {
    const char* what;
    std::vector<At> yellow;
    std::vector<At> removed;  // in order
  };
  const auto row5 = run_of({3, 5}, 1, 0, 3), col3 = run_of({3, 3}, 0, 1, 3);
  const std::vector<Case> cases = {
      {"five in a row", run_of({2, 4}, 1, 0, 5), run_of({2, 4}, 1, 0, 5)},
      {"L", join(row5, col3), {{3, 3}, {3, 4}, {3, 5}, {4, 5}, {5, 5}}},
      {"T", join(run_of({4, 2}, 1, 0, 3), run_of({5, 2}, 0, 1, 3)), {{4, 2}, {5, 2}, {5, 3}, {5, 4}, {6, 2}}},
      {"cross", join(run_of({2, 6}, 1, 0, 3), run_of({3, 5}, 0, 1, 3)), {{2, 6}, {3, 5}, {3, 6}, {3, 7}, {4, 6}}},
      {"two separate lines", join(run_of({5, 2}, 1, 0, 3), run_of({2, 5}, 0, 1, 3)),
       {{2, 5}, {2, 6}, {2, 7}, {5, 2}, {6, 2}, {7, 2}}},
      {"a run of four down a column", run_of({8, 2}, 0, 1, 4), run_of({8, 2}, 0, 1, 4)},
  };
  for (float state : {kPlaying, kGameOver}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (state == kPlaying ? ", playing" : ", setting up"));
      Rig rig;
      const Outcome o = resolve_with(rig, c.yellow, state);
      const int n = static_cast<int>(c.removed.size());
      EXPECT_EQ(o.removed, c.removed);
      EXPECT_EQ(o.removed_count, n);
      EXPECT_EQ(o.score_after, o.score_before + n);
      EXPECT_TRUE(o.marks_clear);
      const bool playing = state == kPlaying;
      EXPECT_EQ(o.removal_frames, playing ? 18 * n : 0);
      EXPECT_EQ(o.removal_ms, playing ? 170 * n : 0);
      if (!playing) {
        EXPECT_EQ(o.call_frames, 0);
      }
      EXPECT_EQ(o.drains, 224 + (playing ? 17 * n : 0) + 280);
      rig.expect_every_cell_shows_its_ball();
    }
  }
}

// The rings wipe a ball from its black outline inwards: the first ring takes the outline alone, and
// by the ninth (radius 9) the outer part is grey while the middle still shows the ball.
TEST(Resolve, RemovalRingsWipeTheBallFromItsOutlineInwards) {
  Rig rig;
  Presented shown(rig.t.host);
  std::vector<uint8_t> page_before;
  rig.t.run([&] {
    rig.prepare(run_of({2, 4}, 1, 0, 3), {}, kPlaying);
    page_before.assign(rig.t.p.page().pixels(), rig.t.p.page().pixels() + testing::kPageBytes);
    shown.frames.clear();
    rig.t.g.resolve_matches();
  });
  // (2, 4) goes first: frames 0 to 16 are its rings.
  ASSERT_GE(shown.frames.size(), 17u);
  const int x0 = 40 * 2 + 140, y0 = 40 * 4 + 60;
  const int yellow = static_cast<int>(kYellow);
  {
    SCOPED_TRACE("first ring");
    int outline = 0;
    for (int dy = -17; dy <= 17; ++dy)
      for (int dx = -17; dx <= 17; ++dx) {
        const int was = page_before[size_t(y0 + dy) * kPageWidth + x0 + dx];
        const int now = shown.at(0, x0 + dx, y0 + dy);
        if (was == 0) {
          ++outline;
          ASSERT_EQ(now, 7) << "the outline is grey at " << dx << "," << dy;
        } else {
          ASSERT_EQ(now, was) << "the rest still shows the ball at " << dx << "," << dy;
        }
      }
    EXPECT_EQ(outline, 96);
  }
  {
    SCOPED_TRACE("ninth ring");
    for (int dy = -17; dy <= 17; ++dy)
      for (int dx = -17; dx <= 17; ++dx)
        if (dx * dx + dy * dy <= 8 * 8) {
          ASSERT_EQ(shown.at(8, x0 + dx, y0 + dy), yellow) << "inside radius 8 at " << dx << "," << dy;
        }
    for (int d = 9; d <= 17; ++d) {
      SCOPED_TRACE(d);
      EXPECT_EQ(shown.at(8, x0 + d, y0), 7);
      EXPECT_EQ(shown.at(8, x0 - d, y0), 7);
      EXPECT_EQ(shown.at(8, x0, y0 + d), 7);
      EXPECT_EQ(shown.at(8, x0, y0 - d), 7);
    }
  }
}

TEST(Resolve, CallThatFindsNoLineDrawsNothingButStillDrainsTheQueue) {
  struct Case {
    const char* what;
    std::vector<At> empty;
  };
  const Case cases[] = {
      {"no line", {}},
      // Play leaves no empty cell (the refill fills every column); this board gets them by hand.
      {"empty cells in a row and down a column are no line",
       join(run_of({1, 4}, 1, 0, 4), run_of({7, 1}, 0, 1, 3))},
  };
  for (float state : {kPlaying, kGameOver})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Rig rig;
      Outcome o;
      rig.t.run([&] {
        rig.prepare({}, c.empty, state);
        rig.t.g.match_marks[2][2] = 1;  // left over from nothing: the call clears it
        o = rig.call();
      });
      EXPECT_EQ(o.removed_count, 0);
      EXPECT_EQ(o.score_after, o.score_before);
      EXPECT_EQ(o.after, o.before);
      EXPECT_EQ(o.hash_after, o.hash_before);
      EXPECT_EQ(o.call_frames, 0);
      EXPECT_EQ(o.call_ms, 0);
      EXPECT_EQ(o.drains, 224);
      EXPECT_TRUE(o.marks_clear);
    }
}

// The refill: columns move down by as many cells as they lost and take new balls at the top, the
// first one made ending lowest. A column that loses six, seven or all eight balls is full too,
// wherever it lost them; passes past the fifth run over the whole board while any cell is empty.
TEST(Resolve, RefillLetsColumnsDropAndFillsThemFromTheTop) {
  const auto draws = draws_of_seed(16);
  struct Case {
    const char* what;
    std::vector<At> yellow;
    int passes;
    // Expected board from the board before the call.
    std::function<Board(const Board&)> expected;
  };
  // Column c lost its h yellow balls: the others keep their order at the bottom, and above them
  // the ball made in pass p, with draw number draw_of_pass(p), ends in row h + 1 - p.
  const auto refill_column = [&](Board& e, const Board& b, int c, const std::function<int(int)>& draw_of_pass) {
    std::vector<float> kept;
    for (int r = 1; r <= 8; ++r)
      if (b[c][r] != kYellow) kept.push_back(b[c][r]);
    const int h = 8 - static_cast<int>(kept.size());
    for (int pass = 1; pass <= h; ++pass) e[c][h + 1 - pass] = draws[draw_of_pass(pass)];
    for (int i = 0; i < 8 - h; ++i) e[c][h + 1 + i] = kept[i];
  };
  // The only column that lost balls takes one draw a pass.
  const auto one_column = [&](int c) {
    return [=](const Board& b) {
      Board e = b;
      refill_column(e, b, c, [](int pass) { return pass - 1; });
      return e;
    };
  };
  const std::vector<Case> cases = {
      {"row 8, columns 1 to 3", run_of({1, 8}, 1, 0, 3), 5,
       [&](const Board& b) {
         Board e = b;
         for (int c = 1; c <= 3; ++c) {
           for (int r = 8; r >= 2; --r) e[c][r] = b[c][r - 1];
           e[c][1] = draws[c - 1];
         }
         return e;
       }},
      {"rows 6 to 8 of column 4", run_of({4, 6}, 0, 1, 3), 5, one_column(4)},
      {"six of column 6", run_of({6, 3}, 0, 1, 6), 6, one_column(6)},
      {"seven of column 6", run_of({6, 2}, 0, 1, 7), 7, one_column(6)},
      {"all eight of column 6", run_of({6, 1}, 0, 1, 8), 8, one_column(6)},
      {"six of column 6 in two runs", join(run_of({6, 1}, 0, 1, 3), run_of({6, 5}, 0, 1, 3)), 6, one_column(6)},
      {"six at the top of column 6", run_of({6, 1}, 0, 1, 6), 6, one_column(6)},
      // Passes 1 to 6 make a ball in column 3, then one in column 6; pass 7 only in column 3.
      {"seven of column 3 and six of column 6", join(run_of({3, 2}, 0, 1, 7), run_of({6, 3}, 0, 1, 6)), 7,
       [&](const Board& b) {
         Board e = b;
         refill_column(e, b, 3, [](int pass) { return pass <= 6 ? 2 * (pass - 1) : 12; });
         refill_column(e, b, 6, [](int pass) { return 2 * pass - 1; });
         return e;
       }},
  };
  for (float state : {kPlaying, kGameOver})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (state == kPlaying ? ", playing" : ", setting up"));
      Rig rig;
      const Outcome o = resolve_with(rig, c.yellow, state);
      const int n = static_cast<int>(c.yellow.size());
      EXPECT_EQ(o.removed_count, n);
      EXPECT_EQ(o.after, c.expected(o.before));
      EXPECT_EQ(o.drains, 224 + (state == kPlaying ? 17 * n : 0) + 56 * c.passes);
      EXPECT_EQ(rig.t.g.refill_pass, c.passes + 1);
      EXPECT_TRUE(o.marks_clear);
      rig.expect_every_cell_shows_its_ball();
    }
}

// During play every move of the refill and every new ball is presented: the balls fall one cell at
// a time instead of jumping to their places.
TEST(Resolve, RefillDuringPlayShowsTheBallsFallingCellByCell) {
  Rig rig;
  Presented shown(rig.t.host);
  Outcome o;
  std::vector<uint8_t> page_after;
  rig.t.run([&] {
    rig.prepare(run_of({1, 8}, 1, 0, 3), {}, kPlaying);
    shown.frames.clear();
    o = rig.call();
    page_after.assign(rig.t.p.page().pixels(), rig.t.p.page().pixels() + testing::kPageBytes);
  });
  ASSERT_EQ(o.removal_frames, 3 * 18);
  ASSERT_EQ(static_cast<int64_t>(shown.frames.size()), o.call_frames);
  // Columns 1 to 3 each: seven moves, from row 8 up, then the new ball in row 1.
  ASSERT_EQ(o.call_frames - o.removal_frames, 3 * 8);

  const size_t removed = static_cast<size_t>(o.removal_frames) - 1, first = removed + 1;
  const auto centre = [&](size_t frame, int c, int r) { return shown.at(frame, 40 * c + 140, 40 * r + 60); };
  EXPECT_EQ(centre(removed, 1, 8), 7) << "row 8 is empty before the refill";
  // The first: the ball of (1, 7) has dropped one cell, and nothing else has changed.
  EXPECT_EQ(centre(first, 1, 8), o.before[1][7]);
  EXPECT_EQ(shown.at(first, 40 * 1 + 140 + 17, 40 * 8 + 60), 0) << "with its outline";
  EXPECT_EQ(centre(first, 1, 7), 7);
  EXPECT_EQ(centre(first, 1, 6), o.before[1][6]);
  EXPECT_EQ(centre(first, 2, 8), 7);
  for (int y = 0; y < kPageHeight; ++y)
    for (int x = 0; x < kPageWidth; ++x)
      if (shown.at(first, x, y) != shown.at(removed, x, y)) {
        ASSERT_TRUE(x >= 160 && x <= 200 && y >= 320 && y <= 400) << "changed outside cells (1, 7) and (1, 8): " << x << "," << y;
      }
  // The last: the new ball of column 3, on the finished board.
  EXPECT_EQ(centre(shown.frames.size() - 2, 3, 1), 7);
  EXPECT_TRUE(shown.frames.back() == page_after) << "the last frame shows the board as it ends";
  EXPECT_EQ(centre(shown.frames.size() - 1, 3, 1), o.after[3][1]);
}

// Before the first colour is read from the page, the pictures drawn into empty cells are black.
TEST(Resolve, FirstPassDrawsBlackPicturesUnderAColumnThatIsStillFalling) {
  Rig rig;
  int row7 = -1, row8 = -1;
  float held7 = -1, held8 = -1;
  rig.t.run([&] {
    rig.prepare(run_of({4, 6}, 0, 1, 3), {}, kGameOver);
    bool seen = false;
    BoundaryProbe probe(rig.t.p, [&] {
      if (seen || rig.t.g.refill_pass != 2) return;
      seen = true;
      row7 = rig.t.pixel(40 * 4 + 140, 40 * 7 + 60);
      row8 = rig.t.pixel(40 * 4 + 140, 40 * 8 + 60);
      held7 = rig.t.g.board[4][7];
      held8 = rig.t.g.board[4][8];
    });
    rig.t.g.resolve_matches();
  });
  EXPECT_EQ(row7, 0);
  EXPECT_EQ(row8, 0);
  EXPECT_EQ(held7, 0);
  EXPECT_EQ(held8, 0);
  EXPECT_NE(rig.t.g.above_colour, 0);
}

TEST(Resolve, ScoreTextIsRedrawnGreenOnBlackAtItsField) {
  for (float state : {kPlaying, kGameOver}) {
    SCOPED_TRACE(state);
    Rig rig;
    rig.t.run([&] {
      rig.prepare(run_of({2, 3}, 1, 0, 3), {}, state);
      rig.t.g.score = 998;
      rig.t.g.resolve_matches();
    });
    EXPECT_EQ(rig.t.g.score, 1001);
    HeadlessGame ref;
    ref.run([&] {
      ref.p.set_screen_mode();
      ref.p.clear_screen(5);
      ref.p.set_text_colors(2, 0);
      ref.p.draw_text_at_pixel(516, 81, " 1001");
    });
    int green = 0;
    for (int y = 81; y <= 96; ++y)
      for (int x = 516; x < 516 + 5 * 8; ++x) {
        ASSERT_EQ(rig.t.pixel(x, y), ref.pixel(x, y)) << x << "," << y;
        green += ref.pixel(x, y) == 2;
      }
    EXPECT_GT(green, 50);
  }
}

// Clicks and F1 during the rings: the click is drained unhandled, F1 runs and changes nothing else.
TEST(Resolve, ClicksDuringTheAnimationAreLostAndF1RunsInTheMiddle) {
  const auto play = [](bool disturb) {
    auto rig = std::make_unique<Rig>();
    rig->t.run([&] {
      rig->prepare(run_of({2, 3}, 1, 0, 3), {}, kPlaying);
      rig->t.p.set_key_event_state(1, TrapState::On);
      rig->t.p.set_key_event_handler(1, [&] { rig->t.g.cycle_display_mode(); });
      if (disturb) {
        const int64_t now = rig->t.host.now_ms();
        rig->t.host.click(now + 50, 40 * 5 + 140, 40 * 5 + 60);
        rig->t.host.press(now + 100, {Key::F1});
        rig->t.host.click(now + 300, 40 * 6 + 140, 40 * 6 + 60);
      }
      rig->t.g.resolve_matches();
    });
    return rig;
  };
  const auto quiet = play(false), busy = play(true);
  EXPECT_EQ(busy->t.g.display_mode, 1);
  EXPECT_EQ(quiet->t.g.display_mode, 0);
  EXPECT_EQ(busy->t.p.input().mouse_events_waiting(), 0u);
  EXPECT_EQ(busy->t.g.board, quiet->t.g.board);
  EXPECT_EQ(testing::page_hash(busy->t.p), testing::page_hash(quiet->t.p));
  EXPECT_EQ(busy->t.g.score, quiet->t.g.score);
  EXPECT_EQ(busy->t.g.click_state, 0);
}

}  // namespace
}  // namespace dovrin
