// test_startup.cpp -- the start-up as a whole, the display mode it applies, F1 and Esc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/present.h"
#include "support/headless_game.h"

namespace dovrin {
namespace {

using testing::HeadlessGame;
using testing::read_file;
using testing::write_file;

// The file as the start-up creates it: 15 ranks "-" with 0, then the display mode 2.
std::string default_file() {
  std::string s;
  for (int i = 0; i < 15; ++i) s += "-\r\n 0 \r\n";
  return s + " 2 \r\n";
}

std::string file_with_mode(const std::string& mode_line) {
  std::string s;
  for (int i = 0; i < 15; ++i) s += "-\r\n 0 \r\n";
  return s + mode_line + "\r\n";
}

// Puts the window into a smoothed state first, so that every request of the game shows as applied.
void start_from_smoothed_state(HeadlessGame& t) {
  t.host.attach(t.p);
  t.p.presenter().cycle_presentation();
  t.p.presenter().cycle_presentation();
  t.host.advance_us(32'000);
  ASSERT_EQ(t.host.display_state, DisplayState::FullScreenStretchedSmooth);
  t.host.applied_states.clear();
}

TEST(StartUp, DisplayModeOfTheFirstApplicationFollowsTheFile) {
  struct Case {
    const char* what;
    const char* mode_line;  // nullptr: no file
    float mode_after;
    std::vector<DisplayState> applied;
  };
  const Case cases[] = {
      {"missing file", nullptr, 1, {DisplayState::FullScreenSquare}},
      {"last line 0", " 0 ", 1, {DisplayState::FullScreenSquare}},
      {"last line 1", " 1 ", 2, {DisplayState::FullScreenStretched}},
      {"last line 2", " 2 ", 0, {DisplayState::Windowed}},
      {"last line 5", " 5 ", 6, {}},
      {"last line -1", "-1 ", 0, {DisplayState::Windowed}},
      {"last line 1.5", " 1.5 ", 2.5f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessGame t;
    if (c.mode_line) write_file("Morvale.top", file_with_mode(c.mode_line));
    start_from_smoothed_state(t);
    t.run([&] { t.g.start_up(); });
    EXPECT_EQ(t.g.display_mode, c.mode_after);
    EXPECT_EQ(t.host.applied_states, c.applied);
  }
}

TEST(StartUp, MissingFileIsCreatedAndTheNextStartComesUpInAWindow) {
  HeadlessGame t;
  t.run([&] { t.g.start_up(); });
  EXPECT_EQ(read_file("Morvale.top"), default_file());
  EXPECT_EQ(t.g.display_mode, 1);

  HeadlessGame next;  // a fresh folder: give it the file the first start left
  write_file("Morvale.top", default_file());
  start_from_smoothed_state(next);
  next.run([&] { next.g.start_up(); });
  EXPECT_EQ(next.g.display_mode, 0);
  EXPECT_EQ(next.host.applied_states, std::vector<DisplayState>{DisplayState::Windowed});
}

TEST(StartUp, CycleCountsInSinglePrecisionAndWrapsOnlyAtExactlyThree) {
  struct Case {
    float before, after;
    bool requests;
  };
  const Case cases[] = {{0, 1, true},  {1, 2, true},    {2, 0, true},         {5, 6, false},
                        {-2, -1, false}, {-1, 0, true}, {16777216.0f, 16777216.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    HeadlessGame t;
    start_from_smoothed_state(t);
    t.run([&] {
      t.g.display_mode = c.before;
      t.g.cycle_display_mode();
    });
    EXPECT_EQ(t.g.display_mode, c.after);
    EXPECT_EQ(t.host.applied_states.size(), c.requests ? 1u : 0u);
  }
}

TEST(StartUp, TitleSeedAndTextStateAfterTheStaticScreen) {
  HeadlessGame t;
  t.run([&] { t.g.start_up(); });
  EXPECT_EQ(t.host.title, "Dovrin (Morvale)");
  EXPECT_EQ(t.g.ball_radius, 17);
  EXPECT_EQ(t.g.game_state, 0);
  // Seeded from the time of day: the same time gives the same sequence.
  HeadlessGame u;
  float a = 0, b = 0;
  t.run([&] { a = t.p.next_random(); });
  u.run([&] {
    u.g.start_up();
    b = u.p.next_random();
  });
  EXPECT_EQ(a, b);
}

TEST(StartUp, F1RunsTheCycleOncePerPressAtTheNextBoundaryOnlyOnceArmed) {
  HeadlessGame t;
  write_file("Morvale.top", file_with_mode(" 5 "));
  t.run([&] {
    // Before the trap is armed F1 is an ordinary key.
    t.p.key_down({Key::F1});
    t.p.key_up({Key::F1});
    t.g.start_up();
    EXPECT_EQ(t.g.display_mode, 6);
    EXPECT_EQ(t.p.read_key_string(), std::string("\0;", 2));
    for (int i = 0; i < 3; ++i) {
      t.p.key_down({Key::F1});
      t.p.key_up({Key::F1});
    }
    EXPECT_EQ(t.g.display_mode, 6);  // nothing runs between two boundaries
    t.g.draw_raised_box(10, 10, 20, 20);
    EXPECT_EQ(t.g.display_mode, 9);
    EXPECT_EQ(t.p.read_key_string(), "");
  });
}

TEST(StartUp, EscEndsWithStatusZeroAndLeavesTheFileAlone) {
  const std::string mine = file_with_mode(" 1 ");
  HeadlessGame t;
  write_file("Morvale.top", mine);
  t.host.type(3'000, 'a');
  t.host.type(3'100, 27);
  const int status = t.run([&] { t.g.run(); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file("Morvale.top"), mine);
  EXPECT_EQ(t.p.read_key_string(), "");  // the key before Esc was read first
  EXPECT_LT(t.host.now_ms(), 3'300);
}

TEST(StartUp, KeysOtherThanEscAreReadAndDropped) {
  HeadlessGame t;
  t.host.type(2'000, 'x');
  t.host.press(2'000, {Key::F2});
  t.host.type(2'500, 27);
  const int status = t.run([&] { t.g.run(); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t.g.game_state, 1);
  EXPECT_EQ(t.g.score, 0);
}

// The click that leaves the table ends the main loop at once; what was queued behind it is left
// for the next set-up, which drains it.
TEST(MainLoop, ClickThatLeavesTheTableReturnsForANewGame) {
  HeadlessGame t;
  uint32_t behind = 0;
  t.run([&] {
    t.g.start_up();
    t.g.new_game();
    t.g.game_state = 2;
    t.p.mouse_button(kMouseLeft, true, 320, 240);
    t.p.mouse_button(kMouseLeft, false, 320, 240);
    t.p.mouse_button(kMouseLeft, true, 100, 100);
    t.g.main_loop();
    behind = t.p.input().mouse_events_waiting();
    t.g.new_game();
  });
  EXPECT_EQ(behind, 1u);
  EXPECT_FALSE(t.g.new_game_requested);
  EXPECT_EQ(t.g.click_state, 0);
  EXPECT_EQ(t.g.game_state, 1);
  EXPECT_EQ(t.p.input().mouse_events_waiting(), 0u);
}

}  // namespace
}  // namespace dovrin
