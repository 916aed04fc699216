// test_whole_game.cpp -- one whole run: start, a game to its end, the name, the table, a new game, Esc.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/input.h"
#include "support/headless_game.h"

namespace dovrin {
namespace {

using testing::HeadlessGame;

constexpr float kPlaying = static_cast<float>(GameState::Playing);
constexpr float kGameOver = static_cast<float>(GameState::GameOver);
constexpr float kShowingTable = static_cast<float>(GameState::ShowingTable);

bool has_line(const Board& b) {
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r) {
      const float k = b[c][r];
      if (k > 0 && c <= 6 && b[c + 1][r] == k && b[c + 2][r] == k) return true;
      if (k > 0 && r <= 6 && b[c][r + 1] == k && b[c][r + 2] == k) return true;
    }
  return false;
}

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
  void click_at(Platform& p, int x, int y) {
    p.mouse_button(kMouseLeft, true, x, y);
    p.mouse_button(kMouseLeft, false, x, y);
  }
};

TEST_F(WholeGame, APlayerEndsAGameEntersANameSeesTheTableAndStartsAgain) {
  // The default file: its display mode 2 brings the game up in a window.
  std::string file;
  for (int r = 0; r < 15; ++r) file += "-\r\n 0 \r\n";
  file += " 2 \r\n";
  testing::write_file("Morvale.top", file);
  Game& g = game.g;
  int stage = 0;

  when(100, [&] { return stage == 0 && g.game_state == kPlaying; }, [&](Platform& p) {
    // The first neighbour pair whose exchange forms no line ends the game.
    for (int c = 1; c <= 7; ++c)
      for (int r = 1; r <= 8; ++r) {
        Board b = g.board;
        std::swap(b[c][r], b[c + 1][r]);
        if (has_line(b)) continue;
        click_at(p, 40 * c + 140, 40 * r + 60);
        click_at(p, 40 * (c + 1) + 140, 40 * r + 60);
        stage = 1;
        return;
      }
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

}  // namespace
}  // namespace dovrin
