// test_clicks.cpp -- mouse play: presses, drags, releases and the selection they make.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/page.h"
#include "support/headless_game.h"

namespace dovrin {
namespace {

using testing::HeadlessGame;

// Seven distinct colours, none of them 0, which marks an empty cell, or 7, the grey that deal
// paints under the board, so a selected ball's square can be told from both.
constexpr float kBallColours[7] = {1, 2, 4, 9, 11, 13, 14};
constexpr float kPlaying = static_cast<float>(GameState::Playing);
constexpr float kIdle = static_cast<float>(ClickState::Idle);

// Cells are 40 pixels wide and the first starts at x 160, so column 1 has its centre at 180 and
// column 8 at 460. Rows start at y 80, which puts the centre of row 1 at 100 and that of row 8 at
// 380.
int centre_x(int col) { return 40 * col + 140; }
int centre_y(int row) { return 40 * row + 60; }

// One window-side mouse action.
struct Action {
  enum Kind { Press, Release, Move } kind;
  int x, y;
};

// A board without lines (neighbours always differ), a grey board area, and Playing.
void deal(HeadlessGame& t) {
  t.p.set_screen_mode();
  // The grey reaches 5 pixels beyond the cells, which span 160 to 480 across and 80 to 400 down.
  // No balls are drawn, so until something is selected the page shows plain grey wherever a cell
  // lies.
  t.p.draw_line_or_box(155, 75, 485, 405, 7, BoxKind::Filled);
  t.p.present_frame();
  t.g.ball_radius = 17;
  // One column to the right moves the colour index by 1 and one row down by 2, both modulo 7, so
  // side neighbours never match. Cell (1, 1) gets index 3, colour 9; cell (2, 1) gets index 4,
  // colour 11.
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r) t.g.board[c][r] = kBallColours[(c + 2 * r) % 7];
  t.g.game_state = kPlaying;
}

// The actions on the window side, then every event they queued handled by the game.
void perform(HeadlessGame& t, const std::vector<Action>& actions) {
  // The whole list is queued before the game handles its first event. A test that wants to look at
  // the state between two actions has to split them over two calls.
  for (const Action& a : actions) {
    if (a.kind == Action::Press) t.p.mouse_button(kMouseLeft, true, a.x, a.y);
    if (a.kind == Action::Release) t.p.mouse_button(kMouseLeft, false, a.x, a.y);
    if (a.kind == Action::Move) t.p.mouse_move(a.x, a.y);
  }
  while (t.p.next_mouse_event()) t.g.handle_mouse_event();
}

class Clicks : public testing::HeadlessGameTest {
 protected:
  // Deals the board inside the same run as the body, so each test starts from the same colours
  // with nothing drawn on the grey.
  void play(const std::function<void()>& body) {
    game.run([&] {
      deal(game);
      body();
    });
  }
  void act(const std::vector<Action>& actions) { perform(game, actions); }
  void click(int x, int y) { act({{Action::Press, x, y}, {Action::Release, x, y}}); }
  // Reads the last frame the host received, not the page, so a drawing that was never presented
  // does not count. The result is a palette index, the lowest one if two entries share a colour,
  // or -1 when the pixel matches none.
  int shown(int x, int y) const {
    const size_t at = static_cast<size_t>(y) * kPageWidth + static_cast<size_t>(x);
    if (at >= host.last_frame.size()) return -1;  // no frame came
    const uint32_t rgb = host.last_frame[at];
    for (int i = 0; i < 16; ++i)
      if (kPalette[i] == rgb) return i;
    return -1;
  }
};

// Where the button goes down only decides whether there is a click at all: it must be pressed on
// the board or dragged onto it while held. The cell is then taken from the release, and a release
// off the board selects nothing. Column and row 0 stand for no cell.
TEST_F(Clicks, TheReleasePositionDecidesWhatAPressSelects) {
  struct Case {
    const char* what;
    std::vector<Action> actions;
    float count;
    Cell first;
  };
  const std::vector<Case> cases = {
      {"press on one ball, release over another",
       {{Action::Press, centre_x(2), centre_y(2)}, {Action::Release, centre_x(5), centre_y(6)}}, 1, {5, 6}},
      {"press off the board, drag onto a ball, release elsewhere",
       {{Action::Press, 50, 50}, {Action::Move, centre_x(3), centre_y(3)}, {Action::Release, centre_x(3), centre_y(4)}},
       1, {3, 4}},
      {"press on a ball, drag off the board, release there",
       {{Action::Press, centre_x(2), centre_y(2)}, {Action::Move, 50, 50}, {Action::Release, 50, 50}}, 0, {0, 0}},
      {"press and release off the board", {{Action::Press, 50, 50}, {Action::Release, 60, 60}}, 0, {0, 0}},
      {"press off the board, release over a ball without a drag",
       {{Action::Press, 50, 50}, {Action::Release, centre_x(4), centre_y(4)}}, 0, {0, 0}},
      {"the board's top-left pixel", {{Action::Press, 160, 80}, {Action::Release, 160, 80}}, 1, {1, 1}},
      {"the board's bottom-right pixel", {{Action::Press, 479, 399}, {Action::Release, 479, 399}}, 1, {8, 8}},
      {"just left of the board", {{Action::Press, 159, 200}, {Action::Release, 159, 200}}, 0, {0, 0}},
      {"just right of the board", {{Action::Press, 480, 200}, {Action::Release, 480, 200}}, 0, {0, 0}},
      {"just above the board", {{Action::Press, 200, 79}, {Action::Release, 200, 79}}, 0, {0, 0}},
      {"just below the board", {{Action::Press, 200, 400}, {Action::Release, 200, 400}}, 0, {0, 0}},
      // A press on a ball makes a click wherever it is released; one released in the column or row
      // just off the board must still select nothing.
      {"press on a ball, release just left of the board",
       {{Action::Press, centre_x(1), centre_y(4)}, {Action::Release, 159, centre_y(4)}}, 0, {0, 0}},
      {"press on a ball, release just right of the board",
       {{Action::Press, centre_x(8), centre_y(4)}, {Action::Release, 480, centre_y(4)}}, 0, {0, 0}},
      {"press on a ball, release just above the board",
       {{Action::Press, centre_x(4), centre_y(1)}, {Action::Release, centre_x(4), 79}}, 0, {0, 0}},
      {"press on a ball, release just below the board",
       {{Action::Press, centre_x(4), centre_y(8)}, {Action::Release, centre_x(4), 400}}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new game for each case, since a selection left by one case would change what the next
    // click does.
    HeadlessGame fresh;
    fresh.run([&] {
      deal(fresh);
      perform(fresh, c.actions);
    });
    EXPECT_EQ(fresh.g.selection.count, c.count);
    EXPECT_EQ(fresh.g.selection.first.col, c.first.col);
    EXPECT_EQ(fresh.g.selection.first.row, c.first.row);
    EXPECT_EQ(fresh.g.click_state, kIdle);
  }
}

// The first press starts on a ball and is released off the board, so it is used up without a
// selection. Were it still held in the click state, the click on (7, 1) could be misread.
TEST_F(Clicks, AConsumedPressLeavesTheNextClickToStartAfresh) {
  play([&] {
    act({{Action::Press, centre_x(2), centre_y(2)}, {Action::Move, 50, 50}, {Action::Release, 50, 50}});
    EXPECT_EQ(g.selection.count, 0);
    click(centre_x(7), centre_y(1));
    EXPECT_EQ(g.selection.count, 1);
    EXPECT_EQ(g.selection.first.col, 7);
    EXPECT_EQ(g.selection.first.row, 1);
  });
}

TEST_F(Clicks, ASelectedBallShowsAsASquareOfItsColourInABlackFrame) {
  play([&] {
    click(centre_x(4), centre_y(4));
    // Index (4 + 2 * 4) % 7 is 5, so this ball has colour 13.
    const int colour = static_cast<int>(g.board[4][4]);
    // Cell (4, 4) spans x 280..320, y 200..240.
    for (int y = 201; y <= 239; ++y)
      for (int x = 281; x <= 319; ++x) ASSERT_EQ(shown(x, y), colour) << x << "," << y;
    // Both ends are included because the frame is 41 pixels long: its right and lower edges, at
    // 320 and 240, lie on the first pixels of the neighbouring cells.
    for (int i = 0; i <= 40; ++i) {
      EXPECT_EQ(shown(280 + i, 200), 0);
      EXPECT_EQ(shown(280 + i, 240), 0);
      EXPECT_EQ(shown(280, 200 + i), 0);
      EXPECT_EQ(shown(320, 200 + i), 0);
    }
    // One pixel outside the frame on either side the grey must be untouched.
    EXPECT_EQ(shown(321, 220), 7);
    EXPECT_EQ(shown(279, 220), 7);
  });
}

TEST_F(Clicks, WithOneSelectedOnlyASideNeighbourIsAccepted) {
  play([&] {
    click(centre_x(4), centre_y(4));
    const int colour = static_cast<int>(g.board[4][4]);
    // Taken after the first selection has been presented, so that any frame from the refused
    // clicks below shows up as a difference.
    const int frames = static_cast<int>(host.frame_count);
    struct Target {
      const char* what;
      int col, row;
    };
    // Every target here must be refused, the selected ball itself included: clicking it again does
    // not clear the selection.
    for (const Target& t : {Target{"itself", 4, 4}, Target{"diagonal", 5, 5}, Target{"diagonal", 3, 3},
                            Target{"two away", 6, 4}, Target{"far", 4, 8}, Target{"far", 1, 1}}) {
      SCOPED_TRACE(t.what);
      click(centre_x(t.col), centre_y(t.row));
      EXPECT_EQ(g.selection.count, 1);
      EXPECT_EQ(g.selection.first.col, 4);
      EXPECT_EQ(g.selection.first.row, 4);
      EXPECT_EQ(g.selection.second.col, 0);
      EXPECT_EQ(shown(300, 220), colour);
    }
    EXPECT_EQ(host.frame_count, frames) << "an ignored click presents nothing new";
  });
}

TEST_F(Clicks, AnEmptyCellCanBeSelectedAndItsSquareIsBlack) {
  play([&] {
    // Play leaves no empty cell (the refill fills every column); this board gets one by hand.
    g.board[3][3] = 0;
    act({{Action::Press, centre_x(2), centre_y(2)}, {Action::Release, centre_x(3), centre_y(3)}});
    EXPECT_EQ(g.selection.count, 1);
    EXPECT_EQ(g.selection.first.col, 3);
    EXPECT_EQ(shown(centre_x(3), centre_y(3)), 0);
    // Cell (3, 3) starts at (240, 160), so this pixel lies just inside the frame's top edge. It
    // would still be grey if only the frame had been drawn.
    EXPECT_EQ(shown(261, 161), 0);
  });
}

// The click state outlives a call to act: after the moves off the board it is still Pressed, and
// the release in the second call completes that same click at (8, 2).
TEST_F(Clicks, APressSurvivesEventsThatShowTheButtonStillDown) {
  play([&] {
    act({{Action::Press, centre_x(1), centre_y(1)}, {Action::Move, 20, 20}, {Action::Move, 630, 470}});
    EXPECT_EQ(g.click_state, static_cast<float>(ClickState::Pressed));
    act({{Action::Move, centre_x(8), centre_y(2)}, {Action::Release, centre_x(8), centre_y(2)}});
    EXPECT_EQ(g.selection.first.col, 8);
    EXPECT_EQ(g.selection.first.row, 2);
  });
}

// A press made while the swap pauses or an animation runs is taken there and thrown away, so its
// release afterwards selects nothing; only a movement with the button still held makes a new press.
TEST_F(Clicks, APressMadeDuringTheSwapIsLostAndItsReleaseSelectsNothing) {
  struct Case {
    const char* what;
    int64_t press_after_ms;  // from the second selection: 500 ms of pause, 170 of rings, then the removal
    bool moved_before_release;
    float count;
  };
  const Case cases[] = {
      {"pressed during the pause", 200, false, 0},
      {"pressed during the swap's rings", 600, false, 0},
      {"pressed during the removal's rings", 750, false, 0},
      {"pressed during the pause, then moved with the button held", 200, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessGame fresh;
    // Stays -1 if the assertion inside the run leaves the lambda early, a value that neither
    // expected count matches.
    int64_t frames_left = -1;
    fresh.run([&] {
      deal(fresh);
      // Row 1 reads a b a a: exchanging the first two makes a line, and play goes on.
      fresh.g.board[3][1] = fresh.g.board[4][1] = fresh.g.board[1][1];
      for (int col : {1, 2}) {
        // The press is scheduled before the second click, because the whole swap runs while that
        // click is being handled. At 200 ms it falls in the pause, at 600 in the rings (500 to
        // 670) and at 750 in the removal.
        if (col == 2)
          fresh.host.at(fresh.host.now_ms() + c.press_after_ms,
                        [](Platform& q) { q.mouse_button(kMouseLeft, true, centre_x(7), centre_y(7)); });
        perform(fresh, {{Action::Press, centre_x(col), centre_y(1)}, {Action::Release, centre_x(col), centre_y(1)}});
      }
      // A score shows that the exchange made its line: colours 9, 11, 9, 9 became 11, 9, 9, 9.
      // Without it the scheduled press would not have met the removal.
      ASSERT_GT(fresh.g.score, 0);
      // Counted from after the swap, so the animation's own frames are left out and only the late
      // release can add one.
      const int64_t frames = fresh.host.frame_count;
      if (c.moved_before_release) fresh.p.mouse_move(centre_x(7), centre_y(7));
      perform(fresh, {{Action::Release, centre_x(7), centre_y(7)}});
      frames_left = fresh.host.frame_count - frames;
    });
    EXPECT_EQ(fresh.g.game_state, kPlaying);
    EXPECT_EQ(fresh.g.selection.count, c.count);
    EXPECT_EQ(fresh.g.click_state, kIdle);
    EXPECT_EQ(frames_left, c.count == 0 ? 0 : 1) << "only a selection presents";
  }
}

}  // namespace
}  // namespace dovrin
