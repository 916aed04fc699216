// matches.cpp -- the match resolution: mark the lines, remove and score their balls, refill the columns.
#include "game/game.h"

namespace dovrin {

namespace {

constexpr float kPlaying = static_cast<float>(GameState::Playing);
constexpr int kGrey = 7;
// Five passes fill any column that lost five balls or fewer; a column can lose all eight.
constexpr float kUsualPasses = 5;
constexpr float kMostPasses = 8;

}  // namespace

void Game::drain_mouse_queue() {
  while (p.next_mouse_event()) {
  }
}

bool Game::board_has_empty_cell() const {
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r)
      if (board[c][r] == 0) return true;
  return false;
}

void Game::mark_line_from(float c, float r, float dc, float dr) {
  const auto ball = [this](float col, float row) { return board[whole(col)][whole(row)]; };
  const float a = ball(c, r), b = ball(c + dc, r + dr), d = ball(c + 2 * dc, r + 2 * dr);
  // Exact equality, and a colour: empty cells never make a line.
  if (a == b && a == d && a > 0) {
    match_marks[whole(c)][whole(r)] = 1;
    match_marks[whole(c + dc)][whole(r + dr)] = 1;
    match_marks[whole(c + 2 * dc)][whole(r + 2 * dr)] = 1;
  }
}

void Game::resolve_matches() {
  const auto mark = [this](float c, float r) -> float& { return match_marks[whole(c)][whole(r)]; };

  loop_col = 1;                                              step(252);
  for (; loop_col <= 8; loop_col += 1) {
    loop_row = 1;                                            step(253);
    for (; loop_row <= 8; loop_row += 1) {
      drain_mouse_queue();                                   step(254);
      mark(loop_col, loop_row) = 0;                          step(255);
    }
  }

  loop_row = 1;                                              step(258);
  for (; loop_row <= 8; loop_row += 1) {
    loop_col = 1;                                            step(259);
    for (; loop_col <= 6; loop_col += 1) {
      drain_mouse_queue();                                   step(260);
      mark_line_from(loop_col, loop_row, 1, 0);              step(261);
    }
  }

  loop_col = 1;                                              step(264);
  for (; loop_col <= 8; loop_col += 1) {
    loop_row = 1;                                            step(265);
    for (; loop_row <= 6; loop_row += 1) {
      drain_mouse_queue();                                   step(266);
      mark_line_from(loop_col, loop_row, 0, 1);              step(267);
    }
  }

  removed_count = 0;                                         step(270);
  loop_col = 1;                                              step(271);
  for (; loop_col <= 8; loop_col += 1) {
    loop_row = 1;                                            step(272);
    for (; loop_row <= 8; loop_row += 1) {
      drain_mouse_queue();                                   step(273);
      const bool marked = mark(loop_col, loop_row) == 1;     step(274);
      if (marked) {
        const float c = loop_col, r = loop_row;
        board[whole(c)][whole(r)] = 0;                       step(275);
        const bool animate = game_state == kPlaying;         step(276);
        if (animate) {
          // The ball is wiped ring by ring from its outline inwards.
          float k = ball_radius;                             step(277);
          for (; k >= 1; k -= 1) {
            drain_mouse_queue();                             step(278);
            p.draw_circle(40 * c + 140, 40 * r + 60, k, kGrey);  step(279);
            p.present_frame();                               step(280);
            p.delay_seconds(0.01);                           step(281);
          }
        }
        p.draw_line_or_box(40 * c + 120, 40 * r + 40, 40 * c + 160, 40 * r + 80, kGrey, BoxKind::Filled);
                                                             step(284);
        removed_count = removed_count + 1;                   step(285);
        score = score + 1;                                   step(286);
        p.set_text_colors(2, 0);                             step(287);
        p.draw_text_at_pixel(516, 81, p.single_to_string(score));  step(287);
        if (game_state == kPlaying) { p.present_frame(); }   step(288);
        mark(c, r) = 0;                                      step(289);
      }
    }
  }

  const bool refill = removed_count > 0;                     step(293);
  if (refill) {
    refill_pass = 1;                                         step(294);
    for (;;) {
      refill_pass_over_columns();
      refill_pass = refill_pass + 1;
      // Past the fifth pass a column that lost six or more balls would keep cells holding 0
      // under a ball picture; the same passes go on until every cell holds a ball again. The test
      // stands where the pass loop ends and takes that line's number.
      const bool more = refill_pass <= kUsualPasses || (refill_pass <= kMostPasses && board_has_empty_cell());
                                                             step(315);
      if (!more) break;
    }
  }
                                                             step(316);
}

void Game::refill_pass_over_columns() {
  loop_col = 1;                                              step(296);
  for (; loop_col <= 8; loop_col += 1) {
    loop_row = 8;                                            step(297);
    for (; loop_row >= 2; loop_row -= 1) {
      drain_mouse_queue();                                   step(298);
      const float c = loop_col, r = loop_row;
      const bool empty = board[whole(c)][whole(r)] == 0;     step(299);
      if (empty) {
        // The falling colour comes from the page, so a picture in an empty cell falls like a ball.
        {
          const int seen = p.read_pixel(40 * c + 140, 40 * r + 20);
          if (seen != kGrey) above_colour = static_cast<float>(seen);
        }                                                    step(300);
        p.draw_line_or_box(40 * c + 120, 40 * r, 40 * c + 160, 40 * r + 40, kGrey, BoxKind::Filled);
                                                             step(301);
        {
          float& upper = board[whole(c)][whole(r - 1)];
          float& lower = board[whole(c)][whole(r)];
          const float held = lower;
          lower = upper;
          upper = held;
        }                                                    step(302);
        draw_ball(c, r, above_colour, 303);
        if (game_state == kPlaying) { p.present_frame(); }   step(306);
      }
    }
    const bool top_empty = board[whole(loop_col)][1] == 0;   step(310);
    if (top_empty) {
      loop_row = 1;                                          step(311);
      create_ball();                                         step(311);
    }
  }
}

}  // namespace dovrin
