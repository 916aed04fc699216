// test_whole_game.cpp -- one whole run: start, a game to its end, the name, the table, a new game, Esc.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/input.h"
#include "support/board_moves.h"
#include "support/headless_game.h"

namespace dovrin {
namespace {

using testing::HeadlessGame;

constexpr float kPlaying = static_cast<float>(GameState::Playing);
constexpr float kGameOver = static_cast<float>(GameState::GameOver);
constexpr float kShowingTable = static_cast<float>(GameState::ShowingTable);

class WholeGame : public ::testing::Test {
 protected:
  HeadlessGame game;
  // Runs `action` once `ready` holds, looking every 50 virtual ms from `from_ms` on.
  void when(int64_t from_ms, std::function<bool()> ready, std::function<void(Platform&)> action) {
    game.host.at(from_ms, [this, ready, action](Platform& p) {
      if (ready()) return action(p);
      when(game.host.now_ms() + 50, ready, action);
    });
  }
  // The default file: its display mode 2 brings the game up in a window, where the clicks below
  // land on the page pixels they name.
  void write_default_file() {
    std::string file;
    for (int r = 0; r < 15; ++r) file += "-\r\n 0 \r\n";
    file += " 2 \r\n";
    testing::write_file("Morvale.top", file);
  }
  void click_at(Platform& p, int x, int y) {
    p.mouse_button(kMouseLeft, true, x, y);
    p.mouse_button(kMouseLeft, false, x, y);
  }
};

TEST_F(WholeGame, APlayerEndsAGameEntersANameSeesTheTableAndStartsAgain) {
  write_default_file();
  Game& g = game.g;
  int stage = 0;

  when(100, [&] { return stage == 0 && g.game_state == kPlaying; }, [&](Platform& p) {
    // The first neighbour pair whose exchange forms no line ends the game.
    const auto swap = testing::find_swap(g.board, false);
    ASSERT_TRUE(swap);
    click_at(p, 40 * whole(swap->first.col) + 140, 40 * whole(swap->first.row) + 60);
    click_at(p, 40 * whole(swap->second.col) + 140, 40 * whole(swap->second.row) + 60);
    stage = 1;
  });
  when(200, [&] { return stage == 1 && g.game_state == kGameOver; }, [&](Platform& p) {
    click_at(p, 320, 240);  // inside the game-over box
    const int64_t now = game.host.now_ms();
    const std::string name = "Voittaja";
    for (size_t i = 0; i < name.size(); ++i) game.host.type(now + 200 + 20 * static_cast<int64_t>(i), name[i]);
    game.host.type(now + 400, 13);
    stage = 2;
  });
  when(300, [&] { return stage == 2 && g.game_state == kShowingTable; }, [&](Platform& p) {
    click_at(p, 20, 20);
    stage = 3;
  });
  when(400, [&] { return stage == 3 && g.game_state == kPlaying; }, [&](Platform&) {
    game.host.type(game.host.now_ms() + 20, 27);
    stage = 4;
  });

  const int status = game.run([&] { g.run(); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(stage, 4);
  EXPECT_EQ(g.high_scores.names[1], "Voittaja");
  EXPECT_EQ(g.score, 0) << "the new game's score";
  const std::string saved = testing::read_file("Morvale.top");
  EXPECT_EQ(saved.substr(0, 13), "Voittaja\r\n 0 ");
  EXPECT_EQ(saved.size(), 125u + 7);
}

// A move is judged against the score just before it, not against the game's start: a losing swap
// after a scoring one ends the game with its points.
TEST_F(WholeGame, ALosingSwapAfterAScoringOneEndsTheGameWithItsPoints) {
  write_default_file();
  Game& g = game.g;
  game.host.time_limit_ms = 60'000;  // a game that never ends fails in good time
  // Between moves: no ball is being wiped (its mark stays until it is gone) and the score grew.
  const auto after_the_scoring_move = [&] {
    for (const auto& column : g.match_marks)
      for (float m : column)
        if (m != 0) return false;
    return g.game_state == kPlaying && g.score > 0;
  };
  const auto swap_at = [&](Platform& p, const testing::Swap& s) {
    click_at(p, 40 * whole(s.first.col) + 140, 40 * whole(s.first.row) + 60);
    click_at(p, 40 * whole(s.second.col) + 140, 40 * whole(s.second.row) + 60);
  };
  int stage = 0;
  float points = -1;
  bool silent_before = false, box_shown = false;
  int text_shown = 0;

  when(100, [&] { return stage == 0 && g.game_state == kPlaying; }, [&](Platform& p) {
    const auto swap = testing::find_swap(g.board, true);
    ASSERT_TRUE(swap);
    swap_at(p, *swap);
    stage = 1;
  });
  when(200, [&] { return stage == 1 && after_the_scoring_move(); }, [&](Platform& p) {
    points = g.score;
    silent_before = game.host.audio.empty();
    const auto swap = testing::find_swap(g.board, false);
    ASSERT_TRUE(swap);
    swap_at(p, *swap);
    stage = 2;
  });
  when(300, [&] { return stage == 2 && g.game_state == kGameOver; }, [&](Platform&) {
    const auto& shown = game.host.last_frame;
    const auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * kPageWidth + x]; };
    box_shown = at(270, 190) == kPalette[0] && at(271, 191) == kPalette[15] && at(300, 230) == kPalette[7];
    for (int y = 270; y < 286; ++y)
      for (int x = 290; x < 354; ++x) text_shown += at(x, y) == kPalette[0];
    game.host.type(game.host.now_ms() + 20, 27);
    stage = 3;
  });

  int status = -1;
  EXPECT_NO_THROW(status = game.run([&] { g.run(); })) << "the game did not end";
  EXPECT_EQ(status, 0);
  ASSERT_EQ(stage, 3);
  EXPECT_GT(points, 0);
  EXPECT_EQ(g.score, points) << "the losing swap adds nothing and takes nothing";
  EXPECT_EQ(g.game_state, kGameOver);
  EXPECT_TRUE(box_shown) << "the game-over box is presented";
  EXPECT_GT(text_shown, 100) << "with PELI OHI";
  EXPECT_TRUE(silent_before) << "the scoring swap plays no note";
  EXPECT_FALSE(game.host.audio.empty()) << "the game over plays the note";
}

}  // namespace
}  // namespace dovrin
