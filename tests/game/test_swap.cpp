// test_swap.cpp -- the swap of two neighbours: its pause, rings, redraw, cascade and the game over.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/input.h"
#include "platform/page.h"
#include "support/headless_game.h"

namespace dovrin {
namespace {

constexpr float kBallColours[7] = {1, 2, 4, 9, 11, 13, 14};
constexpr float kPlaying = static_cast<float>(GameState::Playing);
constexpr float kGameOver = static_cast<float>(GameState::GameOver);
constexpr float kShowingTable = static_cast<float>(GameState::ShowingTable);

int centre_x(int col) { return 40 * col + 140; }
int centre_y(int row) { return 40 * row + 60; }

struct Frame {
  int64_t at_ms;
  std::vector<uint8_t> page;  // palette indices
  int at(int x, int y) const { return page[static_cast<size_t>(y) * kPageWidth + x]; }
};

// A board without lines, drawn ball by ball, in Playing; every presented frame is kept. The game's
// fresh folder holds no picture file.
class Swap : public testing::HeadlessGameTest {
 protected:
  Swap() {
    host.on_frame = [this](const std::vector<uint32_t>& rgb) {
      Frame f{host.now_ms(), std::vector<uint8_t>(rgb.size())};
      for (size_t i = 0; i < rgb.size(); ++i)
        for (uint8_t k = 0; k < 16; ++k)
          if (kPalette[k] == rgb[i]) f.page[i] = k;
      frames.push_back(std::move(f));
    };
  }
  void play(const std::function<void()>& body) {
    game.run([&] {
      p.set_screen_mode();
      p.draw_line_or_box(155, 75, 485, 405, 7, BoxKind::Filled);
      g.ball_radius = 17;
      for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 8; ++r) {
          g.board[c][r] = kBallColours[(c + 2 * r) % 7];
          g.draw_ball(static_cast<float>(c), static_cast<float>(r), g.board[c][r]);
        }
      p.present_frame();
      base = frames.size();
      g.game_state = kPlaying;
      body();
    });
  }
  void click(int col, int row) {
    p.mouse_button(kMouseLeft, true, centre_x(col), centre_y(row));
    p.mouse_button(kMouseLeft, false, centre_x(col), centre_y(row));
    while (p.next_mouse_event()) g.handle_mouse_event();
  }

