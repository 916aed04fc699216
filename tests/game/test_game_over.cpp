// test_game_over.cpp -- the game-over box, its picture file, and the clicks that follow a game over.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "platform/page.h"
#include "support/headless_game.h"

namespace dovrin {
namespace {

using testing::HeadlessGame;
using testing::report_step;
using testing::write_file;

namespace fs = std::filesystem;

// Checks what show_game_over paints and how handle_mouse_event treats the clicks afterwards. The
// picture tests write facepalm.txt, draw the box inside a headless run, then compare the pixels of
// the picture area and the reports collected by the host. Picture rows map to y 201 to 260 and
// character positions to x 279 to 363. The tests that loop over cases build a fresh game for each
// one, so no pixels or reports carry over. The click tests put press and release into the mouse
// queue before handling them.
constexpr float kGameOver = static_cast<float>(GameState::GameOver);
constexpr float kShowingTable = static_cast<float>(GameState::ShowingTable);

std::string lines(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + "\r\n";
  return s;
}

// A black page shown, and the balls' radius; the picture and the high-score file live in the
// game's own folder.
void start(HeadlessGame& t) {
  t.p.set_screen_mode();
  t.p.present_frame();
  t.g.ball_radius = 17;
}

// The black pixels of the picture area and the grey ring around it.
std::set<std::pair<int, int>> black_in_picture_area(HeadlessGame& t) {
  std::set<std::pair<int, int>> black;
  // The scan goes one pixel past the picture on each side (x 278 and 364, y 200 and 261), so a
  // picture drawn one pixel off shows up as an extra or missing point.
  for (int y = 200; y <= 261; ++y)
    for (int x = 278; x <= 364; ++x)
      if (t.pixel(x, y) == 0) black.insert({x, y});
  return black;
}

class GameOver : public testing::HeadlessGameTest {
 protected:
  void run(const std::function<void()>& body) {
    game.run([&] {
      start(game);
      body();
    });
  }
};

TEST_F(GameOver, ThePictureFileMarksBlackPixelsWhereItHoldsZeros) {
  std::set<std::pair<int, int>> whole_area;
  for (int y = 201; y <= 260; ++y)
    for (int x = 279; x <= 363; ++x) whole_area.insert({x, y});
  const std::vector<std::string> sixty_full(60, std::string(85, '0'));
  std::vector<std::string> blanks_then_zero(60, "");
  blanks_then_zero[0] = "  0";
  std::vector<std::string> comma(60, "");
  // The comma closes row 1, so the second zero becomes row 2 at (279, 202) and the next line, .00,
  // becomes row 3. Its dot uses up position 1, which puts the two zeros at x 280 and 281.
  comma[0] = "0,0";
  comma[1] = ".00";
  std::vector<std::string> long_row(60, "");
  // Index 4 is row 5, at y 205; of its 90 zeros only the first 85 are painted, up to x 363.
  long_row[4] = std::string(90, '0');
  std::set<std::pair<int, int>> long_row_black;
  for (int x = 279; x <= 363; ++x) long_row_black.insert({x, 205});

  struct Case {
    const char* what;
    bool exists;
    std::string bytes;
    std::set<std::pair<int, int>> black;
  };
  // Each case with a file holds at least 60 fields, the last one as 3 LF lines and 57 CRLF ones,
  // so no read runs past the end and no report may appear.
  const std::vector<Case> cases = {
      {"no file", false, "", {}},
      {"60 lines of 85 zeros", true, lines(sixty_full), whole_area},
      {"leading blanks are skipped", true, lines(blanks_then_zero), {{279, 201}}},
      {"a comma ends the field", true, lines(comma), {{279, 201}, {279, 202}, {280, 203}, {281, 203}}},
      {"positions past 85 are never read", true, lines(long_row), long_row_black},
      {"dots and LF line ends", true, ".0.\n\n0\n" + lines(std::vector<std::string>(57, "")),
       {{280, 201}, {279, 203}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessGame fresh;
    if (c.exists) write_file("facepalm.txt", c.bytes);
    fresh.run([&] {
      start(fresh);
      fresh.g.show_game_over();
    });
    EXPECT_TRUE(fresh.host.reports.empty());
    EXPECT_EQ(black_in_picture_area(fresh), c.black);
    // The text below the picture is the same in every case.
    int text_pixels = 0;
    // The window is 64 by 16 pixels, 1024 in all; the loose bounds show that text is there without
    // fixing its exact glyphs.
    for (int y = 270; y < 286; ++y)
      for (int x = 290; x < 354; ++x) text_pixels += fresh.pixel(x, y) == 0;
    EXPECT_GT(text_pixels, 100);
    EXPECT_LT(text_pixels, 400);
    EXPECT_EQ(fresh.pixel(270, 190), 0) << "the box's outline";
  }
}

TEST_F(GameOver, AShortFileReportsEachMissingLineAndDrawsTheRest) {
  // The sixtieth read finds no data: it gives the single report, and y 260 stays unpainted instead
  // of repeating row 59.
  write_file("facepalm.txt", lines(std::vector<std::string>(59, "0")));
  run([&] { g.show_game_over(); });
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0].title, "Unhandled Error #62");
  EXPECT_EQ(report_step(host.reports[0]), 242);
  const auto black = black_in_picture_area(game);
  EXPECT_EQ(black.size(), 59u);
  EXPECT_TRUE(black.count({279, 259}));
  EXPECT_FALSE(black.count({279, 260}));
}

TEST_F(GameOver, AnEmptyFileGivesSixtyReports) {
  write_file("facepalm.txt", "");
  run([&] { g.show_game_over(); });
  // The end of the file does not stop the loop: each of the 60 rows tries its own read and reports
  // its own failure.
  ASSERT_EQ(host.reports.size(), 60u);
  for (const auto& r : host.reports) {
    EXPECT_EQ(r.title, "Unhandled Error #62");
    EXPECT_EQ(report_step(r), 242);
  }
  EXPECT_TRUE(black_in_picture_area(game).empty());
}

TEST_F(GameOver, AFileThatCannotBeOpenedKeepsTheLastLineReadForEveryRow) {
  // Exists as a file, but its first byte cannot be read, so the open fails.
  fs::create_symlink("/proc/self/mem", "facepalm.txt");
  run([&] {
    g.picture_line = "0";  // left by an earlier game over
    g.show_game_over();
  });
  // One report comes from the failed open (step 240) and one from each of the 60 reads (step 242).
  // Unlike a read past the end, a read without an open file leaves picture_line alone, so the old
  // zero is painted at x 279 in every row.
  ASSERT_EQ(host.reports.size(), 61u);
  EXPECT_EQ(report_step(host.reports[0]), 240);
  for (size_t i = 1; i < host.reports.size(); ++i) {
    EXPECT_EQ(host.reports[i].title, "Unhandled Error #52");
    EXPECT_EQ(report_step(host.reports[i]), 242);
  }
  const auto black = black_in_picture_area(game);
  EXPECT_EQ(black.size(), 60u);
  EXPECT_TRUE(black.count({279, 201}));
  EXPECT_TRUE(black.count({279, 260}));
}

TEST_F(GameOver, AFolderOfThatNameIsNoPicture) {
  fs::create_directory("facepalm.txt");
  run([&] { g.show_game_over(); });
  EXPECT_TRUE(host.reports.empty());
  EXPECT_TRUE(black_in_picture_area(game).empty());
}

// After a game over: the box's border lines lie outside it, and its inside opens the table.
TEST_F(GameOver, OnlyAReleaseStrictlyInsideTheBoxOpensTheTable) {
  struct Case {
    int x, y;
    bool opens;
  };
  // The border runs along x 270 and 370 and y 190 and 290. Points on it leave the box open, while
  // (271, 191) and (369, 289), one pixel inside opposite corners, open the table.
  const std::vector<Case> cases = {{270, 240, false}, {370, 240, false}, {320, 190, false}, {320, 290, false},
                                   {271, 191, true},  {369, 289, true},  {100, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    HeadlessGame fresh;
    Platform& fp = fresh.p;
    Game& fg = fresh.g;
    fresh.run([&] {
      start(fresh);
      fg.game_state = kGameOver;
      fg.score = 3;
      fg.high_scores.scores[15] = 10;  // not good enough for the name entry
      fg.show_game_over();
      fp.present_frame();
      // Taken after the box has been presented, so a later difference can only come from the
      // clicks.
      const int64_t frames = fresh.host.frame_count;
      // Pressed anywhere in the window, released at the case's position.
      fp.mouse_button(kMouseLeft, true, 5, 5);
      fp.mouse_button(kMouseLeft, false, c.x, c.y);
      while (fp.next_mouse_event()) fg.handle_mouse_event();
      EXPECT_EQ(fg.game_state, c.opens ? kShowingTable : kGameOver);
      EXPECT_EQ(fresh.host.frame_count, frames + (c.opens ? 1 : 0)) << "a release outside presents nothing";
      EXPECT_EQ(fresh.pixel(300, 280), 7) << "the page's board area is grey";
      EXPECT_EQ(fg.click_state, 0);
      EXPECT_FALSE(fg.new_game_requested) << "the click that opens the table starts no game";
    });
  }
}

TEST_F(GameOver, AClickOnTheTableStartsANewGame) {
  run([&] {
    g.game_state = kShowingTable;
    p.mouse_button(kMouseLeft, true, 600, 20);
    // Press and release lie in opposite corners of the window: with the table showing, the release
    // needs no particular position. The events are handled one by one to tell the two apart.
    p.mouse_button(kMouseLeft, false, 10, 470);
    ASSERT_TRUE(p.next_mouse_event());
    g.handle_mouse_event();
    EXPECT_FALSE(g.new_game_requested) << "a press alone";
    ASSERT_TRUE(p.next_mouse_event());
    g.handle_mouse_event();
    EXPECT_TRUE(g.new_game_requested);
    EXPECT_EQ(g.click_state, 0);
  });
}

}  // namespace
}  // namespace dovrin
