// The high-score table and its file: creation, loading, inserting, rewriting, failures and ending.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "platform/host_headless/headless_host.h"
#include "platform/platform.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/headless_game.h"

namespace dovrin {
namespace {

using testing::read_file;
using testing::repeat;
using testing::write_file;

namespace fs = std::filesystem;

// Runs load_high_scores, insert_high_score and save_high_scores against a real Morvale.top in a
// temporary folder. Each Start is a separate game working in that folder, so a second one reads
// what the first left behind and shows whether the data survives a restart. Failures are checked
// as exact sequences of error and step pairs, which also fixes the order of the file operations.
// The file holds 15 pairs of name line and score line, then the display mode. Ranks run from 1 to
// 15 in the table arrays.
const float kMinusInfinity = -std::numeric_limits<float>::infinity();

const std::string kDefaultFile = repeat("-\r\n 0 \r\n", 15) + " 2 \r\n";

// One start of the program in the test's folder, where the earlier starts left their file.
struct Start : testing::HeadlessGame {
  // kHere keeps the game in the test's current folder; without it a second Start would not find
  // the file of the first.
  Start() : HeadlessGame(kHere) {}
};

std::vector<std::pair<int, int>> reports_of(int error, std::vector<int> steps) {
  std::vector<std::pair<int, int>> out;
  // The result has the same shape as reported(), so whole sequences can be compared at once.
  for (int s : steps) out.emplace_back(error, s);
  return out;
}

// The steps of the 15 rank pairs, each step number listed once per pair.
std::vector<int> pair_steps(int first, int second) {
  std::vector<int> out;
  for (int r = 1; r <= 15; ++r) {
    // Steps 8 and 9 give 8, 9, 8, 9 and so on, 30 entries, as name and score alternate in the
    // file.
    out.push_back(first);
    out.push_back(second);
  }
  return out;
}

// Every test runs in a fresh folder of its own, which anybody may write.
struct HighScores : ::testing::Test {
  testing::TempCurrentDir dir{testing::TempCurrentDir::kAnybody};
  std::vector<std::string> listing() const { return dir.listing(); }
};

// A file of 15 ranks and a display mode, with the line ends given.
std::string table_file(const std::string& eol, const std::string& display_line = " 1 ") {
  std::string out;
  // Scores run from 199 down to 185, and each name carries its rank, so a field read out of step
  // shows at once.
  for (int r = 1; r <= 15; ++r) out += "Player " + std::to_string(r) + eol + " " + std::to_string(200 - r) + " " + eol;
  return out + display_line + eol;
}

void expect_table(const Game& g, const std::function<std::string(int)>& name, const std::function<float(int)>& score) {
  for (int r = 1; r <= 15; ++r) {
    SCOPED_TRACE("rank " + std::to_string(r));
    EXPECT_EQ(g.high_scores.names[r], name(r));
    EXPECT_EQ(g.high_scores.scores[r], score(r));
  }
}

void expect_default_table(const Game& g) {
  expect_table(g, [](int) { return std::string("-"); }, [](int) { return 0.0f; });
}

TEST_F(HighScores, FirstStartCreatesTheDefaultFile) {
  Start run;
  run.g.load_high_scores();
  EXPECT_EQ(read_file("Morvale.top"), kDefaultFile);
  EXPECT_EQ(kDefaultFile.size(), 125u);
  expect_default_table(run.g);
  // Creating the file writes display mode 2 but leaves 0 in memory; only the next start reads the
  // 2 back.
  EXPECT_EQ(run.g.display_mode, 0);
  EXPECT_TRUE(run.reported().empty());
  EXPECT_EQ(listing(), std::vector<std::string>{"Morvale.top"});

  Start next;
  next.g.load_high_scores();
  expect_default_table(next.g);
  EXPECT_EQ(next.g.display_mode, 2);
  EXPECT_TRUE(next.reported().empty());
}

TEST_F(HighScores, FirstGameRewritesTheExampleFile) {
  Start run;
  run.g.load_high_scores();
  run.g.display_mode = 1;
  run.g.player_name = "ABC";
  run.g.score = 12;
  run.g.insert_high_score();
  run.g.save_high_scores();
  const std::string expected = "ABC\r\n 12 \r\n" + repeat("-\r\n 0 \r\n", 14) + " 1 \r\n";
  EXPECT_EQ(expected.size(), 128u);
  EXPECT_EQ(read_file("Morvale.top"), expected);
  EXPECT_TRUE(run.reported().empty());
  EXPECT_EQ(listing(), std::vector<std::string>{"Morvale.top"});
}

TEST_F(HighScores, LineEndsOfEveryKindReadTheSame) {
  // The reversed pair LF CR must count as one line end; taken as two, it would put an empty field
  // after each line.
  for (const std::string eol : {"\r\n", "\n", "\n\r", "\r"}) {
    SCOPED_TRACE(::testing::PrintToString(eol));
    write_file("Morvale.top", table_file(eol));
    Start run;
    run.g.load_high_scores();
    expect_table(
        run.g, [](int r) { return "Player " + std::to_string(r); }, [](int r) { return 200.0f - r; });
    EXPECT_EQ(run.g.display_mode, 1);
    EXPECT_TRUE(run.reported().empty());
  }
}

TEST_F(HighScores, FolderOfThatNameCannotBeCreated) {
  fs::create_directory("Morvale.top");
  Start run;
  run.g.load_high_scores();
  // The failed creation is reported once, then each of the 31 writes fails by itself. The table in
  // memory still gets its defaults.
  auto expected = reports_of(70, {14});
  for (const auto& r : reports_of(52, pair_steps(16, 17))) expected.push_back(r);
  expected.emplace_back(52, 19);
  EXPECT_EQ(run.reported(), expected);
  expect_default_table(run.g);
  EXPECT_EQ(run.g.display_mode, 0);
  EXPECT_TRUE(fs::is_directory("Morvale.top"));
}

TEST_F(HighScores, EmptyFileGivesThirtyOneEnds) {
  write_file("Morvale.top", "");
  Start run;
  run.g.load_high_scores();
  // 15 names, 15 scores and the display mode are each read and reported. Names come out empty
  // here, not as dashes, since the file exists and no defaults are made.
  auto expected = reports_of(62, pair_steps(8, 9));
  expected.emplace_back(62, 11);
  EXPECT_EQ(run.reported(), expected);
  expect_table(run.g, [](int) { return std::string(); }, [](int) { return 0.0f; });
  EXPECT_EQ(run.g.display_mode, 0);
}

TEST_F(HighScores, FileWithoutItsLastLine) {
  std::string file = table_file("\r\n");
  // Cutting these 5 bytes removes the display mode line alone, so the 15 pairs still load and only
  // step 11 reports.
  file.resize(file.size() - 5);  // " 1 \r\n"
  write_file("Morvale.top", file);
  Start run;
  run.g.load_high_scores();
  EXPECT_EQ(run.reported(), reports_of(62, {11}));
  expect_table(
      run.g, [](int r) { return "Player " + std::to_string(r); }, [](int r) { return 200.0f - r; });
  EXPECT_EQ(run.g.display_mode, 0);
}

TEST_F(HighScores, ScoreAndDisplayModeLines) {
  struct Case {
    std::string score_line;
    float score;
    std::vector<std::pair<int, int>> reports;
  };
  // Text after a number is ignored, text without a number counts as 0, and a leading tab, unlike a
  // blank, stops the number. Too large a positive value is reported and leaves 0, while -1e39
  // quietly becomes minus infinity, the value that saving writes as -1E+39.
  const Case cases[] = {
      {" 1E+07 ", 10'000'000, {}},
      {"&H1F", 31, {}},
      {" 12abc", 12, {}},
      {"abc", 0, {}},
      {" 1.5 ", 1.5f, {}},
      {"\t42", 0, {}},
      {"1e39", 0, {{6, 9}}},
      {"-1e39", kMinusInfinity, {}},
      {" -3 ", -3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.score_line));
    // The tested line is the score of rank 1; 14 default pairs and display mode 5 follow to show
    // that reading goes on correctly.
    write_file("Morvale.top", "First\r\n" + c.score_line + "\r\n" + repeat("-\r\n 0 \r\n", 14) + " 5 \r\n");
    Start run;
    run.g.load_high_scores();
    EXPECT_EQ(run.reported(), c.reports);
    EXPECT_EQ(run.g.high_scores.scores[1], c.score);
    EXPECT_EQ(run.g.high_scores.names[1], "First");
    EXPECT_EQ(run.g.high_scores.names[2], "-");  // the fields after it stay in step
    EXPECT_EQ(run.g.display_mode, 5);
  }
}

TEST_F(HighScores, NewEntryTakesTheFirstRankNotAboveIt) {
  struct Case {
    std::vector<float> before;  // ranks 1..15
    float score;
    int rank;
  };
  std::vector<float> high(15);
  // Ranks 1 to 14 hold 100 down to 87 and rank 15 holds 3, so a new 3 ties with the last rank and
  // replaces it.
  for (int r = 0; r < 14; ++r) high[r] = 100.0f - r;
  high[14] = 3;
  // A tie goes in front of the older entry: 7 against 10, 7, 7 takes rank 2. In the unsorted row 5
  // stops at the 2 in rank 2, although a 9 follows.
  const Case cases[] = {
      {{10, 7, 7, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 7, 2},
      {high, 3, 15},
      {std::vector<float>(15, 0), 0, 1},
      {{10, 2, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 5, 2},  // out of order: the first such rank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rank " + std::to_string(c.rank));
    Start run;
    Game& g = run.g;
    for (int r = 1; r <= 15; ++r) {
      g.high_scores.names[r] = "old " + std::to_string(r);
      g.high_scores.scores[r] = c.before[r - 1];
    }
    g.player_name = "new";
    g.score = c.score;
    g.insert_high_score();
    // Ranks above stay, the new entry comes in, the rest move down one and the old 15th is gone.
    for (int r = 1; r <= 15; ++r) {
      SCOPED_TRACE(r);
      // With the new entry at rank 2, rank 3 shows old 2 and rank 15 shows old 14. For a new rank
      // 1, from is 0 at r = 1, but the conditional below takes the new score there and never reads
      // before[-1].
      const int from = r < c.rank ? r : r - 1;
      EXPECT_EQ(g.high_scores.names[r], r == c.rank ? "new" : "old " + std::to_string(from));
      EXPECT_EQ(g.high_scores.scores[r], r == c.rank ? c.score : c.before[from - 1]);
    }
  }
}

TEST_F(HighScores, ReadOnlyFileAtTheRewrite) {
  write_file("Morvale.top", kDefaultFile);
  ::chmod("Morvale.top", 0444);
  // Problems come back as text, because a failed expectation inside a child process would not
  // count in the parent.
  const std::string complaints = testing::in_child([] {
    std::string out;
    Start run;
    run.g.load_high_scores();
    run.g.player_name = "New";
    run.g.score = 40;
    run.g.insert_high_score();
    run.g.save_high_scores();
    // The open for writing fails at step 211, then all 31 writes report. The old file stays as it
    // was, and the new entry survives in memory only.
    auto expected = reports_of(70, {211});
    for (const auto& r : reports_of(52, pair_steps(213, 214))) expected.push_back(r);
    expected.emplace_back(52, 216);
    if (run.reported() != expected) out += "reports " + ::testing::PrintToString(run.reported()) + "; ";
    if (read_file("Morvale.top") != kDefaultFile) out += "old content lost; ";
    if (run.g.high_scores.names[1] != "New" || run.g.high_scores.scores[1] != 40) out += "entry lost; ";
    return out;
  }, true);
  EXPECT_EQ(complaints, "");
  EXPECT_EQ(listing(), std::vector<std::string>{"Morvale.top"});
}

TEST_F(HighScores, UnreadableFileLeavesTheTableEmpty) {
  write_file("Morvale.top", kDefaultFile);
  ::chmod("Morvale.top", 0);
  const std::string complaints = testing::in_child([] {
    Start run;
    run.g.load_high_scores();
    // The file exists, so no default one is created: the open fails at step 6 and each of the 31
    // reads reports, leaving names empty and scores 0.
    auto expected = reports_of(70, {6});
    for (const auto& r : reports_of(52, pair_steps(8, 9))) expected.push_back(r);
    expected.emplace_back(52, 11);
    std::string out;
    if (run.reported() != expected) out += "reports " + ::testing::PrintToString(run.reported()) + "; ";
    for (int r = 1; r <= 15; ++r)
      if (!run.g.high_scores.names[r].empty() || run.g.high_scores.scores[r] != 0) out += "rank filled; ";
    if (run.g.display_mode != 0) out += "display mode read; ";
    return out;
  }, true);
  EXPECT_EQ(complaints, "");
}

TEST_F(HighScores, EndingMidRewriteLeavesTheOldOrTheNewFileWhole) {
  const std::string old_file = table_file("\r\n");
  std::string new_file;
  const int boundaries = 2 + 30 + 2;  // 211, 212, fifteen times 213 and 214, 216, 217
  // Each round ends the run one boundary later, from 0 to 33, so a stop is tried between all steps
  // of the rewrite.
  for (int stop_at = 0; stop_at < boundaries; ++stop_at) {
    SCOPED_TRACE("stopped after boundary " + std::to_string(stop_at));
    write_file("Morvale.top", old_file);
    Start run;
    run.g.load_high_scores();
    run.g.player_name = "Newcomer";
    run.g.score = 500;
    run.g.insert_high_score();
    EXPECT_EQ(testing::end_request_at(run, stop_at, [&] { run.g.save_high_scores(); }), 0);
    const std::string now = read_file("Morvale.top");
    // Only past the last boundary, after step 217, is the new content in place. Until then
    // Morvale.top must equal the old file byte for byte.
    if (stop_at == boundaries - 1) {
      EXPECT_NE(now, old_file);
      Start next;
      next.g.load_high_scores();
      EXPECT_EQ(next.g.high_scores.names[1], "Newcomer");
      // 500 beats the best old score, 199, so each old entry moves down one and Player 15 drops
      // out.
      EXPECT_EQ(next.g.high_scores.names[15], "Player 14");
      EXPECT_TRUE(next.reported().empty());
    } else {
      EXPECT_EQ(now, old_file);
    }
    // No helper file may remain in the folder either, wherever the run was stopped.
    EXPECT_EQ(listing(), std::vector<std::string>{"Morvale.top"});
  }
}

TEST_F(HighScores, EndingMidCreationLeavesNoFileOrTheWholeOne) {
  // Here steps 16 and 17 each count as two boundaries per rank, so the 15 ranks give 60 and the
  // total is 65.
  const int boundaries = 3 + 60 + 2;  // 5, 14, 15, fifteen times 16, 16, 17, 17, then 19, 20
  for (int stop_at = 0; stop_at < boundaries; ++stop_at) {
    SCOPED_TRACE("stopped after boundary " + std::to_string(stop_at));
    // The previous round may have left a complete file, which would make load_high_scores read
    // instead of create.
    fs::remove("Morvale.top");
    Start run;
    EXPECT_EQ(testing::end_request_at(run, stop_at, [&] { run.g.load_high_scores(); }), 0);
    if (stop_at == boundaries - 1) EXPECT_EQ(read_file("Morvale.top"), kDefaultFile);
    else EXPECT_EQ(listing(), std::vector<std::string>{});
  }
}

// Names the name entry can make (21 keys, one byte or a zero and a scan code each) and a file can hold.
std::vector<std::string> awkward_names() {
  // The length is given because a plain C string would end at the leading zero byte.
  const std::string up("\0H", 2);
  return {
      " leading blank",
      "trailing blank ",
      "\tleading tab",
      "trailing tab\t",
      "a,b",
      ",",
      "  ,  ",
      "\r",
      "\n",
      "two\r\nlines",
      "lf\n\rcr",
      "",
      " ",
      "\t",
      repeat("\t", 21),
      repeat(" ", 21),
      up,
      repeat(up, 21),
      std::string("\0", 1),
      std::string("A\0", 2),
      "\x1b",
      "\x1b,\x1b",
      std::string("\x01\x02\x7f\xff\x08", 5),
      "x\"y",  // a quote inside, which only a file can give, is read as it is
      "ABC",
      "-",
      "&H1F",
      " 12 ",
  };
}

TEST_F(HighScores, EveryNameTheEntryOrAFileCanHoldComesBack) {
  std::vector<std::string> names = awkward_names();
  while (names.size() % 15 != 0) names.push_back("filler");
  // The 28 names are padded with fillers to 30, so two full tables of 15 are written and read
  // back.
  for (size_t first = 0; first < names.size(); first += 15) {
    SCOPED_TRACE("names from " + std::to_string(first));
    fs::remove("Morvale.top");
    Start run;
    run.g.load_high_scores();
    for (int r = 1; r <= 15; ++r) {
      run.g.high_scores.names[r] = names[first + r - 1];
      // Rank 7 holds minus infinity in each batch, to show that it too comes back unchanged.
      run.g.high_scores.scores[r] = r == 7 ? kMinusInfinity : 1000.0f - r;
    }
    run.g.display_mode = 1;
    run.g.save_high_scores();
    EXPECT_TRUE(run.reported().empty());
    Start next;
    next.g.load_high_scores();
    EXPECT_TRUE(next.reported().empty());
    expect_table(
        next.g, [&](int r) { return names[first + r - 1]; },
        [](int r) { return r == 7 ? kMinusInfinity : 1000.0f - r; });
    EXPECT_EQ(next.g.display_mode, 1);
  }
}

TEST_F(HighScores, PlainNamesAreWrittenAsTheyAreOthersQuoted) {
  // Quotes are put around a name that begins or ends with a blank or tab, or holds a comma or line
  // end, since reading would otherwise trim or split it. An inner quote, a zero byte, an escape or
  // an empty name needs none.
  const std::pair<std::string, std::string> lines[] = {
      {"ABC", "ABC"},          {"x\"y", "x\"y"},     {std::string("\0H", 2), std::string("\0H", 2)},
      {"", ""},                {" a", "\" a\""},     {"a\t", "\"a\t\""},
      {"a,b", "\"a,b\""},      {"\r", "\"\r\""},     {"\x1b", "\x1b"},
  };
  for (const auto& [name, line] : lines) {
    SCOPED_TRACE(::testing::PrintToString(name));
    fs::remove("Morvale.top");
    Start run;
    run.g.load_high_scores();
    run.g.high_scores.names[1] = name;
    run.g.high_scores.scores[7] = kMinusInfinity;
    run.g.save_high_scores();
    const std::string file = read_file("Morvale.top");
    // The 7 extra bytes are the line end after the name and the score line of rank 1, so a stray
    // byte after the name would show.
    EXPECT_EQ(file.substr(0, line.size() + 7), line + "\r\n 0 \r\n");
    // Minus infinity is written as a finite number too large for a float, which reads back as
    // minus infinity. The minus sign takes the place of the leading blank.
    EXPECT_NE(file.find("-\r\n-1E+39 \r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace dovrin
