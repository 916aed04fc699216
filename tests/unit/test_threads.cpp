// The platform under real threads: a housekeeping thread, a window thread feeding input and a game's
// thread drawing, presenting and draining. Built to be run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/timing.h"

namespace dovrin {
namespace {

// A host on the real clock whose window side is played by the test's own threads.
class RealClockHost : public Host {
 public:
  uint32_t* frame_slot(int width, int height) override {
    slot_.resize(static_cast<size_t>(width) * height);
    return slot_.data();
  }
  void publish_frame() override {
    std::lock_guard lock(mutex_);
    shown_ = slot_;
    ++frames;
  }
  void set_title(std::string_view) override {}
  PictureGeometry picture_geometry() override { return {}; }
  MessageAnswer message_box(std::string_view, std::string_view, MessageButtons) override {
    ++reports;
    return MessageAnswer::Yes;
  }
  int32_t clock_ms() override {
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start_)
                                    .count());
  }
  int64_t calendar_seconds() override { return clock_ms() / 1000; }
  int local_seconds_of_day(int64_t seconds) override { return static_cast<int>(seconds % 86'400); }
  void sleep_ms(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void yield() override { std::this_thread::yield(); }
  void audio_submit(const int16_t*, size_t count) override { audio_frames += count; }
  size_t audio_frames_waiting() override { return 0; }
  void audio_close() override {}
  void exit_process(int status) override { exit_status.store(status); }

  std::atomic<int> frames{0}, reports{0}, exit_status{-1};
  std::atomic<size_t> audio_frames{0};

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::vector<uint32_t> slot_, shown_;
};

TEST(Threads, GameWindowAndHousekeepingShareOnlyThePlatform) {
  RealClockHost host;
  Platform p(host);
  p.timing().set_reference();

  std::atomic<bool> done{false};
  std::thread housekeeping([&] {
    while (host.exit_status.load() < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      p.housekeeping_tick();
    }
  });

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
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    p.window_closed();
  });

  window.join();
  game.join();
  housekeeping.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(host.exit_status.load(), 0);
  EXPECT_TRUE(p.steps().game_stopped());
  EXPECT_EQ(trap_runs.load(), 20);
  EXPECT_GT(host.frames.load(), 0);
}

}  // namespace
}  // namespace dovrin
