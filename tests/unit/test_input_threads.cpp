// The window thread and the lock-state watcher feed input while the game's thread takes it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/host_headless/headless_host.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace dovrin {
namespace {

// Runs the input calls from other threads while the test's own thread plays the game and takes
// events or keys. Sequence numbers packed into positions, and letters in a fixed cycle, reveal
// anything lost, torn or out of order.
struct InputThreadsTest : ::testing::Test {
  HeadlessHost host;
  Platform p{host};
  InputThreadsTest() {
    host.attach(p);
    host.yield_us = 0;  // the virtual clock stays put: nothing else runs on the game's thread
  }
};

TEST_F(InputThreadsTest, MouseEventsKeepTheirOrderWhileTheQueueOverflows) {
  constexpr int kEvents = 200'000;  // more than the queue holds, so drops race with takes
  std::atomic<bool> done{false};
  std::thread window([&] {
    for (int i = 0; i < kEvents; ++i) {
      const int x = i % 30000, y = i / 30000;
      // The left button goes down at remainder 0 and up at 4, so it is held for remainders 0 to 3.
      // Both wheel events fall at 6, where it is free.
      switch (i % 8) {
        case 0: p.mouse_button(kMouseLeft, true, x, y); break;
        case 4: p.mouse_button(kMouseLeft, false, x, y); break;
        case 6: p.mouse_wheel(true, x, y); break;  // two events at one position
        default: p.mouse_move(x, y);
      }
    }
    done.store(true);
  });
  int last = -1, taken = 0;
  for (;;) {
    // Read before the take. Read after an empty take, the flag could already cover events queued
    // in between, and the loop would end with those unread.
    const bool finished = done.load();
    if (!p.next_mouse_event()) {
      if (finished) break;
      std::this_thread::yield();
      continue;
    }
    const MouseEvent& e = p.input().current_mouse_event();
    const int seq = e.x + 30000 * e.y;
    // Drops leave gaps and a wheel step repeats its number, so the sequence may jump or stay but
    // must not go back.
    ASSERT_GE(seq, last) << "events come out in the order they went in";
    ASSERT_EQ((e.buttons & kMouseLeft) != 0, seq % 8 < 4) << "event " << seq;
    last = seq;
    ++taken;
    // The results are not needed; the calls run the readers while the window thread is still
    // queueing.
    p.mouse_x();
    p.mouse_button_down(1);
  }
  window.join();
  EXPECT_EQ(last, kEvents - 1) << "the newest event is never the one dropped";
  // A drop happens only when the queue is full, and a full queue's worth of events is then still
  // to be taken.
  EXPECT_GE(taken, static_cast<int>(MouseQueue::kMaxUnread));
  EXPECT_LE(taken, kEvents + kEvents / 8);  // a wheel step is two events
}

TEST_F(InputThreadsTest, KeysFromTwoThreadsReachTheBufferWhole) {
  constexpr int kKeys = 3000;
  std::atomic<bool> typing{true};
  std::thread window([&] {
    for (int i = 0; i < kKeys; ++i) {
      while (p.input().keys_waiting() == 15) std::this_thread::yield();
      // The wait above holds the typist back while fifteen keys are unread, because the reader
      // needs every letter.
      const KeyEvent k{Key::Character, static_cast<uint32_t>('a' + i % 26)};
      p.key_down(k);
      p.key_up(k);
    }
    typing.store(false);
  });
  // Caps Lock must add nothing to the buffer: any extra key would break the letter sequence
  // checked below.
  std::thread lock_watcher([&] {
    while (typing.load()) {
      p.key_down(KeyEvent{Key::CapsLock, 0});
      p.key_up(KeyEvent{Key::CapsLock, 0});
    }
  });
  int received = 0;
  while (received < kKeys) {
    const std::string k = p.read_key_string();
    if (k.empty()) {
      std::this_thread::yield();
      continue;
    }
    // Letters repeat every 26 keys, so key 26 is 'a' again.
    ASSERT_EQ(k, std::string(1, static_cast<char>('a' + received % 26))) << "key " << received;
    ++received;
  }
  window.join();
  lock_watcher.join();
  EXPECT_EQ(p.read_key_string(), "");
  EXPECT_FALSE(p.steps().pause_requested());
}

}  // namespace
}  // namespace dovrin
