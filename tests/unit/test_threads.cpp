// The platform under real threads: a housekeeping thread, a window thread feeding input and a game's
// thread drawing, presenting and draining. Built to be run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/host_headless/real_clock_host.h"
#include "platform/platform.h"
#include "platform/timing.h"

namespace dovrin {
namespace {

// The real clock, with the window side played by the test's own threads.
class ThreadsHost : public RealClockHost {
 public:
  void publish_frame() override { ++frames; }
  MessageAnswer message_box(std::string_view, std::string_view, MessageButtons) override {
    ++reports;
    return MessageAnswer::Yes;
  }
  void audio_submit(const int16_t*, size_t count) override { audio_frames += count; }
  // Only records the status, so the test process lives on. The housekeeping thread polls this
  // value to know when to stop.
  void exit_process(int status) override { exit_status.store(status); }

  // exit_status starts at -1 because 0 is a real status and the housekeeping loop runs while the
  // value is negative.
  std::atomic<int> frames{0}, reports{0}, exit_status{-1};
  std::atomic<size_t> audio_frames{0};
};

TEST(Threads, GameWindowAndHousekeepingShareOnlyThePlatform) {
  ThreadsHost host;
  Platform p(host);
  p.timing().set_reference();

  std::atomic<bool> done{false};
  std::thread housekeeping([&] {
    while (host.exit_status.load() < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      p.housekeeping_tick();
    }
  });

  // trap_armed holds the window thread back until the handler is in place. Its first F1 press
  // comes at i = 0 and could otherwise arrive too early to be counted.
  std::atomic<int> trap_runs{0};
  std::atomic<bool> trap_armed{false};
  std::thread game([&] {
    try {
      p.set_screen_mode();
      p.set_key_event_state(1, TrapState::On);
      p.step(38);
      p.set_key_event_handler(1, [&] { ++trap_runs; });
      p.step(39);
      trap_armed.store(true);
      // The loop has no exit of its own; ProgramEnd, thrown out of one of the calls, leaves it.
      // Pass 0 meets both the present and the delay conditions.
      for (int pass = 0;; ++pass) {
        p.draw_line_or_box(0, 0, static_cast<float>(pass % 640), 10, pass % 16, BoxKind::Filled);
        p.step(1);
        if (pass % 50 == 0) p.present_frame();
        p.step(2);
        while (p.next_mouse_event()) p.step(3);
        p.read_key_string();
        p.step(4);
        if (pass % 200 == 0) p.delay_seconds(0.01);
        p.step(5);
      }
    } catch (const ProgramEnd&) {
    }
    done.store(true);
  });

  std::thread window([&] {
    while (!trap_armed.load()) std::this_thread::yield();
    for (int i = 0; i < 2000; ++i) {
      p.mouse_move(i % 640, i % 480);
      p.mouse_button(kMouseLeft, i % 2 == 0, i % 640, 100);
      p.key_down({Key::Character, static_cast<uint32_t>('a' + i % 26)});
      p.key_up({Key::Character, static_cast<uint32_t>('a' + i % 26)});
      if (i % 100 == 0) p.key_down({Key::F1, 0});
      if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Gives the game time to serve the last F1 press, sent at i = 1900, before the close ends its
    // run.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    p.window_closed();
  });

  window.join();
  game.join();
  // Returns only once exit_process has stored a status, so a run that never exits hangs here.
  housekeeping.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(host.exit_status.load(), 0);
  EXPECT_TRUE(p.steps().game_stopped());
  // i = 0, 100, ... 1900 makes 20 presses; equality means none was lost or served twice.
  EXPECT_EQ(trap_runs.load(), 20);
  EXPECT_GT(host.frames.load(), 0);
}

}  // namespace
}  // namespace dovrin
