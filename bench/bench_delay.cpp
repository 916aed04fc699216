// bench_delay.cpp -- the game's 0.01 s animation delay on the real clock: about 10 ms, one boundary.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/host.h"
#include "platform/platform.h"

namespace {

using dovrin::MessageAnswer;
using dovrin::MessageButtons;
using dovrin::PictureGeometry;

// Just enough of a host for the delay: a steady millisecond clock, a real sleep and a yield.
class RealClockHost : public dovrin::Host {
 public:
  uint32_t* frame_slot(int width, int height) override {
    frame_.resize(static_cast<size_t>(width) * height);
    return frame_.data();
  }
  void publish_frame() override {}
  void set_title(std::string_view) override {}
  PictureGeometry picture_geometry() override { return {}; }
  MessageAnswer message_box(std::string_view, std::string_view, MessageButtons) override {
    return MessageAnswer::Yes;
  }
  int32_t clock_ms() override {
    const auto since = std::chrono::steady_clock::now() - start_;
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  int64_t calendar_seconds() override { return time(nullptr); }
  int local_seconds_of_day(int64_t seconds) override { return static_cast<int>(seconds % 86'400); }
  void sleep_ms(int ms) override {
    timespec t{ms / 1000, (ms % 1000) * 1'000'000L};
    while (nanosleep(&t, &t) != 0) {
    }
  }
  void yield() override { sched_yield(); }
  void audio_submit(const int16_t*, size_t) override {}
  size_t audio_frames_waiting() override { return 0; }
  void audio_close() override {}
  void exit_process(int) override {}

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::vector<uint32_t> frame_;
};

void BM_AnimationDelay(benchmark::State& state) {
  RealClockHost host;
  dovrin::Platform p{host};
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    p.delay_seconds(0.01);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - t0;
    ms.push_back(took.count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["min_ms"] = ms.front();
  state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_AnimationDelay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

}  // namespace
