// test_name_entry.cpp -- typing the player's name: keys, limits, the row it shows, and what it stores.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "support/headless_game.h"

namespace dovrin {
namespace {

using testing::HeadlessGame;

// One scripted key: a typed character or a special key.
struct K {
  Key key;
  // Stays 0 for a special key; only Key::Character entries set it.
  uint32_t character = 0;
};
K ch(uint32_t c) { return {Key::Character, c}; }
const K kEnter = ch(13), kBackspace = ch(8), kEsc = ch(27), kTab = ch(9), kUp = {Key::Up};

// Keys 20 ms apart from `start_ms` on.
void script(HeadlessGame& t, const std::vector<K>& keys, int64_t start_ms) {
  // The presses are only scheduled on the host's clock here, so this has to come before
  // enter_name(), which then reads them as they fall due.
  int64_t at = start_ms;
  for (const K& k : keys) {
    t.host.press(at, KeyEvent{k.key, k.character});
    at += 20;
  }
}

class NameEntry : public testing::HeadlessGameTest {
 protected:
  // Each list passed in ends with kEnter, the key that finishes the entry.
  void entry(const std::vector<K>& keys) {
    script(game, keys, host.now_ms() + 20);
    g.enter_name();
  }
  // The default table: every score 0, so any score qualifies for rank 1.
  void run(const std::function<void()>& body) {
    game.run([&] {
      p.set_screen_mode();
      p.present_frame();
      game.default_table();
      body();
    });
  }
  // Whether text cell (row, col) shows `byte` in `fg` on grey.
  bool cell_shows(int row, int col, uint8_t byte, int fg) {
    // Building the string from a count and a char keeps a zero byte as one cell to compare; a C
    // string would end there.
    return testing::cells_show(game, row, col, std::string(1, static_cast<char>(byte)), fg, 7);
  }
};

TEST_F(NameEntry, TheKeysMakeTheNameAsTheyAreTyped) {
  struct Case {
    const char* what;
    std::vector<K> keys;
    std::string name;
    // Counts keys, not bytes: Up adds 1 here but two bytes to the name.
    float count;
  };
  // Two more than the 21 that fit, so the last two must be dropped while Enter still works.
  std::vector<K> many(23, ch('x'));
  many.push_back(kEnter);
  std::vector<K> extended(22, kUp);
  extended.push_back(kEnter);
  std::string forty_two;
  // The explicit length 2 is needed because the literal starts with a zero byte and would
  // otherwise give an empty string.
  for (int i = 0; i < 21; ++i) forty_two += std::string("\0H", 2);
  const std::vector<Case> cases = {
      {"Enter at once", {kEnter}, "", 0},
      {"letters", {ch('A'), ch('b'), ch(' '), ch('9'), kEnter}, "Ab 9", 4},
      {"21 keys at most", many, std::string(21, 'x'), 21},
      {"Backspace at empty", {kBackspace, kEnter}, "", 0},
      {"Backspace drops the last key", {ch('A'), ch('B'), kBackspace, ch('C'), kEnter}, "AC", 2},
      {"Esc is one byte of the name", {kEsc, kEnter}, "\x1b", 1},
      {"Up is a zero byte and H", {kUp, kEnter}, std::string("\0H", 2), 1},
      {"21 extended keys make 42 bytes", extended, forty_two, 21},
      {"Backspace after an extended key", {ch('A'), kUp, ch('B'), kBackspace, kEnter}, std::string("A\0", 2), 2},
      {"a double quote and the end-of-file byte are refused",
       {ch('A'), ch('"'), ch(26), ch('B'), kEnter}, "AB", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own game, since the name and key count of one entry carry over into the
    // next.
    HeadlessGame fresh;
    fresh.run([&] {
      fresh.p.set_screen_mode();
      fresh.p.present_frame();
      fresh.default_table();
      // Any score above the table's zeros takes rank 1; 7 must turn up there, and the score itself
      // must be back at 0 afterwards.
      fresh.g.score = 7;
      script(fresh, c.keys, fresh.host.now_ms() + 20);
      fresh.g.enter_name();
    });
    EXPECT_EQ(fresh.g.player_name, c.name);
    EXPECT_EQ(fresh.g.name_key_count, c.count);
    EXPECT_EQ(fresh.g.high_scores.names[1], c.name);
    EXPECT_EQ(fresh.g.high_scores.scores[1], 7);
    EXPECT_EQ(fresh.g.score, 0);
  }
}

TEST_F(NameEntry, TheFirstEntryShowsOnlyTheRedUnderline) {
  run([&] {
    entry({kEnter});
    EXPECT_TRUE(cell_shows(11, 25, '_', 4));
    EXPECT_TRUE(cell_shows(11, 26, ' ', 4));
    EXPECT_TRUE(cell_shows(9, 26, 'K', 0)) << "the prompt";
    EXPECT_TRUE(cell_shows(9, 55, 'R', 0));
  });
}

TEST_F(NameEntry, TheNameOfOneEntryStartsTheNext) {
  run([&] {
    g.score = 5;
    entry({ch('A'), ch('B'), ch('C'), kEnter});
    // Lower than the first 5, so this entry lands at rank 2 and both rows can be checked.
    g.score = 4;
    entry({kEnter});
    EXPECT_EQ(g.player_name, "ABC");
    EXPECT_EQ(g.name_key_count, 3);
    EXPECT_EQ(g.high_scores.names[1], "ABC");
    EXPECT_EQ(g.high_scores.names[2], "ABC");
    EXPECT_EQ(g.high_scores.scores[2], 4);
    EXPECT_TRUE(cell_shows(11, 27, 'C', 0));
    EXPECT_TRUE(cell_shows(11, 28, '_', 4));
  });
}

TEST_F(NameEntry, ABackspaceAfterAnExtendedKeyLeavesTheOldUnderlineBehind) {
  run([&] {
    // Before Backspace the name is A, 0, H, B in columns 25 to 28, with the underline at 29. Three
    // keys become two, and the name is cut to two bytes, not two keys. The new underline goes to
    // 27 and a blank to 28, so nothing overwrites column 29.
    entry({ch('A'), kUp, ch('B'), kBackspace, kEnter});
    EXPECT_TRUE(cell_shows(11, 25, 'A', 0));
    EXPECT_TRUE(cell_shows(11, 26, 0, 0));
    EXPECT_TRUE(cell_shows(11, 27, '_', 4));
    EXPECT_TRUE(cell_shows(11, 28, ' ', 4));
    EXPECT_TRUE(cell_shows(11, 29, '_', 4));
  });
}

TEST_F(NameEntry, ATabAtColumn25FillsToColumn32) {
  run([&] {
    // The tab covers eight cells, 25 to 32, so Z lands at 33.
    entry({kTab, ch('Z'), kEnter});
    for (int col = 25; col <= 32; ++col) EXPECT_TRUE(cell_shows(11, col, ' ', 0)) << col;
    EXPECT_TRUE(cell_shows(11, 33, 'Z', 0));
    EXPECT_TRUE(cell_shows(11, 34, '_', 4));
  });
}

TEST_F(NameEntry, ClicksDuringTheEntryAreDropped) {
  run([&] {
    const int64_t now = host.now_ms();
    host.click(now + 30, 320, 150);
    host.click(now + 90, 320, 240);
    // Scheduled directly because entry() would start at 20 ms and be done by 40, before the second
    // click at 90. Starting at 200 makes both clicks fall inside the wait for Q.
    script(game, {ch('Q'), kEnter}, now + 200);
    g.enter_name();
    EXPECT_EQ(g.player_name, "Q");
    EXPECT_FALSE(p.next_mouse_event()) << "nothing left for the click handling";
  });
}

TEST_F(NameEntry, F1DuringTheEntryRunsTheTrapAndTypesNothing) {
  run([&] {
    int trap_runs = 0;
    // Without the trap switched on, F1 reads as an ordinary two-byte key and would end up in the
    // name.
    p.set_key_event_state(1, TrapState::On);
    p.set_key_event_handler(1, [&] { ++trap_runs; });
    entry({ch('A'), {Key::F1}, ch('B'), kEnter});
    EXPECT_EQ(trap_runs, 1);
    EXPECT_EQ(g.player_name, "AB");
    EXPECT_EQ(g.name_key_count, 2);
  });
}

}  // namespace
}  // namespace dovrin
