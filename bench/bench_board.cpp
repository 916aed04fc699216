// bench_board.cpp -- one whole board set-up of a new game on the headless host (no waits, nothing shown).
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "platform/host_headless/headless_host.h"

namespace dovrin {
namespace {

// The 64 balls, the cascade and its refills, from a different seed each time.
void BM_BoardSetUp(benchmark::State& state) {
  HeadlessHost host;
  Platform p(host);
  Game g(p);
  host.attach(p);
  p.set_screen_mode();
  g.draw_static_screen();
  p.present_frame();  // the set-up of every later game: automatic presentation is over
  double seed = 0;
  int64_t calls = 0;
  for (auto _ : state) {
    p.seed_random(seed);
    seed += 1;
    g.set_up_board();
    ++calls;
    benchmark::DoNotOptimize(g.board);
  }
  state.counters["boards"] = static_cast<double>(calls);
}
BENCHMARK(BM_BoardSetUp)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dovrin
