// bench_delay.cpp -- the game's 0.01 s animation delay on the real clock: about 10 ms, one boundary.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/host_headless/real_clock_host.h"
#include "platform/platform.h"

namespace {

using dovrin::RealClockHost;

// Every delay is timed separately with a steady clock, so the spread shows beside the library's
// average.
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
  // With 200 samples this is index 100 of the sorted list, the upper of the two middle values.
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["min_ms"] = ms.front();
  state.counters["max_ms"] = ms.back();
}
// CPU time would leave out whatever part of a delay the thread spends asleep. 200 delays of about
// 10 ms keep the run near two seconds.
BENCHMARK(BM_AnimationDelay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

}  // namespace
