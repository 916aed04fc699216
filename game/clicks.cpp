// clicks.cpp -- one mouse event: the press and release of the left button, and what a click does.
#include <cmath>

#include "game/game.h"

namespace dovrin {

namespace {

// The state variables are floats, so the enum values are converted once here. Small whole numbers
// are exact in a float, which makes the == tests below reliable.
constexpr float kIdle = static_cast<float>(ClickState::Idle);
constexpr float kPressed = static_cast<float>(ClickState::Pressed);
constexpr float kReleased = static_cast<float>(ClickState::Released);
constexpr float kGameOver = static_cast<float>(GameState::GameOver);
constexpr float kPlaying = static_cast<float>(GameState::Playing);
constexpr float kShowingTable = static_cast<float>(GameState::ShowingTable);

}  // namespace

// A click spans several calls: click_state and the selection persist between events, so a press
// seen in one call is completed by a release in a later one.
void Game::handle_mouse_event() {
  pointer_x = p.mouse_x();                                   step(72);
  pointer_y = p.mouse_y();                                   step(73);
  // Cells are 40 pixels wide, and column 1 starts at x = 160, row 1 at y = 80. A pointer at (300,
  // 100) gives floor(7.5) - 3 = 4 and floor(2.5) - 1 = 1, the centre of the ball in column 4, row
  // 1.
  pointed_cell.col = std::floor(pointer_x / 40.0f) - 3;      step(74);
  pointed_cell.row = std::floor(pointer_y / 40.0f) - 1;      step(75);
  // This guards the board index below: positions outside the board can give negative numbers or
  // numbers above 8.
  const bool over_board = pointed_cell.col > 0 && pointed_cell.col < 9 &&
                          pointed_cell.row > 0 && pointed_cell.row < 9;
                                                             step(76);
  if (over_board) {
    pointed_colour = board[whole(pointed_cell.col)][whole(pointed_cell.row)];  step(77);
  } else {
    pointed_colour = 0;                                      step(79);
  }
  // Outside play any place in the window is a valid target for a press.
  if (game_state != kPlaying) { pointed_colour = 9; }        step(81);
  // During play colour 0 means off the board or an empty cell, and a press there does not count.
  // The next line accepts a release only after a counted press.
  if (p.mouse_button_down(1) == -1 && pointed_colour != 0) { click_state = kPressed; }  step(82);
  if (p.mouse_button_down(1) == 0 && click_state == kPressed) { click_state = kReleased; }  step(83);

  const bool over_box_click = click_state == kReleased && game_state == kGameOver;  step(84);
  if (over_box_click) {
    // The grey stays in the page only until something is presented.
    p.draw_line_or_box(155, 75, 485, 405, 7, BoxKind::Filled);  step(85);
    // The bounds are exclusive: x from 271 to 369 and y from 191 to 289 count as inside.
    const bool inside = 270 < pointer_x && pointer_x < 370 && 190 < pointer_y && pointer_y < 290;
                                                             step(86);
    if (inside) {
      // A tie with rank 15 qualifies, matching the >= in insert_high_score, so an entered score
      // always finds a rank.
      const bool qualifies = score >= high_scores.scores[15];  step(87);
      if (qualifies) {
        enter_name();                                        step(88);
      }
      show_high_scores();                                    step(90);
    }
    // Back to idle even when the click missed the box. Left at released, the same click could also
    // pass the table test below.
    click_state = kIdle;                                     step(92);
  }

  const bool leaves_table = click_state == kReleased && game_state == kShowingTable;  step(100);
  if (leaves_table) {
    click_state = kIdle;                                     step(101);
    // main_loop reads this flag after the handler returns and leaves, so that run can start the
    // next game.
    new_game_requested = true;                               step(102);
    return;
  }

  const bool plays = click_state == kReleased && game_state == kPlaying;  step(104);
  if (plays) {
    click_state = kIdle;                                     step(105);
    // A release off the board is dropped here. The test has no number of its own: it shares
    // the line of step 105.
    const bool on_board = pointed_cell.col >= 1 && pointed_cell.col <= 8 &&
                          pointed_cell.row >= 1 && pointed_cell.row <= 8;
                                                             step(105);
    if (on_board) {
      // An unset pick is cell (0, 0), which no cell on the board can equal, so it never counts as
      // already chosen.
      float already = 0;                                     step(106);
      if (pointed_cell.col == selection.first.col && pointed_cell.row == selection.first.row) {
        already = 1;
      }                                                      step(107);
      if (pointed_cell.col == selection.second.col && pointed_cell.row == selection.second.row) {
        already = 1;
      }                                                      step(108);
      const bool second_candidate = already == 0 && selection.count == 1;  step(109);
      if (second_candidate) {
        float neighbour = 0;                                 step(111);
        const float col_gap = std::fabs(pointed_cell.col - selection.first.col);  step(112);
        const float row_gap = std::fabs(pointed_cell.row - selection.first.row);  step(113);
        // Exactly one gap must be 1 and the other 0. From (4, 4), cell (5, 4) passes but the
        // diagonal (5, 5) does not; a refused cell leaves the first pick standing.
        if (col_gap == 1 && row_gap == 0) { neighbour = 1; }  step(114);
        if (row_gap == 1 && col_gap == 0) { neighbour = 1; }  step(115);
        const bool accepted = neighbour == 1;                step(119);
        if (accepted) {
          selection.count = 2;                               step(120);
          selection.second = pointed_cell;                   step(120);
          highlight_pointed_cell(121);
          p.present_frame();                                 step(123);
        }
      }
      // An accepted second pick has already raised the count to 2, so one click never makes both
      // picks.
      const bool first_pick = selection.count == 0;          step(127);
      if (first_pick) {
        selection.count = 1;                                 step(128);
        selection.first = pointed_cell;                      step(128);
        highlight_pointed_cell(129);
        p.present_frame();                                   step(131);
      }
    }
  }

  swap_selected();
}

// A selected ball shows as a square of its colour in the cell's black frame.
void Game::highlight_pointed_cell(int first_step) {
  const float c = pointed_cell.col, r = pointed_cell.row;
  // For cell (1, 1) the fill covers x 121 to 159 and y 81 to 119, just inside the outline drawn
  // next. The colour is the one handle_mouse_event read for this cell.
  p.draw_line_or_box(40 * c + 121, 40 * r + 41, 40 * c + 159, 40 * r + 79, whole(pointed_colour),
                     BoxKind::Filled);                       step(first_step);
  p.draw_line_or_box(40 * c + 120, 40 * r + 40, 40 * c + 160, 40 * r + 80, 0, BoxKind::Outline);
                                                             step(first_step + 1);
}

}  // namespace dovrin
