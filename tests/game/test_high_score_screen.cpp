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

// Shows the high-score table through show_high_scores and reads it back from the page as text
// cells. show() sets up the page and takes the frame count just before the call, so frames_before
// separates what the call itself presents. Each test fills g.high_scores first, then checks cells,
// reports and game state.
class HighScoreScreen : public testing::HeadlessGameTest {
 protected:
  void show() {
    game.run([&] {
      p.set_screen_mode();
      p.present_frame();
      frames_before = host.frame_count;
      g.show_high_scores();
    });
  }
  // Whether the cells from (row, col) on show `text` in black on grey.
  bool row_shows(int row, int col, const std::string& text) { return testing::cells_show(game, row, col, text, 0, 7); }
  int64_t frames_before = 0;
};

TEST_F(HighScoreScreen, TheDefaultTableShowsRanksDashesAndZeros) {
  game.default_table();
  show();
  EXPECT_TRUE(row_shows(7, 33, "PARHAAT PELAAJAT"));
  for (int rank = 1; rank <= 15; ++rank) {
    SCOPED_TRACE(rank);
    // Ranks are right-aligned in two columns; rank 1 stands in row 9 and rank 15 in row 23.
    const std::string field = rank < 10 ? " " + std::to_string(rank) : std::to_string(rank);
    EXPECT_TRUE(row_shows(rank + 8, 26, field + "  -"));
    EXPECT_TRUE(row_shows(rank + 8, 51, "    0"));
  }
  EXPECT_EQ(g.game_state, static_cast<float>(GameState::ShowingTable));
  EXPECT_EQ(host.frame_count, frames_before + 1) << "the whole table in one frame";
  EXPECT_TRUE(host.reports.empty());
}

TEST_F(HighScoreScreen, ScoresAndLongNamesKeepTheirColumns) {
  game.default_table();
  g.high_scores.names[1] = "Pelaaja";
  // Six digits overflow the five-column score field, so the number is shown whole behind a percent
  // sign.
  g.high_scores.scores[1] = 100000;
  // From column 30 the 24 letters would reach column 53, but the score field, blanks included,
  // overwrites from column 51 and leaves 21 of them.
  g.high_scores.names[2] = std::string(24, 'n');  // runs under the score field
  g.high_scores.scores[2] = 42;
  show();
  EXPECT_TRUE(row_shows(9, 30, "Pelaaja"));
  EXPECT_TRUE(row_shows(9, 51, "%100000"));
  EXPECT_TRUE(row_shows(10, 30, std::string(21, 'n') + "   42"));
}

TEST_F(HighScoreScreen, AScoreThatIsNoNumberIsReportedAndLeftBlank) {
  game.default_table();
  // Rank 3, in row 11, keeps its name; only its score field stays blank.
  g.high_scores.scores[3] = -std::numeric_limits<float>::infinity();
  g.high_scores.scores[4] = 12;
  show();
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0].title, "Unhandled Error #5");
  EXPECT_EQ(host.reports[0].text.substr(0, 9), "Line: 229");
  EXPECT_TRUE(row_shows(11, 51, "     "));
  EXPECT_TRUE(row_shows(11, 30, "-"));
  EXPECT_TRUE(row_shows(12, 51, "   12")) << "the table goes on with the next rank";
  EXPECT_EQ(g.game_state, static_cast<float>(GameState::ShowingTable));
}

}  // namespace
}  // namespace dovrin
