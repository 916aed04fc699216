// The time of day, the random generator and the delay, on the headless host's virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/host_headless/headless_host.h"
#include "platform/platform.h"
#include "platform/timing.h"

namespace dovrin {
namespace {

struct TimingTest : ::testing::Test {
  HeadlessHost host;
  Platform p{host};
  int boundaries = 0;
  TimingTest() {
    host.attach(p);
    auto previous = p.steps().boundary_hook;
    // Installed after attach, so a hook that is already there is kept and still called after the
    // count.
    p.steps().boundary_hook = [this, previous] {
      ++boundaries;
      if (previous) previous();
    };
  }
};

// ---- Random numbers ----

TEST_F(TimingTest, SequencesFromTheSeeds) {
  struct Case {
    double seed;
    uint32_t seeded_state;
    uint32_t states[3];
    const char* values[3];  // to seven decimals
  };
  const Case cases[] = {
      {0.0, 0, {12'820'163, 6'000'250, 1'792'853}, {"0.7641413", "0.3576428", "0.1068624"}},
      {43'200.0, 5'825'792, {9'236'419, 8'625'018, 1'520'725}, {"0.5505335", "0.5140911", "0.0906423"}},
  };
  // Each case needs a fresh platform: seeding keeps the low byte of the state, so draws made for
  // one case would change the next case's sequence.
  for (const Case& c : cases) {
    HeadlessHost fresh_host;
    Platform fresh{fresh_host};
    fresh.seed_random(c.seed);
    EXPECT_EQ(fresh.timing().random_state(), c.seeded_state) << c.seed;
    for (int i = 0; i < 3; ++i) {
      const float r = fresh.next_random();
      EXPECT_EQ(fresh.timing().random_state(), c.states[i]) << c.seed << " draw " << i;
      // A draw is the new state divided by 2^24, for example 12,820,163 / 16,777,216 = 0.7641413.
      EXPECT_EQ(r, static_cast<float>(c.states[i] / 16'777'216.0));
      char shown[16];
      std::snprintf(shown, sizeof shown, "%.7f", r);
      EXPECT_STREQ(shown, c.values[i]);
    }
  }
}

// 5,825,792 is 0x58E500: the seed replaces the bits above the low byte, and the 00 at the end is
// left from the start state 0x50000.
TEST_F(TimingTest, StartStateKeepsItsLowBitsThroughTheFirstSeed) {
  EXPECT_EQ(p.timing().random_state(), 0x50000u);
  p.seed_random(43'200.0);
  EXPECT_EQ(p.timing().random_state(), 5'825'792u);
}

TEST_F(TimingTest, ReseedingWithTheSameValueKeepsTheLowBitsOfTheState) {
  p.seed_random(43'200.0);
  p.next_random();  // state 9,236,419: low byte 0xC3
  p.seed_random(43'200.0);
  // 0x58E5 comes from the seed as before, while C3 survives from the drawn state.
  EXPECT_EQ(p.timing().random_state(), 0x58E5C3u);
  EXPECT_NE(p.next_random(), 0.5505335f);  // not the first sequence again
}

TEST_F(TimingTest, FullPeriodAndResultsBelowOne) {
  Timing& t = p.timing();
  t.seed_random(0.0);
  float largest = 0;
  uint32_t period = 0;
  // Counts draws until the state is back at the seeded 0. The bound on period ends the loop if the
  // state never returns, so the test fails instead of hanging.
  do {
    const float r = t.next_random();
    ASSERT_LT(r, 1.0f);
    largest = std::max(largest, r);
    ++period;
  } while (t.random_state() != 0 && period <= (1u << 24));
  EXPECT_EQ(period, 1u << 24);
  // The highest state is 2^24 - 1. A float holds 24 significant bits, so this quotient is exact
  // and does not round up to 1.
  EXPECT_EQ(largest, 16'777'215.0f / 16'777'216.0f);
}

// ---- Time of day ----

TEST_F(TimingTest, QuantisesToTheOldTimerTick) {
  // Times round to the nearest 1/18.2 s, then to a float. For 43,200.123 s that is tick 786,242,
  // or 43,200.10989 s, and the nearest float is 43,200.109375.
  const std::pair<uint32_t, double> cases[] = {
      {43'200'123, 43'200.109375},
      {0, 0.0},
      {27, 0.0},                                       // below half a tick
      {28, static_cast<float>(1 / 18.2)},              // just past half a tick
      {86'399'999, 86'400.0},                          // just before midnight
      {86'400'000, 0.0},                               // midnight starts again
      {86'400'000 + 43'200'123, 43'200.109375},
  };
  for (const auto& [ms, expected] : cases) EXPECT_EQ(Timing::quantised_time_of_day(ms), expected) << ms;
}

TEST_F(TimingTest, ReferenceFallsAtTheStartOfASecond) {
  host.start_seconds_of_day = 43'199;
  host.advance_us(400'000);
  // The clock stands at 400 ms, so the call has to wait another 600 ms for the calendar to move
  // from 43,199 to 43,200.
  p.timing().set_reference();
  EXPECT_EQ(host.now_ms(), 1000);  // the calendar second changed there
  host.advance_us(123'000);
  EXPECT_EQ(p.seconds_since_midnight(), 43'200.109375);
}

TEST_F(TimingTest, TimeOfDayWrapsAtMidnight) {
  host.start_seconds_of_day = 86'398;
  p.timing().set_reference();  // at 86,399 s of the day
  host.advance_us(999'000);
  // 86,399.999 s rounds up to the tick at 86,400, so the full day's value shows for a moment
  // before midnight resets it to 0.
  EXPECT_EQ(p.seconds_since_midnight(), 86'400.0);
  host.advance_us(1'000);
  EXPECT_EQ(p.seconds_since_midnight(), 0.0);
  host.advance_us(60'000);
  EXPECT_EQ(p.seconds_since_midnight(), static_cast<float>(1 / 18.2));
}

TEST_F(TimingTest, WithoutAReferenceTheClockZeroIsMidnight) {
  host.advance_us(5'000'000);
  EXPECT_EQ(p.seconds_since_midnight(), 5.0);
}

// With a calendar fixed at 7 the awaited change of second never comes, so set_reference must give
// up by itself, here within 2.1 s of virtual time.
TEST_F(TimingTest, StoppedCalendarDoesNotHoldTheStartUp) {
  struct StoppedCalendar : HeadlessHost {
    int64_t calendar_seconds() override { return 7; }
  } stopped;
  Platform q{stopped};
  q.timing().set_reference();
  EXPECT_LE(stopped.now_ms(), 2'100);
}

// ---- The delay ----

TEST_F(TimingTest, DelaySlicesAndBoundaries) {
  struct Case {
    double seconds;
    int64_t waited_ms;
    int64_t sleeps;
    int boundaries;
  };
  // A wait is cut into slices of at most 9 ms with a step boundary between slices, none after the
  // last. So 500 ms takes 55 full slices and one of 5 ms: 56 sleeps, 55 boundaries.
  const Case cases[] = {
      {0.0, 0, 0, 0},
      {0.0001, 1, 1, 0},  // a wait shorter than a millisecond still sleeps one
      {0.009, 9, 1, 0},
      {0.01, 10, 2, 1},
      {0.5, 500, 56, 55},
  };
  for (const Case& c : cases) {
    const int64_t t0 = host.now_ms(), s0 = host.sleep_count;
    boundaries = 0;
    p.delay_seconds(c.seconds);
    EXPECT_EQ(host.now_ms() - t0, c.waited_ms) << c.seconds;
    EXPECT_EQ(host.sleep_count - s0, c.sleeps) << c.seconds;
    EXPECT_EQ(boundaries, c.boundaries) << c.seconds;
  }
}

TEST_F(TimingTest, DelayOutOfRangeRaisesFiveWithoutWaiting) {
  // 2,147,483.648 s is 2^31 ms, one more than a signed 32-bit millisecond count can hold.
  const double cases[] = {-1.0, -0.001, 2'147'483.648, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
  for (const double s : cases) {
    p.delay_seconds(s);
    EXPECT_EQ(p.steps().pending_error(), 5) << s;
    EXPECT_EQ(host.sleep_count, 0) << s;
    // Clears the pending error; otherwise the next delay would be skipped and its check would see
    // the old 5.
    p.step(100);  // the report, answered Yes
  }
  EXPECT_EQ(host.reports.size(), std::size(cases));
}

TEST_F(TimingTest, TrapPressIsServedInsideADelay) {
  int64_t ran_at = -1;
  p.set_key_event_state(1, TrapState::On);
  p.set_key_event_handler(1, [&] { ran_at = host.now_ms(); });
  host.at(100, [](Platform& q) { q.steps().traps().press(1); });
  p.delay_seconds(0.5);
  EXPECT_GE(ran_at, 100);
  // The press is served at the next slice boundary, at most 9 ms later; with boundaries at
  // multiples of 9 that is 108 ms. The handler does not shorten the wait, which still ends at 500.
  EXPECT_LE(ran_at, 109);
  EXPECT_EQ(host.now_ms(), 500);
}

TEST_F(TimingTest, EndRequestDuringALongDelayEndsTheRun) {
  bool after = false;
  host.at(100, [](Platform& q) { q.window_closed(); });
  // The close must break out of the 60 s delay at a slice boundary, leaving the routine before it
  // can set after.
  const int status = run_headless(host, p, [&] {
    p.delay_seconds(60);
    after = true;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(after);
  EXPECT_LT(host.now_ms(), 200);
}

TEST_F(TimingTest, DelayCarriesOnAcrossTheClockWrap) {
  // The millisecond clock wraps 20 ms into the wait.
  struct WrappingClock : HeadlessHost {
    // Reads INT32_MAX at 19 ms; at 20 ms the cast turns the sum into INT32_MIN.
    int32_t clock_ms() override { return static_cast<int32_t>(now_ms() + INT32_MAX - 19); }
  } wrapping;
  Platform q{wrapping};
  q.delay_seconds(0.05);
  EXPECT_GE(wrapping.now_ms(), 50);
  EXPECT_LE(wrapping.now_ms(), 50 + 9);  // at most the slice around the wrap is counted twice
}

TEST_F(TimingTest, OperationsDoNothingWhileAnErrorIsPending) {
  // Moves the clock to where a working call would return 5.0, so the 0.0 below can only come from
  // the pending error.
  host.advance_us(5'000'000);
  p.steps().raise_runtime_error(62);
  EXPECT_EQ(p.seconds_since_midnight(), 0.0);
  p.seed_random(43'200.0);
  EXPECT_EQ(p.timing().random_state(), 0x50000u);
  EXPECT_EQ(p.next_random(), 0.0f);
  EXPECT_EQ(p.timing().random_state(), 0x50000u);
  p.delay_seconds(0.5);
  EXPECT_EQ(host.sleep_count, 0);
  EXPECT_EQ(p.steps().pending_error(), 62);
}

}  // namespace
}  // namespace dovrin
