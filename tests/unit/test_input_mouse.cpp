// The mouse queue: delivery, the buttons each event carries, the full queue, page coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host_headless/headless_host.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace dovrin {
namespace {

// Feeds mouse input through the platform's calls and reads it back one event at a time.
// mouse_move, mouse_button and mouse_wheel queue events, next_mouse_event makes the oldest unread
// one current, and mouse_x, mouse_y and mouse_button_down read only that current event. The host
// is declared before the platform because the platform is built with a reference to it.
struct MouseTest : ::testing::Test {
  HeadlessHost host;
  Platform p{host};
  MouseTest() { host.attach(p); }

  const MouseEvent& current() { return p.input().current_mouse_event(); }
  // Takes the next event and gives its buttons.
  int next_buttons() {
    // An EXPECT, since a fatal ASSERT cannot be used in a function that returns a value. On an
    // empty queue the buttons of the old current event are returned.
    EXPECT_TRUE(p.next_mouse_event());
    return current().buttons;
  }
};

TEST_F(MouseTest, CurrentEventStaysUntilTheNextDelivery) {
  // Before the first delivery, position and buttons read as zero.
  EXPECT_FALSE(p.next_mouse_event());
  EXPECT_EQ(p.mouse_x(), 0);
  EXPECT_EQ(p.mouse_y(), 0);
  EXPECT_EQ(p.mouse_button_down(1), 0);

  p.mouse_button(kMouseLeft, true, 100, 200);
  p.mouse_move(300, 400);
  ASSERT_TRUE(p.next_mouse_event());
  p.mouse_button(kMouseLeft, false, 5, 6);  // arrives after: the current event is unchanged
  EXPECT_EQ(p.mouse_x(), 100);
  EXPECT_EQ(p.mouse_y(), 200);
  // A held button reads as -1, not 1; a free one reads as 0.
  EXPECT_EQ(p.mouse_button_down(1), -1);
  ASSERT_TRUE(p.next_mouse_event());
  EXPECT_EQ(p.mouse_x(), 300);
  EXPECT_EQ(p.mouse_button_down(1), -1) << "a movement carries the held button";
  ASSERT_TRUE(p.next_mouse_event());
  EXPECT_EQ(p.mouse_button_down(1), 0);
  // A take that finds nothing leaves the current event in place, so the release at (5, 6) can
  // still be read.
  EXPECT_FALSE(p.next_mouse_event());
  EXPECT_EQ(p.mouse_x(), 5);
  EXPECT_EQ(p.mouse_y(), 6);
}

TEST_F(MouseTest, EachEventStartsFromTheButtonsOfTheNewestOne) {
  // Seven calls give nine events, because each wheel call queues one with the wheel flag and one
  // without it.
  p.mouse_button(kMouseLeft, true, 1, 1);
  p.mouse_wheel(true, 2, 2);   // press and release of the wheel flag, the left button held
  p.mouse_button(kMouseRight, true, 3, 3);
  p.mouse_wheel(false, 3, 3);
  p.mouse_button(kMouseLeft, false, 4, 4);
  p.mouse_button(kMouseMiddle, true, 4, 4);
  p.mouse_move(9, 9);
  const int expected[] = {
      kMouseLeft,
      kMouseLeft | kMouseWheelForward,
      kMouseLeft,
      kMouseLeft | kMouseRight,
      kMouseLeft | kMouseRight | kMouseWheelBackward,
      kMouseLeft | kMouseRight,
      kMouseRight,
      kMouseRight | kMouseMiddle,
      kMouseRight | kMouseMiddle,
  };
  for (int buttons : expected) EXPECT_EQ(next_buttons(), buttons);
  EXPECT_FALSE(p.next_mouse_event());
  // Nothing queued: the next event starts from the current one.
  p.mouse_button(kMouseRight, false, 9, 9);
  // The last event taken held right and middle, so releasing right leaves middle alone.
  EXPECT_EQ(next_buttons(), kMouseMiddle);
}

TEST_F(MouseTest, ButtonNumbers) {
  p.mouse_button(kMouseRight, true, 0, 0);
  p.mouse_button(kMouseMiddle, true, 0, 0);
  // Only the right press is current now. The middle press is queued but does not show until the
  // next take.
  p.next_mouse_event();
  EXPECT_EQ(p.mouse_button_down(1), 0);
  EXPECT_EQ(p.mouse_button_down(2), -1);
  EXPECT_EQ(p.mouse_button_down(3), 0);
  p.next_mouse_event();
  EXPECT_EQ(p.mouse_button_down(3), -1);
  // Numbers above 3 read as not held and raise no error, unlike zero and below.
  EXPECT_EQ(p.mouse_button_down(4), 0);
  EXPECT_EQ(p.mouse_button_down(5), 0);
  EXPECT_FALSE(p.steps().error_pending());
}

TEST_F(MouseTest, ButtonNumberZeroOrBelowIsAnIllegalCall) {
  for (int n : {0, -1}) {
    p.mouse_button(kMouseLeft, true, 10, 10);
    EXPECT_EQ(p.mouse_button_down(n), 0);
    EXPECT_EQ(p.steps().pending_error(), 5);
    EXPECT_FALSE(p.next_mouse_event()) << "nothing is read while the error waits";
    // The step reports the waiting error and clears it, so events can be taken again.
    p.step(100);
    // Both passes share one host, so the reports add up: one after 0, two after -1.
    ASSERT_EQ(host.reports.size(), n == 0 ? 1u : 2u);
    EXPECT_EQ(host.reports.back().title, "Unhandled Error #5");
    EXPECT_TRUE(p.next_mouse_event()) << "the event is still queued";
    // Releases the button and takes that event, so the second pass starts with an empty queue and
    // nothing held.
    p.mouse_button(kMouseLeft, false, 10, 10);
    p.next_mouse_event();
  }
}

TEST_F(MouseTest, FullQueueDropsTheOldestUnread) {
  p.mouse_move(7, 7);
  ASSERT_TRUE(p.next_mouse_event());
  const int extra = 10;
  const int total = static_cast<int>(MouseQueue::kMaxUnread) + extra;
  // The position carries the index: 1234 would be sent as (234, 1) and read back as 234 + 1000 *
  // 1.
  for (int i = 0; i < total; ++i) p.mouse_move(i % 1000, i / 1000);
  EXPECT_EQ(p.input().mouse_events_waiting(), MouseQueue::kMaxUnread);
  EXPECT_EQ(current().x, 7) << "the current event is not one of the dropped";
  // The ten oldest were dropped, so the first event left is number 10. Each later one must follow
  // without a gap.
  int expected = extra;
  while (p.next_mouse_event()) {
    ASSERT_EQ(current().x + 1000 * current().y, expected);
    ++expected;
  }
  EXPECT_EQ(expected, total);
}

TEST_F(MouseTest, PositionsMapToPagePixelsUnderThePictureNow) {
  // The expected values fit (pixel + 0.5) / scale - 0.5, rounded with halves to even and held
  // within the page. Stretched on 1920 by 1080 the scales are 3 and 2.25, so y = 4 gives 4.5 /
  // 2.25 - 0.5 = 1.5, which becomes 2. In the square picture both scales are 2.25 and the left bar
  // is (1920 - 1440) / 2 = 240 pixels wide.
  const struct {
    const char* what;
    DisplayState state;
    int screen_w, screen_h;
    int x, y;
    float page_x, page_y;
  } cases[] = {
      {"window", DisplayState::Windowed, 1920, 1080, 0, 0, 0, 0},
      {"window", DisplayState::Windowed, 1920, 1080, 639, 479, 639, 479},
      {"window, dragged out right and below", DisplayState::Windowed, 1920, 1080, 900, 600, 639, 479},
      {"window, dragged out left and above", DisplayState::Windowed, 1920, 1080, -30, -1, 0, 0},
      {"stretched", DisplayState::FullScreenStretched, 1920, 1080, 2, 1, 0, 0},
      {"stretched", DisplayState::FullScreenStretched, 1920, 1080, 3, 3, 1, 1},
      {"stretched, rounding of 0.5 goes to even", DisplayState::FullScreenStretched, 1920, 1080, 4, 4, 1, 2},
      {"stretched, the last pixel", DisplayState::FullScreenStretchedSmooth, 1920, 1080, 1919, 1079, 639, 479},
      {"stretched at 2.5, ties to even", DisplayState::FullScreenStretched, 1600, 1200, 2, 7, 0, 2},
      {"square, over the left bar", DisplayState::FullScreenSquare, 1920, 1080, 0, 540, 0, 240},
      {"square, last pixel of the left bar", DisplayState::FullScreenSquare, 1920, 1080, 239, 0, 0, 0},
      {"square, first page column", DisplayState::FullScreenSquare, 1920, 1080, 240, 1, 0, 0},
      {"square, middle", DisplayState::FullScreenSquareSmooth, 1920, 1080, 960, 540, 320, 240},
      {"square, last page column", DisplayState::FullScreenSquare, 1920, 1080, 1679, 1079, 639, 479},
      {"square, over the right bar", DisplayState::FullScreenSquare, 1920, 1080, 1800, 100, 639, 44},
      {"square, beyond the screen", DisplayState::FullScreenSquare, 1920, 1080, 2500, 1500, 639, 479},
      {"beyond 16 bits", DisplayState::Windowed, 1920, 1080, 70000, -70000, 639, 0},
  };
  for (const auto& c : cases) {
    host.display_state = c.state;
    host.screen_width = c.screen_w;
    host.screen_height = c.screen_h;
    p.mouse_move(c.x, c.y);
    ASSERT_TRUE(p.next_mouse_event());
    EXPECT_EQ(p.mouse_x(), c.page_x) << c.what << " x " << c.x;
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check. Square column 240
    // gives 0.5 / 2.25 - 0.5 = -0.28, which can round to -0.0.
    EXPECT_FALSE(std::signbit(p.mouse_x())) << c.what;
    EXPECT_EQ(p.mouse_y(), c.page_y) << c.what << " y " << c.y;
  }
}

TEST_F(MouseTest, MappingFollowsAChangeOfPresentationAfterDelivery) {
  p.mouse_move(1800, 900);
  ASSERT_TRUE(p.next_mouse_event());
  EXPECT_EQ(p.mouse_x(), 639);
  // No event is taken after this change, so the new results show that mapping happens at the read.
  // Column 1800 was held at 639 in the window and is now 1800.5 / 3 - 0.5 = 599.67, rounded to
  // 600.
  host.display_state = DisplayState::FullScreenStretched;
  EXPECT_EQ(p.mouse_x(), 600);
  EXPECT_EQ(p.mouse_y(), 400);
}

}  // namespace
}  // namespace dovrin
