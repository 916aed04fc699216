// game.h -- the game routine: its state, exactly as the routine keeps it, and its local subroutines.
#pragma once

#include <array>
#include <string>

#include "platform/platform.h"

namespace dovrin {

enum class GameState { GameOver = 0, Playing = 1, ShowingTable = 2 };
enum class ClickState { Idle = 0, Pressed = 1, Released = 2 };

// A 9 x 9 grid indexed [column][row]; only 1..8 x 1..8 is the board, 0 is empty.
using Board = std::array<std::array<float, 9>, 9>;
using MatchMarks = std::array<std::array<float, 9>, 9>;

struct Cell {
  float col = 0, row = 0;
};

struct Selection {
  float count = 0;
  Cell first, second;
};

// Ranks 1..15 in slots 1..15; slot 0 is never used.
struct HighScoreTable {
  std::array<std::string, 16> names;
  std::array<float, 16> scores{};
};

class Game {
 public:
  explicit Game(Platform& platform) : p(platform) {}

  // The whole routine: start-up, then new games for ever. Leaves only by ProgramEnd.
  void run();

  // ---- Pieces of the routine, public for the tests ----
  void start_up();        // steps 1 to 39
  void new_game();        // steps 40 to 68 (the board set-up, the score panel, Playing)
  void set_up_board();    // steps 40 to 50: grey board area, GameOver, 64 balls, the cascade
  void main_loop();       // steps 70 to 178; returns when a click leaves the high-score table
  void handle_mouse_event();  // steps 72 to 174 for the event just taken

  // ---- Local subroutines ----
  void load_high_scores();    // 5 to 21
  void draw_static_screen();  // 23 to 37
  void draw_score_panel();    // 53 to 61
  void enter_name();          // 180 to 219, with insert_high_score and save_high_scores
  void insert_high_score();   // 202 to 210
  void save_high_scores();    // 211 to 217
  void show_high_scores();    // 222 to 233
  void show_game_over();      // 236 to 249
  void resolve_matches();     // 251 to 316
  void create_ball();         // 318 to 329
  void cycle_display_mode();  // 331 to 339
  void draw_raised_box(float x1, float y1, float x2, float y2);  // 341 to 346

  // The swap, steps 133 to 171, run by the click handling when the selection count is 2.
  void swap_selected();
  // The ball drawing of colour k in cell (c, r): outline, fill, black outline. With a first step
  // number n the three operations end steps n, n + 1 and n + 2; without one the caller numbers them.
  void draw_ball(float col, float row, float colour, int first_step = -1);

  // ---- The routine's state: every number a float, every text a byte string ----
  Board board{};
  MatchMarks match_marks{};
  HighScoreTable high_scores;
  float display_mode = 0;
  float game_state = 0;
  float score = 0;
  float score_before_move = 0;
  float removed_count = 0;
  Selection selection;
  float click_state = 0;
  float pointer_x = 0, pointer_y = 0;
  Cell pointed_cell;
  float pointed_colour = 0;
  float ball_radius = 0;
  float loop_col = 0, loop_row = 0;
  float new_ball_colour = 0;
  float refill_pass = 0, above_colour = 0;
  std::string player_name;
  std::string typed_key;
  float name_key_count = 0;
  std::string picture_line;
  // Set by a click that leaves the high-score table (clicks.cpp, step 102): main_loop clears it,
  // returns, and run() starts a new game.
  bool new_game_requested = false;

 private:
  void step(int n) { p.step(n); }
  // The selection highlight of pointed_cell: steps first_step and first_step + 1.
  void highlight_pointed_cell(int first_step);
  // Takes every queued mouse event and does nothing with them: one step of the animations' loops.
  void drain_mouse_queue();
  // The refill: one pass over the eight columns (steps 296 to 313).
  void refill_pass_over_columns();
  bool board_has_empty_cell() const;
  // Marks the three cells from (c, r) on in the direction (dc, dr) when they hold one colour.
  void mark_line_from(float c, float r, float dc, float dr);
  // Count 0 and both cells (0, 0): steps first_step to first_step + 4.
  void clear_selection(int first_step);
  Platform& p;
};

// A number used as an index, a colour, a position or a length: to the nearest whole, ties to even.
int whole(float x);

}  // namespace dovrin
