// name_entry.cpp -- the player's name after a good game, and the table of the 15 best scores.
#include <string>
#include <string_view>

#include "game/game.h"

namespace dovrin {

namespace {

// Lets the player type a name key by key in a raised box, then draws the score table on request.
// The entry polls the keyboard until Enter, keeping the text and its key count in members, and has
// the table updated and saved before it clears the score. The table view reads names and scores by
// rank and leaves its own value in the game state.
constexpr float kShowingTable = static_cast<float>(GameState::ShowingTable);
constexpr float kMaxNameKeys = 21;

// No form of the high-score file gives back a name holding the end-of-file byte or a double
// quote, so the entry takes such a key as if it had not been typed.
bool storable_key(std::string_view key) {
  // A quoted field ends at the next quote, with no escape, and the byte stream stops for good at
  // byte 26.
  return key.find('\x1a') == std::string_view::npos && key.find('"') == std::string_view::npos;
}

}  // namespace

// Neither the name nor its key count is reset here, so the entry starts from whatever they hold.
void Game::enter_name() {
  draw_raised_box(180, 100, 460, 200);                       step(181);
  p.set_text_colors(0, 7);                                   step(182);
  p.set_cursor_position(9, 26);                              step(183);
  p.wrap_before_print("Kirjoita nimesi ja paina ENTER");
  p.print_string("Kirjoita nimesi ja paina ENTER", true);    step(183);
  p.present_frame();                                         step(184);

  for (;;) {
    drain_mouse_queue();                                     step(187);
    p.set_text_colors(0, 7);                                 step(188);
    p.set_cursor_position(11, 25);                           step(188);
    p.wrap_before_print(player_name);
    p.print_string(player_name, false);                      step(188);
    p.set_text_colors(4, 7);                                 step(189);
    // The blank matters after a backspace: with ABC cut to AB, the underscore covers the C and the
    // blank covers the old underscore.
    p.wrap_before_print("_ ");
    p.print_string("_ ", false);                             step(189);
    p.present_frame();                                       step(190);
    typed_key = p.read_key_string();                         step(191);
    const bool no_key = typed_key.empty();                   step(192);
    // Nothing typed yet: go round again, which also discards mouse events that came in meanwhile.
    if (no_key) continue;

    const bool enter = typed_key == "\r";                    step(194);
    if (enter) break;
    const bool backspace = typed_key == "\b";                step(195);
    if (backspace) {
      // At 0 the key does nothing, so the length given to substr never goes negative.
      if (name_key_count > 0) {
        name_key_count = name_key_count - 1;                 step(195);
        player_name = player_name.substr(0, static_cast<size_t>(whole(name_key_count)));  step(195);
      }
    } else {
      // The 21st key is still taken, the 22nd is not. In the table 21 characters from column 30
      // end at column 50, just before the score at 51.
      const bool room = name_key_count < kMaxNameKeys && storable_key(typed_key);  step(196);
      if (room) {
        name_key_count = name_key_count + 1;                 step(196);
        player_name += typed_key;                            step(196);
      }
    }
    p.set_text_colors(0, 7);                                 step(198);
    p.set_cursor_position(11, 25);                           step(198);
    p.wrap_before_print(player_name);
    p.print_string(player_name, false);                      step(198);
    p.present_frame();                                       step(199);
  }

  insert_high_score();
  save_high_scores();
  // Cleared last, so the score still stands while the table is updated and written.
  score = 0;                                                 step(218);
}

void Game::show_high_scores() {
  p.draw_line_or_box(155, 75, 485, 405, 7, BoxKind::Filled);  step(223);
  p.set_text_colors(0, 7);                                   step(224);
  p.set_cursor_position(7, 33);                              step(225);
  p.wrap_before_print("PARHAAT PELAAJAT");
  p.print_string("PARHAAT PELAAJAT", true);                  step(225);
  loop_row = 1;                                              step(226);
  for (; loop_row <= 15; loop_row += 1) {
    // Names and scores are indexed from 1; ranks 1 to 15 land on text rows 9 to 23.
    const int rank = whole(loop_row);
    p.set_cursor_position(rank + 8, 26);                     step(227);
    p.print_string(p.format_single_with_template("##", loop_row), false);  step(227);
    p.set_cursor_position(rank + 8, 30);                     step(228);
    p.wrap_before_print(high_scores.names[rank]);
    p.print_string(high_scores.names[rank], false);          step(228);
    // A damaged file can hold a score that is no number; its field then reports and stays blank.
    p.set_cursor_position(rank + 8, 51);                     step(229);
    p.print_string(p.format_single_with_template("#####", high_scores.scores[rank]), false);
                                                             step(229);
  }
  p.present_frame();                                         step(231);
  // Any state but Playing also makes resolve_matches skip its ring-by-ring wipe.
  game_state = kShowingTable;                                step(232);
}

}  // namespace dovrin
