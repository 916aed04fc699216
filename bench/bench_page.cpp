// bench_page.cpp -- costs of presenting, drawing a ball and an idle step boundary.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/host_null.h"
#include "platform/page.h"
#include "platform/platform.h"

namespace dovrin {
namespace {

// A host that takes frames and does nothing else, so that the figures are the core's own.
class BenchHost : public NullHost {
 public:
  void publish_frame() override { ++frames; }

  int64_t frames = 0;
};

// A platform past its handover, with a grey page, as during play.
struct Ready {
  BenchHost host;
  Platform p{host};
  Ready() {
    p.set_screen_mode();
    p.clear_screen(7);
    p.present_frame();
  }
};

void BM_PresentChangedPage(benchmark::State& state) {
  Ready r;
  int i = 0;
  for (auto _ : state) {
    r.p.plot_pixel(320, 240, ++i & 15);
    r.p.present_frame();
  }
  state.counters["frames"] = static_cast<double>(r.host.frames);
}
BENCHMARK(BM_PresentChangedPage)->Unit(benchmark::kMicrosecond);

void BM_PresentUnchangedPage(benchmark::State& state) {
  Ready r;
  for (auto _ : state) r.p.present_frame();
}
BENCHMARK(BM_PresentUnchangedPage)->Unit(benchmark::kMicrosecond);

void BM_PresentRewrittenPage(benchmark::State& state) {
  Ready r;
  for (auto _ : state) {
    r.p.plot_pixel(320, 240, 7);  // the same value again: compared, no frame
    r.p.present_frame();
  }
}
BENCHMARK(BM_PresentRewrittenPage)->Unit(benchmark::kMicrosecond);

void BM_DrawBall(benchmark::State& state) {
  Ready r;
  int k = 0;
  for (auto _ : state) {
    const int colour = (k++ % 7) + 1;
    r.p.draw_circle(300, 200, 17, colour);
    r.p.flood_fill(300, 200, colour);
    r.p.draw_circle(300, 200, 17, 0);
  }
}
BENCHMARK(BM_DrawBall)->Unit(benchmark::kMicrosecond);

void BM_IdleStep(benchmark::State& state) {
  Ready r;
  for (auto _ : state) r.p.step(70);
}
BENCHMARK(BM_IdleStep);

}  // namespace
}  // namespace dovrin
