// Step boundaries: the first-error rule, the report's texts, Yes and No, the traps' dispatch.
#include <gtest/gtest.h>

#include "platform/host_headless/headless_host.h"
#include "platform/platform.h"

namespace dovrin {
namespace {

struct StepsTest : ::testing::Test {
  HeadlessHost host;
  Platform p{host};
  StepsTest() { host.attach(p); }
};

// Error 52 arrives while 62 is pending and is dropped. The report takes its line from the step's
// argument, and once answered it clears the error, so step 9 adds no second report.
TEST_F(StepsTest, ReportNamesTheStepAndTheFirstErrorOnly) {
  p.steps().raise_runtime_error(62);
  p.steps().raise_runtime_error(52);
  p.step(8);
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0].title, "Unhandled Error #62");
  EXPECT_EQ(host.reports[0].text, "Line: 8 (in main module)\nInput past end of file\nContinue?");
  EXPECT_FALSE(p.steps().error_pending());
  p.step(9);
  EXPECT_EQ(host.reports.size(), 1u);
}

// 99 stands for the numbers that have no text of their own and get the fallback message.
TEST_F(StepsTest, ReportTextsForEveryNumber) {
  const std::pair<int, const char*> cases[] = {
      {5, "Illegal function call"},   {6, "Overflow"},          {52, "Bad file name or number"},
      {53, "File not found"},         {62, "Input past end of file"}, {68, "Device unavailable"},
      {70, "Permission denied"},      {75, "Path/File access error"}, {76, "Path not found"},
      {99, "Unprintable error"},
  };
  for (const auto& [number, message] : cases) EXPECT_EQ(Steps::error_message(number), message);
}

// pending_error() gives 0 when nothing is pending, so a raised 0 has to be stored as another
// number or it would be lost.
TEST_F(StepsTest, NonPositiveErrorIsRecordedAsFive) {
  p.steps().raise_runtime_error(0);
  EXPECT_EQ(p.steps().pending_error(), 5);
}

// The queued No is taken by the report inside step(229). That call does not return to the lambda,
// so the increment after it is not reached, yet the run still ends with status 0.
TEST_F(StepsTest, NoEndsTheThreadAndNoFurtherStepRuns) {
  host.answers.push_back(MessageAnswer::No);
  int after = 0;
  const int status = run_headless(host, p, [&] {
    p.steps().raise_runtime_error(5);
    p.step(229);
    ++after;
  });
  EXPECT_EQ(after, 0);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(p.steps().end_requested());
}

// The loop has no exit of its own: step() has to end it. The limit of 1000 makes a missed request
// fail the test instead of hanging it.
TEST_F(StepsTest, EndRequestStopsAtTheNextBoundary) {
  int steps_run = 0;
  const int status = run_headless(host, p, [&] {
    p.window_closed();
    for (;;) {
      ++steps_run;
      p.step(70);
      host.yield();
      ASSERT_LT(steps_run, 1000);
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_GT(steps_run, 1);  // the housekeeping tick sees the request first
}

// Three presses before the boundary and one from inside the first run make four runs, all within
// step(70). The step(332) in the routine is itself a boundary with presses waiting, and the depth
// of 1 shows that it does not start the routine again.
TEST_F(StepsTest, TrapPressesRunOncePerPressNeverNested) {
  int runs = 0, depth = 0, max_depth = 0;
  p.set_key_event_state(1, TrapState::On);
  p.set_key_event_handler(1, [&] {
    ++runs;
    max_depth = std::max(max_depth, ++depth);
    if (runs == 1) p.steps().traps().press(1);  // a press while the routine runs
    p.step(332);
    --depth;
  });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(p.steps().traps().press(1));
  p.step(70);
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(max_depth, 1);
}

// A stopped trap accepts presses but keeps them as one: two accepted presses leave a pending count
// of 1. With the trap on, as in the test above, each press counts.
TEST_F(StepsTest, TrapWithoutRoutineOrOffTakesNoPress) {
  EXPECT_FALSE(p.steps().traps().press(1));
  p.set_key_event_handler(1, [] {});
  EXPECT_FALSE(p.steps().traps().press(1));  // still off
  p.set_key_event_state(1, TrapState::Stopped);
  EXPECT_TRUE(p.steps().traps().press(1));
  EXPECT_TRUE(p.steps().traps().press(1));
  EXPECT_EQ(p.steps().traps().pending(1), 1);
}

TEST_F(StepsTest, TrapNumbersOutOfRangeRaiseFive) {
  p.set_key_event_state(32, TrapState::On);
  EXPECT_EQ(p.steps().pending_error(), 5);
  // This report clears the first 5, so the 5 seen next can only come from the handler call with
  // number 0.
  p.step(38);
  p.set_key_event_handler(0, [] {});
  EXPECT_EQ(p.steps().pending_error(), 5);
}

// A boundary that reports an error does not also run traps. The press is kept, not lost, and the
// next event check runs it.
TEST_F(StepsTest, PendingTrapWaitsWhenTheBoundaryReports) {
  int runs = 0;
  p.set_key_event_state(1, TrapState::On);
  p.set_key_event_handler(1, [&] { ++runs; });
  p.steps().traps().press(1);
  p.steps().raise_runtime_error(5);
  p.step(10);
  EXPECT_EQ(runs, 0);
  p.steps().statement_event_check(0);  // as a delay's slice does
  EXPECT_EQ(runs, 1);
}

// The pause set at 200 ms is never cleared, so the close at 300 ms has to end a thread that is
// being held. The times are on the host's virtual clock.
TEST_F(StepsTest, PauseHoldsTheThreadUntilClearedAndClosingStillEnds) {
  int steps_run = 0;
  host.at(100, [](Platform& q) { q.steps().set_pause_request(false); });
  host.at(200, [](Platform& q) { q.steps().set_pause_request(true); });
  host.at(300, [](Platform& q) { q.window_closed(); });
  int64_t resumed_at = -1;
  const int status = run_headless(host, p, [&] {
    p.steps().set_pause_request(true);
    p.step(1);  // held here until 100 ms
    resumed_at = host.now_ms();
    for (;;) {
      ++steps_run;
      p.step(2);
      host.yield();
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_GE(resumed_at, 100);
  EXPECT_LT(resumed_at, 115);
  EXPECT_LT(steps_run, 220);  // nothing ran while paused the second time
}

// Unlike a runtime error, this shows its box at once without waiting for a step, offers no choice
// to continue, and does not return to the caller.
TEST_F(StepsTest, CriticalFailureShowsAnOkBoxAndEndsWithStatusZero) {
  int after = 0;
  const int status = run_headless(host, p, [&] {
    p.steps().critical_error(3);
    ++after;
  });
  EXPECT_EQ(after, 0);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0].title, "Critical Error #3");
  EXPECT_EQ(host.reports[0].text, "Out of memory");
  EXPECT_EQ(host.reports[0].buttons, MessageButtons::Ok);
}

}  // namespace
}  // namespace dovrin
