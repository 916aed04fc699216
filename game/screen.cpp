// screen.cpp -- the fixed drawing: the dotted background with the board frame, the score panel, raised boxes.
#include <string_view>

#include "game/game.h"

namespace dovrin {

namespace {

// 72 bytes in code page 437 on the bottom text row; ä is 0x84 and ö 0x94.
constexpr std::string_view kCreditLine =
    " Dovrin (Morvale) 0.8 N.N. 2020 - vioissa k\x84\x84nny koodariyhteis\x94n puoleen";
static_assert(kCreditLine.size() == 72);

}  // namespace

void Game::draw_static_screen() {
  ball_radius = 17;                                          step(23);
  p.clear_screen(8);                                         step(24);
  loop_row = 2;                                              step(25);
  for (; loop_row <= 479; loop_row += 3) {
    loop_col = 2;                                            step(26);
    for (; loop_col <= 639; loop_col += 3) {
      p.plot_pixel(loop_col, loop_row, 0);                   step(27);
    }
  }
  p.draw_line_or_box(149, 68, 491, 411, 0, BoxKind::Filled);  step(30);
  p.draw_line_or_box(150, 69, 490, 410, 8, BoxKind::Filled);  step(31);
  p.draw_line_or_box(151, 70, 489, 409, 7, BoxKind::Filled);  step(32);
  p.draw_line_or_box(152, 71, 488, 408, 15, BoxKind::Outline);  step(33);
  p.draw_line_or_box(154, 73, 486, 406, 8, BoxKind::Outline);  step(34);
  p.set_text_draw_mode(TextDrawMode::KeepBackground);        step(35);
  p.set_text_colors(2, std::nullopt);                        step(36);
  p.set_cursor_position(30, 1);                              step(36);
  // No line break: one on the last row would scroll the whole screen up.
  p.wrap_before_print(kCreditLine);                          step(36);
  p.print_string(kCreditLine, false);                        step(36);
  p.set_text_colors(0, 7);                                   step(37);
}

void Game::draw_score_panel() {
  draw_raised_box(512, 53, 612, 106);                        step(53);
  p.draw_line_or_box(512, 76, 612, 100, 0, BoxKind::Filled);  step(54);
  p.draw_line_or_box(513, 77, 611, 99, 8, BoxKind::Outline);  step(55);
  p.set_text_draw_mode(TextDrawMode::KeepBackground);        step(56);
  p.set_text_colors(15, 7);                                  step(56);
  // The white copy one pixel down and right of the black one embosses the title.
  p.draw_text_at_pixel(539, 59, "DOVRIN");                   step(57);
  p.set_text_colors(0, 7);                                   step(58);
  p.draw_text_at_pixel(538, 58, "DOVRIN");                   step(59);
  p.set_text_draw_mode(TextDrawMode::FillBackground);        step(60);
  p.set_text_colors(2, 0);                                   step(61);
  p.draw_text_at_pixel(516, 81, " 0");                       step(61);
}

void Game::draw_raised_box(float x1, float y1, float x2, float y2) {
  p.draw_line_or_box(x1, y1, x2, y2, 0, BoxKind::Outline);   step(342);
  p.draw_line_or_box(x1 + 1, y1 + 1, x2 - 1, y2 - 1, 15, BoxKind::Outline);  step(343);
  p.draw_line_or_box(x1 + 2, y1 + 2, x2 - 1, y2 - 1, 8, BoxKind::Outline);   step(344);
  p.draw_line_or_box(x1 + 2, y1 + 2, x2 - 2, y2 - 2, 7, BoxKind::Filled);    step(345);
                                                             step(346);
}

}  // namespace dovrin
