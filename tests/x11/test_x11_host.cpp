// test_x11_host.cpp -- the X11 host's pieces that need no display: keys, frame hand-over, stderr lines.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/host_x11/x11_host.h"
#include "platform/host_x11/x11_keys.h"
#include "platform/host_x11/x11_stderr.h"

namespace dovrin {
namespace {

TEST(X11Keys, KeysymsBecomeTheKeysThePlatformKnows) {
  struct Case {
    unsigned long keysym;
    std::string_view typed;
    bool ctrl;
    Key key;
    uint32_t character;
  };
  const Case cases[] = {
      {XK_Delete, "\x7f", false, Key::Delete, 0},       // X types 127 for Delete
      {XK_KP_Delete, "", false, Key::Delete, 0},
      {XK_ISO_Left_Tab, "", false, Key::Character, 9},   // Shift+Tab
      {XK_KP_Enter, "\r", false, Key::Character, 13},
      {XK_KP_Home, "", false, Key::Home, 0},              // the keypad without Num Lock
      {XK_KP_7, "7", false, Key::Character, '7'},         // and with it
      {XK_Pause, "", false, Key::Pause, 0},
      {XK_Pause, "", true, Key::Break, 0},                // Ctrl+Pause where the map gives no Break
      {XK_Break, "", true, Key::Break, 0},
      {XK_adiaeresis, "\xe4", false, Key::Character, 228},  // Latin-1, low eight bits
      {XK_a, "\x01", true, Key::Character, 1},            // Ctrl+A as X types it
      {XK_Escape, "\x1b", false, Key::Character, 27},
      {XK_F12, "", false, Key::F12, 0},
      {XK_Alt_R, "", false, Key::RightAlt, 0},
      {XK_Print, "", false, Key::Other, 0},
  };
  for (const Case& c : cases) {
    const std::optional<KeyEvent> e = key_event_for(c.keysym, c.typed, c.ctrl);
    ASSERT_TRUE(e) << std::hex << c.keysym;
    EXPECT_EQ(e->key, c.key) << std::hex << c.keysym;
    EXPECT_EQ(e->character, c.character) << std::hex << c.keysym;
  }
  // The locks are reported by their watcher, as switches, never as keys.
  EXPECT_FALSE(key_event_for(XK_Caps_Lock, "", false));
  EXPECT_FALSE(key_event_for(XK_Num_Lock, "", true));
}

TEST(X11Frames, TheReaderSeesOnlyWholeFramesAndTheNewestWins) {
  FrameTripleBuffer frames;
  EXPECT_EQ(frames.take_newest(), nullptr);
  EXPECT_EQ(frames.front(), nullptr);
  for (uint32_t v : {1u, 2u}) {
    auto& f = frames.back(640, 480);
    std::fill(f.pixels.begin(), f.pixels.end(), v);
    frames.publish();
  }
  const auto* newest = frames.take_newest();
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->pixels.front(), 2u);  // frame 1 was overtaken and is never shown
  EXPECT_EQ(frames.take_newest(), nullptr);
  EXPECT_EQ(frames.front(), newest);

  // Under threads: every frame the reader takes is uniform and no older than the one before.
  constexpr uint32_t kFrames = 3000;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (uint32_t v = 3; v < kFrames; ++v) {
      auto& f = frames.back(640, v % 2 ? 400 : 480);
      std::fill(f.pixels.begin(), f.pixels.end(), v);
      frames.publish();
    }
    done.store(true);
  });
  uint32_t last = 2;
  while (!done.load() || frames.fresh()) {
    const auto* f = frames.take_newest();
    if (!f) continue;
    ASSERT_EQ(f->pixels.size(), size_t{640} * static_cast<size_t>(f->height));
    const uint32_t v = f->pixels.front();
    ASSERT_EQ(f->pixels.back(), v);
    ASSERT_EQ(f->height, v % 2 ? 400 : 480);
    ASSERT_GT(v, last);
    last = v;
  }
  writer.join();
  EXPECT_EQ(last, kFrames - 1);
}

// What one write_stderr_line puts into a pipe standing in for stderr.
std::string stderr_line_of(std::string_view text) {
  int ends[2];
  if (pipe(ends) != 0) return "(no pipe)";
  const int saved = dup(STDERR_FILENO);
  dup2(ends[1], STDERR_FILENO);
  write_stderr_line(text);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(ends[1]);
  std::string got(1024, '\0');
  const ssize_t n = read(ends[0], got.data(), got.size());
  close(ends[0]);
  got.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return got;
}

TEST(X11Stderr, AnUnseenReportIsOneLineAndALongReasonStillEndsItsLine) {
  const std::string report =
      box_as_line("Unhandled Error #75", "Line: 217 (in main module)\nPath/File access error\nContinue?");
  EXPECT_EQ(report, "Unhandled Error #75, Line: 217 (in main module), Path/File access error, Continue?");
  EXPECT_EQ(stderr_line_of(report), "dovrin: " + report + "\n");
  const std::string cut = stderr_line_of(std::string(2000, 'x'));
  EXPECT_EQ(cut.size(), 512u);
  EXPECT_EQ(cut.back(), '\n');
}

}  // namespace
}  // namespace dovrin
