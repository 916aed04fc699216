// Presentation with real threads: a housekeeping thread asking for automatic frames and a window
// thread cycling display states and taking finished frames, while the game's thread draws.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host_headless/real_clock_host.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "platform/present.h"

namespace dovrin {
namespace {

// Frames are filled on the game's thread and handed to the window thread under a lock.
class ThreadedHost : public RealClockHost {
 public:
  // The copy and the count happen under one lock, so newest() hands back a whole picture and never
  // one that is half replaced.
  void publish_frame() override {
    std::lock_guard<std::mutex> lock(mutex_);
    newest_ = slot();
    frames.fetch_add(1);
  }
  std::vector<uint32_t> newest() {
    std::lock_guard<std::mutex> lock(mutex_);
    return newest_;
  }
  void display_request_posted() override { posted.fetch_add(1); }

  std::atomic<int> frames{0};
  std::atomic<int> posted{0};

 private:
  std::mutex mutex_;
  std::vector<uint32_t> newest_;
};

// Checks use EXPECT rather than ASSERT: a fatal check would return while both threads are still
// joinable, and destroying a joinable std::thread ends the process.
TEST(PresentThreads, AutomaticFramesHandoverAndRequestsAcrossThreads) {
  ThreadedHost host;
  Platform p{host};
  std::atomic<bool> stop{false};
  std::thread housekeeping([&] {
    while (!stop.load()) {
      p.presenter().housekeeping_tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::atomic<int> applied{0};
  std::thread window([&] {
    while (!stop.load()) {
      p.presenter().cycle_presentation();
      if (p.take_display_request()) applied.fetch_add(1);
      (void)host.newest();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });

  p.set_screen_mode();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
  for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
    p.draw_circle(320, 240, static_cast<float>(i % 17 + 1), i % 16);
    p.step(70);
    // Asked for only on every 64th pass, so the game's requests fall among the window thread's
    // cycling instead of drowning it.
    if (i % 64 == 0) p.set_fullscreen_mode(DisplayMode::FullScreenSquare);
  }
  EXPECT_GT(host.frames.load(), 1);

  p.draw_line_or_box(0, 0, 9, 9, 12, BoxKind::Filled);
  p.present_frame();
  EXPECT_FALSE(p.presenter().automatic());
  const int after_handover = host.frames.load();
  // Pixel 0 lies inside the box from (0, 0) to (9, 9), so the handover frame must already hold
  // colour 12, not an earlier picture.
  EXPECT_EQ(host.newest()[0], 0xFFFF5555u);

  for (int i = 0; i < 2000; ++i) {
    p.plot_pixel(static_cast<float>(i % 640), 300, i % 16);
    p.step(71);
  }
  // Leaves time for several housekeeping ticks, and the step after it is a boundary where an
  // automatic frame would come out if one were still being made.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  p.step(72);
  EXPECT_EQ(host.frames.load(), after_handover);
  p.present_frame();
  EXPECT_EQ(host.frames.load(), after_handover + 1);

  // Both threads use p and host by reference, so they are stopped and joined before those locals
  // go out of scope.
  stop.store(true);
  housekeeping.join();
  window.join();
  EXPECT_GT(applied.load(), 0);
  EXPECT_GT(host.posted.load(), 0);
}

}  // namespace
}  // namespace dovrin
