// The note: the triangle tone's samples, the foreground wait and the stream's hand-over to the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "platform/host_headless/headless_host.h"
#include "platform/host_null.h"
#include "platform/music.h"
#include "platform/platform.h"

namespace dovrin {
namespace {

constexpr size_t kNoteFrames = 21'657;
constexpr size_t kToneFrames = 18'901;

const double kLowG = 440.0 * std::pow(2.0, -26 / 12.0);

struct MusicTest : ::testing::Test {
  HeadlessHost host;
  Platform p{host};
  MusicTest() { host.attach(p); }

  size_t frames() const { return host.audio.size() / 2; }
  int16_t left(size_t i) const { return host.audio[2 * i]; }
  int16_t right(size_t i) const { return host.audio[2 * i + 1]; }
};

TEST_F(MusicTest, LowGTriangleTone) {
  EXPECT_NEAR(kLowG, 97.99886, 1e-5);
  const std::vector<int16_t> wave = Music::triangle_wave(kLowG, 0.4375, 0.5);
  ASSERT_EQ(wave.size(), 19'293u);
  EXPECT_EQ(*std::max_element(wave.begin(), wave.end()), 16'342);
  EXPECT_EQ(*std::min_element(wave.begin(), wave.end()), -16'343);

  const std::vector<int16_t> tone = Music::make_triangle_tone(kLowG, 0.4375, 0.5);
  ASSERT_EQ(tone.size(), kToneFrames);
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), wave.begin()));
  EXPECT_EQ(std::vector<int16_t>(tone.begin(), tone.begin() + 4), (std::vector<int16_t>{0, 145, 291, 436}));
  EXPECT_EQ(tone.back(), -32);
  EXPECT_GT(wave[kToneFrames], 0);  // the cut falls just before a rise
  // The wave's lowest sample lies in the part that is cut away.
  EXPECT_EQ(*std::max_element(tone.begin(), tone.end()), 16'342);
  EXPECT_EQ(*std::min_element(tone.begin(), tone.end()), -16'342);
}

TEST_F(MusicTest, ToneEndsBeforeItsLastRise) {
  const struct {
    double frequency, seconds;
    size_t frames;
  } cases[] = {
      {440.0, 0.01, 401},  // rises at frames 1, 101, 201, 301 and 401 (period 100.23 frames)
      {kLowG, 0.002, 1},   // shorter than a period: only the rise at frame 1, so frame 0 is left
      {kLowG, 0.0, 1},     // at least one frame
  };
  for (const auto& c : cases) {
    const std::vector<int16_t> tone = Music::make_triangle_tone(c.frequency, c.seconds, 0.5);
    EXPECT_EQ(tone.size(), c.frames) << c.frequency << " " << c.seconds;
    EXPECT_LE(tone.back(), 0) << c.frequency << " " << c.seconds;
  }
}

TEST_F(MusicTest, GameOverNoteReachesTheHostWhole) {
  int64_t returned_at = -1;
  size_t held_before_first_tick = 0, sent_before_first_tick = 1;
  size_t held_after_first_tick = 0, sent_after_first_tick = 0;
  host.at(1, [&](Platform& q) {
    held_before_first_tick = q.music().frames_held();
    sent_before_first_tick = frames();
  });
  host.at(17, [&](Platform& q) {
    held_after_first_tick = q.music().frames_held();
    sent_after_first_tick = frames();
  });
  const int status = run_headless(host, p, [&] {
    p.play_music_string("o0 g");
    returned_at = host.now_ms();
    host.advance_us(100'000);
  });
  EXPECT_EQ(status, -1);  // nothing ended the run
  EXPECT_EQ(returned_at, 216);

  // Queued at once; the ticks hand it over in stretches, the last one once the stream is idle.
  EXPECT_EQ(held_before_first_tick, kNoteFrames);
  EXPECT_EQ(sent_before_first_tick, 0u);
  EXPECT_EQ(sent_after_first_tick, 21 * Music::kStretchFrames);
  EXPECT_EQ(held_after_first_tick, kNoteFrames - 21 * Music::kStretchFrames);
  EXPECT_EQ(p.music().frames_held(), 0u);

  ASSERT_EQ(frames(), 22 * Music::kStretchFrames);
  const std::vector<int16_t> tone = Music::make_triangle_tone(kLowG, 0.4375, 0.5);
  for (size_t i = 0; i < frames(); ++i) {
    const int16_t expected = i < kToneFrames ? static_cast<int16_t>(32'767 * tone[i] / 32'768) : 0;
    ASSERT_EQ(left(i), expected) << i;
    ASSERT_EQ(right(i), expected) << i;
  }
  const auto [lo, hi] = std::minmax_element(host.audio.begin(), host.audio.end());
  EXPECT_EQ(*hi, 16'341);  // stored as trunc(32,767 x s / 32,768)
  EXPECT_EQ(*lo, -16'341);
}

TEST_F(MusicTest, NoteSyntaxVariants) {
  // Case, blanks and an octave set by an earlier string all give the same note.
  const std::vector<std::vector<const char*>> cases = {
      {"o0 g"}, {"O0G"}, {"  o 0  g  "}, {"o0", "g"}, {"o1 < g"}, {"o0 l4 t120 g4"},
  };
  std::vector<int16_t> reference;
  for (const auto& strings : cases) {
    HeadlessHost h;
    Platform q{h};
    run_headless(h, q, [&] {
      for (const char* s : strings) q.play_music_string(s);
      h.advance_us(100'000);
    });
    EXPECT_FALSE(q.steps().error_pending()) << strings[0];
    if (reference.empty()) reference = h.audio;
    EXPECT_EQ(h.audio, reference) << strings[0];
  }
}

TEST_F(MusicTest, BadNoteStringsRaiseFiveAndQueueNothing) {
  const char* cases[] = {"o7 g", "o g", "x", "o0 g0", "l65 g", "t10 g"};
  for (const char* s : cases) {
    HeadlessHost h;
    Platform q{h};
    q.play_music_string(s);
    EXPECT_EQ(q.steps().pending_error(), 5) << s;
    EXPECT_EQ(q.music().frames_held(), 0u) << s;
    EXPECT_EQ(h.now_ms(), 0) << s;
  }
}

TEST_F(MusicTest, NothingIsPlayedWhileAnErrorIsPending) {
  p.steps().raise_runtime_error(62);
  p.play_music_string("o0 g");
  EXPECT_EQ(p.music().frames_held(), 0u);
  EXPECT_EQ(host.now_ms(), 0);
}

TEST_F(MusicTest, SoundAlreadyWaitingLengthensTheWait) {
  struct Case {
    double waiting_seconds;
    int64_t wait_ms;
  };
  const Case cases[] = {
      {0.0, 216},
      {0.37, 216},             // below 0.375 s it counts as nothing
      {1.0, 216 + 700},        // trunc(0.95 * 1000) - 250
      {0.4, 216 + 130},        // trunc(0.95 * 400) - 250
  };
  for (const Case& c : cases) {
    HeadlessHost h;
    Platform q{h};
    h.attach(q);
    const std::vector<int16_t> silence(static_cast<size_t>(2 * 44'100 * c.waiting_seconds), 0);
    h.audio_submit(silence.data(), silence.size() / 2);
    q.play_music_string("o0 g");
    EXPECT_EQ(h.now_ms(), c.wait_ms) << c.waiting_seconds;
  }
}

TEST_F(MusicTest, FramesStillHeldCountAsWaiting) {
  // A host whose housekeeping never runs: the first note stays in the stream.
  HeadlessHost h;
  Platform q{h};
  q.play_music_string("o0 g");
  ASSERT_EQ(h.now_ms(), 216);
  const int64_t t0 = h.now_ms();
  q.play_music_string("g");  // 0.491 s ahead: trunc(0.95 * 491) - 250 = 216 more
  EXPECT_EQ(h.now_ms() - t0, 216 + 216);
  EXPECT_EQ(q.music().frames_held(), 2 * kNoteFrames);
  q.music().close();
  EXPECT_EQ(q.music().frames_held(), 0u);
}

// A host that may be called from two threads, for the stream's lock.
class ThreadedHost : public NullHost {
 public:
  int32_t clock_ms() override { return clock.load(); }
  void sleep_ms(int ms) override { clock.fetch_add(ms); }
  void audio_submit(const int16_t*, size_t n) override { submitted += n; }

  std::atomic<int32_t> clock{0};
  size_t submitted = 0;  // under the stream's lock
};

TEST_F(MusicTest, HousekeepingHandsOverWhileNotesAreQueued) {
  ThreadedHost h;
  Platform q{h};
  std::atomic<bool> done{false};
  std::thread housekeeping([&] {
    while (!done.load()) {
      q.music().housekeeping_tick();
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < 20; ++i) q.play_music_string("o0 g");
  done.store(true);
  housekeeping.join();
  h.clock.fetch_add(100);
  q.music().housekeeping_tick();
  EXPECT_EQ(q.music().frames_held(), 0u);
  EXPECT_GE(h.submitted, 20 * kNoteFrames);
  EXPECT_EQ(h.submitted % Music::kStretchFrames, 0u);
}

}  // namespace
}  // namespace dovrin
