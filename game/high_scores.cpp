// high_scores.cpp -- the high-score table: loading or creating its file, inserting an entry, rewriting it.
#include <string>
#include <string_view>
#include <utility>

#include "game/game.h"

namespace dovrin {

namespace {

constexpr const char* kHighScoreFile = "Morvale.top";

bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

// A name as its line: plain when the text field rule gives it back unchanged, else between double
// quotes, which the rule reads back exactly (the name entry refuses the quote itself and byte 26).
std::string name_line(const std::string& name) {
  const bool plain = name.empty() ||
                     (!is_blank_or_tab(name.front()) && !is_blank_or_tab(name.back()) && name.front() != '"' &&
                      name.find_first_of(",\r\n") == std::string::npos);
  if (plain) return name;
  std::string quoted(1, '"');
  quoted.append(name).push_back('"');
  return quoted;
}

}  // namespace

void Game::load_high_scores() {
  const bool found = p.file_exists(kHighScoreFile);                             step(5);
  if (found) {
    p.open_file(kHighScoreFile, FileMode::Input, 1);                            step(6);
    float r = 1;                                                                step(7);
    for (; r <= 15; r = r + 1) {
      p.input_string_field(1, high_scores.names[whole(r)]);                     step(8);
      high_scores.scores[whole(r)] = p.input_number_field(1);                   step(9);
    }
    display_mode = p.input_number_field(1);                                     step(11);
    p.close_file(1);                                                            step(12);
    return;
  }
  p.open_file(kHighScoreFile, FileMode::Output, 1);                             step(14);
  float r = 1;                                                                  step(15);
  for (; r <= 15; r = r + 1) {
    p.print_to_file(1, "-", false, true);                                       step(16);
    high_scores.names[whole(r)] = std::string("-");                             step(16);
    p.print_to_file(1, p.integer_to_string(0), true, true);                     step(17);
    high_scores.scores[whole(r)] = 0;                                           step(17);
  }
  // Only the file gets 2: the display mode in memory stays as it is.
  p.print_to_file(1, p.integer_to_string(2), true, true);                       step(19);
  p.close_file(1);                                                              step(20);
}

void Game::insert_high_score() {
  float i = 1;                                                                  step(202);
  for (; i <= 15; i = i + 1) {
    const bool here = score >= high_scores.scores[whole(i)];                    step(203);
    if (here) break;
  }
  if (i > 15) return;  // only a score below rank 15 gets here, and the click handling never enters one
  float j = 15;                                                                 step(205);
  for (; j >= i + 1; j = j - 1) {
    std::swap(high_scores.names[whole(j)], high_scores.names[whole(j - 1)]);    step(206);
    std::swap(high_scores.scores[whole(j)], high_scores.scores[whole(j - 1)]);  step(207);
  }
  high_scores.names[whole(i)] = player_name;                                    step(209);
  high_scores.scores[whole(i)] = score;                                         step(210);
}

void Game::save_high_scores() {
  p.open_file(kHighScoreFile, FileMode::Output, 1);                             step(211);
  float k = 1;                                                                  step(212);
  for (; k <= 15; k = k + 1) {
    p.print_to_file(1, name_line(high_scores.names[whole(k)]), false, true);    step(213);
    p.print_to_file(1, p.single_to_string(high_scores.scores[whole(k)]), true, true);  step(214);
  }
  p.print_to_file(1, p.single_to_string(display_mode), true, true);            step(216);
  p.close_file(1);                                                              step(217);
}

}  // namespace dovrin
