// game.cpp -- the routine's spine: start-up, the start of every game, the main loop, the display mode.
#include "game/game.h"

#include <cmath>
#include <string>

namespace dovrin {

namespace {

constexpr float kPlaying = static_cast<float>(GameState::Playing);
constexpr const char* kEsc = "\x1b";

}  // namespace

int whole(float x) { return static_cast<int>(std::nearbyint(x)); }

void Game::run() {
  start_up();
  for (;;) {
    new_game();
    main_loop();
  }
}

void Game::start_up() {
  p.seed_random(p.seconds_since_midnight());                 step(1);
  p.set_screen_mode();                                       step(2);
  p.set_window_title("Dovrin (Morvale)");                    step(3);
  // Step 4 is an empty statement; like every step it ends at a boundary.
                                                             step(4);
  load_high_scores();
  cycle_display_mode();                                      step(22);
  draw_static_screen();
  p.set_key_event_state(1, TrapState::On);                   step(38);
  p.set_key_event_handler(1, [this] { cycle_display_mode(); });  step(39);
}

void Game::new_game() {
  set_up_board();
  // The set-up's cascade scored too; those points are not the player's.
  score = 0;                                                 step(52);
  draw_score_panel();
  p.present_frame();                                         step(62);
  clear_selection(63);
  game_state = kPlaying;                                     step(68);
}

void Game::clear_selection(int first_step) {
  selection.count = 0;                                       step(first_step);
  selection.first.col = 0;                                   step(first_step + 1);
  selection.first.row = 0;                                   step(first_step + 2);
  selection.second.col = 0;                                  step(first_step + 3);
  selection.second.row = 0;                                  step(first_step + 4);
}

void Game::main_loop() {
  for (;;) {
                                                             step(70);
    for (;;) {
      const bool got_event = p.next_mouse_event();           step(71);
      if (!got_event) break;
      handle_mouse_event();
      if (new_game_requested) {
        new_game_requested = false;
        return;
      }
    }
    const bool esc = p.read_key_string() == kEsc;            step(176);
    if (esc) break;
  }
  // Step 178: nothing is saved and nothing is asked; the thread stops here.
  p.end_program();
}

void Game::cycle_display_mode() {
  display_mode = display_mode + 1.0f;                        step(332);
  if (display_mode == 3) { display_mode = 0; }               step(333);
  // Choosing the request is step 334. Only the exact values name a mode: anything a changed file
  // put there just counts on.
                                                             step(334);
  if (display_mode == 0) {
    p.set_fullscreen_mode(DisplayMode::Windowed);            step(335);
  } else if (display_mode == 1) {
    p.set_fullscreen_mode(DisplayMode::FullScreenSquare);    step(336);
  } else if (display_mode == 2) {
    p.set_fullscreen_mode(DisplayMode::FullScreenStretched); step(337);
  }
                                                             step(339);
}

}  // namespace dovrin
