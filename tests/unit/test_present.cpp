// Frames from the page: palette colours, the empty screen, automatic frames and their handover,
// repeated frames left out, display-state requests and the Alt+Enter cycle.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host_headless/headless_host.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "platform/present.h"

namespace dovrin {
namespace {

struct PresentTest : ::testing::Test {
  HeadlessHost host;
  Platform p{host};
  std::vector<int64_t> frame_times;  // virtual ms of every published frame
  int drawn = 0;
  PresentTest() {
    host.attach(p);
    host.on_frame = [this](const std::vector<uint32_t>&) { frame_times.push_back(host.now_ms()); };
  }
  // The game busy drawing for a while: a changing pixel, a step, a millisecond.
  void draw_for(int64_t ms) {
    const int64_t end = host.now_ms() + ms;
    while (host.now_ms() < end) {
      ++drawn;
      p.plot_pixel(static_cast<float>(drawn % 640), 470, drawn % 13 + 1);
      p.step(70);
      host.yield();
    }
  }
  uint32_t frame_at(int x, int y) const {
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(host.frame_width) + static_cast<size_t>(x);
    if (i >= host.last_frame.size()) {
      ADD_FAILURE() << "no frame holds (" << x << ", " << y << ")";
      return 0;
    }
    return host.last_frame[i];
  }
};

TEST_F(PresentTest, EmptyBlackScreenUntilThePageIsSelected) {
  p.plot_pixel(5, 5, 15);  // not shown: the page is not selected yet
  draw_for(40);
  ASSERT_EQ(frame_times.size(), 1u);  // then nothing changes on the empty screen
  EXPECT_EQ(host.frame_width, 640);
  EXPECT_EQ(host.frame_height, 400);
  for (uint32_t c : host.last_frame) ASSERT_EQ(c, 0xFF000000u);
  p.set_screen_mode();
  draw_for(40);
  EXPECT_EQ(host.frame_height, 480);
}

TEST_F(PresentTest, FramesShowThePaletteColours) {
  const uint32_t rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                            0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  p.set_screen_mode();
  for (int i = 0; i < 16; ++i) p.plot_pixel(static_cast<float>(i), 0, i);
  p.present_frame();
  ASSERT_EQ(host.frame_width, 640);
  ASSERT_EQ(host.frame_height, 480);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(frame_at(i, 0), 0xFF000000u | rgb[i]) << i;
}

TEST_F(PresentTest, AutomaticFramesUntilTheFirstRequestOnly) {
  p.set_screen_mode();
  draw_for(300);
  ASSERT_GE(frame_times.size(), 8u);
  for (size_t i = 1; i < frame_times.size(); ++i) EXPECT_EQ(frame_times[i] - frame_times[i - 1], 32);
  p.present_frame();
  const size_t after_handover = frame_times.size();
  draw_for(300);
  EXPECT_EQ(frame_times.size(), after_handover);  // drawn, but not seen
  const int64_t sleeps = host.sleep_count, now = host.now_us();
  p.present_frame();
  EXPECT_EQ(frame_times.size(), after_handover + 1);
  EXPECT_EQ(host.sleep_count, sleeps);  // later requests never wait
  EXPECT_EQ(host.now_us(), now);
}

TEST_F(PresentTest, HandoverWaitsForTheLastAutomaticFrameShowingTheNewDrawing) {
  p.set_screen_mode();
  draw_for(34);  // just past an automatic frame: the next one is due at 64 ms
  const size_t before = frame_times.size();
  const int64_t asked_at = host.now_ms();
  p.draw_line_or_box(100, 100, 110, 110, 4, BoxKind::Filled);
  p.present_frame();
  EXPECT_FALSE(p.presenter().automatic());
  ASSERT_EQ(frame_times.size(), before + 1);
  EXPECT_EQ(frame_times.back(), 64);
  EXPECT_LE(frame_times.back() - asked_at, 40);
  EXPECT_EQ(frame_at(105, 105), 0xFFAA0000u);
}

TEST_F(PresentTest, HandoverIsBoundedWhenNoHousekeepingAnswers) {
  HeadlessHost lone;  // never attached: no housekeeping ticks reach the platform
  Platform q{lone};
  q.set_screen_mode();
  q.present_frame();
  EXPECT_GE(lone.now_ms(), 30);
  EXPECT_LE(lone.now_ms(), 45);
  EXPECT_EQ(lone.frame_count, 1);
  EXPECT_EQ(lone.frame_height, 480);
}

TEST_F(PresentTest, HandoverGivesWayToAnEndRequest) {
  bool after = false;
  size_t frames_before = 0;
  const int status = run_headless(host, p, [&] {
    p.set_screen_mode();
    draw_for(34);
    frames_before = frame_times.size();
    host.at(host.now_ms() + 4, [](Platform& q) { q.window_closed(); });
    p.present_frame();
    after = true;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(after);
  EXPECT_EQ(frame_times.size(), frames_before);
}

// A report holds the game's thread where no boundary comes: what it hides must already be framed,
// as at a start-up report before the first tick.
TEST_F(PresentTest, AReportBeforeTheFirstRequestShowsThePageBehindIt) {
  for (const bool presented_before : {false, true}) {
    HeadlessHost h;
    Platform q{h};
    h.attach(q);
    q.set_screen_mode();
    if (presented_before) q.present_frame();
    const int64_t frames_before = h.frame_count;
    q.draw_line_or_box(10, 10, 20, 20, 4, BoxKind::Filled);
    q.steps().raise_runtime_error(70);
    q.step(6);  // the report, answered Yes; no tick has come yet
    ASSERT_EQ(h.reports.size(), 1u);
    if (presented_before) {
      EXPECT_EQ(h.frame_count, frames_before);  // after the first request only the game presents
      continue;
    }
    ASSERT_EQ(h.frame_count, frames_before + 1);
    ASSERT_EQ(h.frame_height, 480);
    ASSERT_EQ(h.last_frame.size(), size_t{640} * 480);
    EXPECT_EQ(h.last_frame[15 * 640 + 15], 0xFFAA0000u);
  }
}

TEST_F(PresentTest, UnchangedPageMakesNoNewFrame) {
  p.set_screen_mode();
  p.present_frame();
  const int64_t first = host.frame_count;
  p.present_frame();
  EXPECT_EQ(host.frame_count, first);
  p.plot_pixel(7, 7, 0);  // written again with the value it holds
  p.draw_line_or_box(0, 0, 639, 479, 0, BoxKind::Filled);
  p.present_frame();
  EXPECT_EQ(host.frame_count, first);
  p.plot_pixel(7, 7, 1);
  p.present_frame();
  EXPECT_EQ(host.frame_count, first + 1);
  p.plot_pixel(7, 7, 0);  // back to the earlier picture: that is a change from the last frame
  p.present_frame();
  EXPECT_EQ(host.frame_count, first + 2);
  // A write straight into the pixels, as the text does, counts once it is marked.
  p.page().pixels()[0] = 9;
  p.page().mark_dirty();
  p.present_frame();
  EXPECT_EQ(host.frame_count, first + 3);
  EXPECT_EQ(frame_at(0, 0), 0xFF5555FFu);
}

TEST_F(PresentTest, NothingIsPresentedOrRequestedWhileAnErrorIsPending) {
  p.set_screen_mode();
  p.present_frame();
  p.plot_pixel(1, 1, 3);
  const int64_t frames = host.frame_count;
  p.steps().raise_runtime_error(5);
  p.present_frame();
  p.set_window_title("Dovrin (Morvale)");
  p.set_fullscreen_mode(DisplayMode::FullScreenSquare);
  EXPECT_EQ(host.frame_count, frames);
  EXPECT_EQ(host.title, "Untitled");
  EXPECT_EQ(p.take_display_request(), std::nullopt);
  p.step(229);
  p.set_window_title("Dovrin (Morvale)");
  EXPECT_EQ(host.title, "Dovrin (Morvale)");
}

TEST_F(PresentTest, DisplayRequestsFromTheGame) {
  using S = DisplayState;
  struct Case {
    S in_force;
    DisplayMode mode;
    std::optional<S> posted;
  };
  const Case cases[] = {
      {S::Windowed, DisplayMode::Windowed, std::nullopt},
      {S::Windowed, DisplayMode::FullScreenSquare, S::FullScreenSquare},
      {S::Windowed, DisplayMode::FullScreenStretched, S::FullScreenStretched},
      {S::FullScreenSquare, DisplayMode::FullScreenSquare, std::nullopt},
      {S::FullScreenSquare, DisplayMode::Windowed, S::Windowed},
      // The same state smoothed: only the smoothing goes.
      {S::FullScreenStretchedSmooth, DisplayMode::FullScreenStretched, S::FullScreenStretched},
      {S::FullScreenSquareSmooth, DisplayMode::FullScreenSquare, S::FullScreenSquare},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.in_force) << " " << int(c.mode));
    HeadlessHost h;
    Platform q{h};
    while (q.presenter().state_in_force() != c.in_force) {
      q.presenter().cycle_presentation();
      q.take_display_request();
    }
    q.set_fullscreen_mode(c.mode);
    EXPECT_EQ(q.take_display_request(), c.posted);
  }
}

TEST_F(PresentTest, AltEnterCyclesFromThePendingRequestOrTheStateInForce) {
  using S = DisplayState;
  const S cycle[] = {S::FullScreenStretched, S::FullScreenStretchedSmooth, S::FullScreenSquare,
                     S::FullScreenSquareSmooth, S::Windowed, S::FullScreenStretched};
  for (S expected : cycle) {
    p.presenter().cycle_presentation();
    EXPECT_EQ(p.take_display_request(), expected);
    EXPECT_EQ(p.presenter().state_in_force(), expected);
  }
  EXPECT_EQ(p.take_display_request(), std::nullopt);
  // Two presses before the window thread looks: the second goes on from the first.
  p.presenter().cycle_presentation();
  p.presenter().cycle_presentation();
  EXPECT_EQ(p.take_display_request(), S::FullScreenSquare);
}

TEST_F(PresentTest, GameRequestReplacesAPendingCycleStep) {
  p.presenter().cycle_presentation();              // windowed -> stretched, not applied yet
  p.set_fullscreen_mode(DisplayMode::Windowed);    // the game wants what is in force
  EXPECT_EQ(p.take_display_request(), DisplayState::Windowed);
}

TEST_F(PresentTest, WindowAppliesRequestsAtItsNextTick) {
  p.set_fullscreen_mode(DisplayMode::FullScreenSquare);
  host.advance_us(20'000);
  EXPECT_EQ(host.display_state, DisplayState::FullScreenSquare);
  p.presenter().cycle_presentation();  // Alt+Enter from square: square smoothed
  host.advance_us(20'000);
  p.set_fullscreen_mode(DisplayMode::FullScreenSquare);  // F1 brings it back unsmoothed
  host.advance_us(20'000);
  p.set_fullscreen_mode(DisplayMode::FullScreenSquare);
  host.advance_us(20'000);
  EXPECT_EQ(host.applied_states, (std::vector<DisplayState>{DisplayState::FullScreenSquare,
                                                            DisplayState::FullScreenSquareSmooth,
                                                            DisplayState::FullScreenSquare}));
}

}  // namespace
}  // namespace dovrin
