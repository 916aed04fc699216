// board.cpp -- new random balls, the ball drawing, and the board set-up of every new game.
#include <cmath>

#include "game/game.h"

namespace dovrin {

namespace {

constexpr float kGameOver = static_cast<float>(GameState::GameOver);
constexpr float kPlaying = static_cast<float>(GameState::Playing);

}  // namespace

void Game::create_ball() {
  new_ball_colour = std::floor(7.0f * p.next_random()) + 1;  step(319);
  // Draws 3, 5, 6 and 7 become the palette's bright colours; grey and black never come up.
  if (new_ball_colour == 7) { new_ball_colour = 14; }        step(320);
  if (new_ball_colour == 6) { new_ball_colour = 9; }         step(321);
  if (new_ball_colour == 5) { new_ball_colour = 13; }        step(322);
  if (new_ball_colour == 3) { new_ball_colour = 11; }        step(323);
  board[whole(loop_col)][whole(loop_row)] = new_ball_colour;  step(324);
  draw_ball(loop_col, loop_row, new_ball_colour, 325);
  if (game_state == kPlaying) { p.present_frame(); }         step(328);
                                                             step(329);
}

void Game::draw_ball(float col, float row, float colour, int first_step) {
  const float x = 40 * col + 140, y = 40 * row + 60;
  const int k = whole(colour);
  const auto numbered = [&](int offset) {
    if (first_step >= 0) step(first_step + offset);
  };
  p.draw_circle(x, y, ball_radius, k);                       numbered(0);
  p.flood_fill(x, y, k);                                     numbered(1);
  p.draw_circle(x, y, ball_radius, 0);                       numbered(2);
}

void Game::set_up_board() {
                                                             step(40);
  p.draw_line_or_box(155, 75, 485, 405, 7, BoxKind::Filled);  step(41);
  game_state = kGameOver;                                    step(42);
  loop_col = 1;                                              step(43);
  for (; loop_col <= 8; loop_col += 1) {
    loop_row = 1;                                            step(44);
    for (; loop_row <= 8; loop_row += 1) {
      create_ball();                                         step(45);
    }
  }
  // Each round of the cascade opens with a step of its own.
  bool again = true;
  while (again) {
                                                             step(48);
    resolve_matches();                                       step(49);
    again = removed_count != 0;                              step(50);
  }
}

}  // namespace dovrin