  std::vector<Frame> frames;
  size_t base = 0;  // frames made before the test's own clicks
};

TEST_F(Swap, ASwapThatFormsNothingShowsTheWholeExchangeThenTheGameOverBoxAtOnce) {
  play([&] {
    const float left = g.board[4][4], right = g.board[5][4];
    click(4, 4);
    click(5, 4);  // B = (5, 4), the second selection
    EXPECT_EQ(g.board[4][4], right);
    EXPECT_EQ(g.board[5][4], left);
    EXPECT_EQ(g.selection.count, 0);
    EXPECT_EQ(g.selection.first.col, 0);
    EXPECT_EQ(g.selection.second.row, 0);
    EXPECT_EQ(g.game_state, kGameOver);
  });
  // Two highlights, 17 ring frames, the redraw, and the game over: nothing in between.
  ASSERT_EQ(frames.size() - base, 2u + 17 + 1 + 1);
  frames.erase(frames.begin(), frames.begin() + static_cast<long>(base) - 1);
  const Frame& second_highlight = frames[2];
  EXPECT_EQ(second_highlight.at(centre_x(5), centre_y(4)), g.board[4][4]);
  EXPECT_GE(frames[3].at_ms - second_highlight.at_ms, 500) << "the pause before the exchange";
  const int a_old = static_cast<int>(g.board[5][4]), b_old = static_cast<int>(g.board[4][4]);
  for (int k = 1; k <= 17; ++k) {
    SCOPED_TRACE(k);
    const Frame& f = frames[2 + k];
    // Rings of the arriving colour grow over the square of the leaving one.
    EXPECT_EQ(f.at(centre_x(5) + k, centre_y(4)), a_old);
    EXPECT_EQ(f.at(centre_x(5) + k + 1, centre_y(4)), b_old);
    EXPECT_EQ(f.at(centre_x(4) - k, centre_y(4)), b_old);
    EXPECT_EQ(f.at(centre_x(4) - k - 1, centre_y(4)), a_old);
    if (k > 1) {
      EXPECT_GE(f.at_ms - frames[1 + k].at_ms, 10);
    }
  }
  const Frame& redrawn = frames[20];
  for (int col : {4, 5}) {
    EXPECT_EQ(redrawn.at(centre_x(col), centre_y(4)), g.board[col][4]);
    EXPECT_EQ(redrawn.at(40 * col + 121, 40 * 4 + 41), 7) << "the highlight square is gone";
    EXPECT_EQ(redrawn.at(40 * col + 140, 40 * 4 + 40), 7) << "so is its frame";
    EXPECT_EQ(redrawn.at(centre_x(col) + 17, centre_y(4)), 0) << "the ball's outline";
  }
  const Frame& over = frames[21];
  EXPECT_EQ(over.at(270, 190), 0);
  EXPECT_EQ(over.at(271, 191), 15);
  EXPECT_EQ(over.at(300, 230), 7);
  int text = 0;
  for (int y = 270; y < 286; ++y)
    for (int x = 290; x < 354; ++x) text += over.at(x, y) == 0;
  EXPECT_GT(text, 100) << "PELI OHI in the same frame";
  EXPECT_FALSE(host.audio.empty()) << "the note";
}

TEST_F(Swap, ASwapThatFormsALineScoresAndPlayGoesOn) {
  play([&] {
    // Row 1 reads c b c c ...: exchanging the first two makes three of c.
    g.board[3][1] = g.board[1][1];
    g.board[4][1] = g.board[1][1];
    click(1, 1);
    click(2, 1);
    EXPECT_GE(g.score, 3);
    EXPECT_EQ(g.removed_count, 0) << "the cascade ran until nothing was left";
    EXPECT_EQ(g.game_state, kPlaying);
    EXPECT_EQ(g.selection.count, 0);
    click(7, 7);
    EXPECT_EQ(g.selection.count, 1) << "the next click selects afresh";
  });
}

TEST_F(Swap, GoldenFramesOfTheRingsAndTheGameOverPage) {
  play([&] {
    click(4, 4);
    click(5, 4);
  });
  ASSERT_EQ(frames.size() - base, 21u);
  const Frame& ring9 = frames[base + 2 + 8];
  const Frame& over = frames.back();
  const Frame& highlights = frames[base + 1];
  EXPECT_EQ(testing::fnv1a64(highlights.page.data(), highlights.page.size()), 13290353880071661982ull) << "both highlights";
  EXPECT_EQ(testing::fnv1a64(ring9.page.data(), ring9.page.size()), 13061243241859271402ull) << "ninth ring";
  EXPECT_EQ(testing::fnv1a64(over.page.data(), over.page.size()), testing::page_hash(p));
  EXPECT_TRUE(testing::page_matches(p, 0x9f91d3a6350809bdull, "game-over"));
}

TEST_F(Swap, PressesDuringTheNoteAreHandledAfterTheGameIsOver) {
  play([&] {
    g.high_scores.scores[15] = 1000;  // no name entry: the release opens the table directly
    host.on_frame = [this](const std::vector<uint32_t>& rgb) {
      if (rgb[190 * kPageWidth + 270] == kPalette[0] && rgb[191 * kPageWidth + 271] == kPalette[15]) {
        // The game-over frame: the note's wait follows.
        host.at(host.now_ms() + 40, [](Platform& q) { q.mouse_button(kMouseLeft, true, 320, 240); });
        host.at(host.now_ms() + 80, [](Platform& q) { q.mouse_button(kMouseLeft, false, 320, 240); });
      }
    };
    click(4, 4);
    click(4, 5);
    EXPECT_EQ(g.game_state, kShowingTable);
  });
}

TEST_F(Swap, AnEmptyCellMovesLikeAColourAndIsRedrawnAsABlackDisc) {
  play([&] {
    // Play leaves no empty cell (the refill fills every column); this board gets one by hand.
    g.board[6][6] = 0;
    click(6, 7);
    // A press on an empty cell makes no press: press on a ball, release over the hole.
    p.mouse_button(kMouseLeft, true, centre_x(1), centre_y(1));
    p.mouse_button(kMouseLeft, false, centre_x(6), centre_y(6));
    while (p.next_mouse_event()) g.handle_mouse_event();
    EXPECT_EQ(g.board[6][7], 0);
    EXPECT_EQ(p.page().pixels()[centre_y(7) * kPageWidth + centre_x(6)], 0);
    EXPECT_EQ(p.page().pixels()[centre_y(7) * kPageWidth + centre_x(6) + 16], 0);
  });
}

}  // namespace
}  // namespace dovrin
