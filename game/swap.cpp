// swap.cpp -- the swap of two selected balls, its cascade, and the game-over box.
#include <string>
#include <utility>

#include "game/game.h"

namespace dovrin {

namespace {

constexpr float kGameOver = static_cast<float>(GameState::GameOver);

// The optional picture shown in the game-over box: "0" marks a black pixel.
constexpr const char* kPictureFile = "facepalm.txt";
constexpr int kPictureRows = 60;
constexpr int kPictureColumns = 85;

}  // namespace

void Game::swap_selected() {
  const bool two_selected = selection.count == 2;            step(133);
  if (!two_selected) return;

  // The second highlight is on the page already; show it before the pause.
  p.present_frame();                                         step(136);
  p.delay_seconds(0.5);                                      step(137);
  {
    float& a = board[whole(selection.first.col)][whole(selection.first.row)];
    float& b = board[whole(selection.second.col)][whole(selection.second.row)];
    std::swap(a, b);                                         step(138);
  }
  // From here on `first` is the cell that was selected second: it is drawn first.
  std::swap(selection.first.col, selection.second.col);      step(139);
  std::swap(selection.first.row, selection.second.row);      step(140);

  const Cell b = selection.first;
  const Cell a = selection.second;
  const auto colour_of = [this](const Cell& c) { return whole(board[whole(c.col)][whole(c.row)]); };
  float k = 1;                                               step(141);
  for (; k <= ball_radius; k += 1) {
    drain_mouse_queue();                                     step(142);
    p.draw_circle(40 * b.col + 140, 40 * b.row + 60, k, colour_of(b));  step(143);
    p.draw_circle(40 * a.col + 140, 40 * a.row + 60, k, colour_of(a));  step(144);
    p.present_frame();                                       step(145);
    p.delay_seconds(0.01);                                   step(146);
  }

  p.draw_line_or_box(40 * b.col + 120, 40 * b.row + 40, 40 * b.col + 160, 40 * b.row + 80, 7,
                     BoxKind::Filled);                       step(148);
  p.draw_line_or_box(40 * a.col + 120, 40 * a.row + 40, 40 * a.col + 160, 40 * a.row + 80, 7,
                     BoxKind::Filled);                       step(149);
  draw_ball(b.col, b.row, board[whole(b.col)][whole(b.row)], 150);
  draw_ball(a.col, a.row, board[whole(a.col)][whole(a.row)], 153);
  p.present_frame();                                         step(156);

  clear_selection(157);

  score_before_move = score;                                 step(162);
  // As in the set-up, each round of the cascade opens with a step of its own.
  bool again = true;
  while (again) {
                                                             step(163);
    resolve_matches();                                       step(164);
    again = removed_count > 0;                               step(165);
  }

  // A move that removes nothing is the last one.
  const bool nothing_removed = score == score_before_move;   step(167);
  if (nothing_removed) {
    show_game_over();                                        step(168);
    p.present_frame();                                       step(169);
    p.play_music_string("o0 g");                             step(170);
    game_state = kGameOver;                                  step(171);
  }
}

void Game::show_game_over() {
  draw_raised_box(270, 190, 370, 290);                       step(237);
  p.set_text_colors(0, 7);                                   step(238);
  p.draw_text_at_pixel(290, 270, "PELI OHI");                step(238);
  const bool has_picture = p.file_exists(kPictureFile);     step(239);
  if (has_picture) {
    p.open_file(kPictureFile, FileMode::Input, 1);           step(240);
    loop_row = 1;                                            step(241);
    for (; loop_row <= kPictureRows; loop_row += 1) {
      p.input_string_field(1, picture_line);                 step(242);
      loop_col = 1;                                          step(243);
      for (; loop_col <= kPictureColumns; loop_col += 1) {
        // A position past the end of the line reads as the empty text.
        const size_t at = static_cast<size_t>(whole(loop_col)) - 1;
        const bool black = at < picture_line.size() && picture_line[at] == '0';
        if (black) {
          p.plot_pixel(loop_col + 278, loop_row + 200, 0);
        }                                                    step(244);
      }
    }
    p.close_file(1);                                         step(247);
  }
                                                             step(249);
}

}  // namespace dovrin
