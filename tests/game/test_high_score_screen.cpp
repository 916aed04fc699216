// test_high_score_screen.cpp -- the table of the 15 best scores as the board area shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/input.h"
#include "support/headless_game.h"

namespace dovrin {
namespace {

using testing::HeadlessGame;

// Draws the high-score table on a headless host and checks it pixel by pixel. A test fills
// g.high_scores, calls show(), then has row_shows compare places on the page with the same text
// drawn on a second, separate page. show() also notes the frame count just before the drawing, so
// a test can tell how many frames the table took.
class HighScoreScreen : public ::testing::Test {
 protected:
  HeadlessGame game;
  Platform& p = game.p;
  Game& g = game.g;

  void show() {
    game.run([&] {
      p.set_screen_mode();
      p.present_frame();
      // Counted after present_frame, so that frame is not charged to the table.
      frames_before = game.host.frame_count;
      g.show_high_scores();
    });
  }
  // Whether the cells from (row, col) on show `text` in black on grey.
  bool row_shows(int row, int col, const std::string& text) {
    HeadlessHost h;
    Platform ref{h};
    ref.set_screen_mode();
    ref.set_text_colors(0, 7);
    ref.draw_text_at_pixel(0, 0, text);
    // Rows and columns count from 1 and a cell is 8 by 16 pixels: row 9, column 51 starts at x =
    // 400, y = 128.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8 * static_cast<int>(text.size()); ++x)
        if (game.pixel(8 * (col - 1) + x, 16 * (row - 1) + y) != ref.page().pixels()[y * kPageWidth + x])
          return false;
    return true;
  }
  void default_table() {
    for (int r = 1; r <= 15; ++r) {
      g.high_scores.names[r] = "-";
      g.high_scores.scores[r] = 0;
    }
  }
  int64_t frames_before = 0;
};

TEST_F(HighScoreScreen, TheDefaultTableShowsRanksDashesAndZeros) {
  default_table();
  show();
  EXPECT_TRUE(row_shows(7, 33, "PARHAAT PELAAJAT"));
  for (int rank = 1; rank <= 15; ++rank) {
    SCOPED_TRACE(rank);
    const std::string field = rank < 10 ? " " + std::to_string(rank) : std::to_string(rank);
    // Rank 1 stands on row 9, rank 15 on row 23. Two places for the rank and two blanks put the
    // name at column 30.
    EXPECT_TRUE(row_shows(rank + 8, 26, field + "  -"));
    EXPECT_TRUE(row_shows(rank + 8, 51, "    0"));
  }
  EXPECT_EQ(g.game_state, static_cast<float>(GameState::ShowingTable));
  EXPECT_EQ(game.host.frame_count, frames_before + 1) << "the whole table in one frame";
  EXPECT_TRUE(game.host.reports.empty());
}

TEST_F(HighScoreScreen, ScoresAndLongNamesKeepTheirColumns) {
  default_table();
  g.high_scores.names[1] = "Pelaaja";
  g.high_scores.scores[1] = 100000;
  g.high_scores.names[2] = std::string(24, 'n');  // runs under the score field
  g.high_scores.scores[2] = 42;
  show();
  EXPECT_TRUE(row_shows(9, 30, "Pelaaja"));
  // Six digits do not fit five places, so the number appears whole behind a % sign.
  EXPECT_TRUE(row_shows(9, 51, "%100000"));
  // From column 30 the 24 letters would reach column 53; the score field from 51 overwrites the
  // last three.
  EXPECT_TRUE(row_shows(10, 30, std::string(21, 'n') + "   42"));
}

TEST_F(HighScoreScreen, AScoreThatIsNoNumberIsReportedAndLeftBlank) {
  default_table();
  g.high_scores.scores[3] = -std::numeric_limits<float>::infinity();
  g.high_scores.scores[4] = 12;
  show();
  ASSERT_EQ(game.host.reports.size(), 1u);
  EXPECT_EQ(game.host.reports[0].title, "Unhandled Error #5");
  EXPECT_EQ(game.host.reports[0].text.substr(0, 9), "Line: 229");
  EXPECT_TRUE(row_shows(11, 51, "     "));
  EXPECT_TRUE(row_shows(11, 30, "-"));
  EXPECT_TRUE(row_shows(12, 51, "   12")) << "the table goes on with the next rank";
  EXPECT_EQ(g.game_state, static_cast<float>(GameState::ShowingTable));
}

}  // namespace
}  // namespace dovrin
