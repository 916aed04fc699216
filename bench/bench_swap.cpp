// bench_swap.cpp -- a swap that forms no line, on the real clock: from the swap's start to the frame
// with the game-over box. Its waits are 0.5 s and 17 x 0.01 s; drawing and presenting may add 10%.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <utility>

#include "game/game.h"
#include "tests/support/board_moves.h"
#include "platform/host_headless/headless_host.h"
#include "platform/music.h"

namespace dovrin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kWaitsMs = 500 + 17 * 10;
constexpr double kBudgetMs = kWaitsMs * 1.1;

// The headless host with real time: sleeps sleep, the clock is the steady clock.
class RealClockHost : public HeadlessHost {
 public:
  int32_t clock_ms() override {
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
  }
  void sleep_ms(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void yield() override { std::this_thread::yield(); }

 private:
  Clock::time_point start_ = Clock::now();
};

// Selects the first pair of side neighbours whose exchange forms no line.
bool select_losing_swap(Game& g) {
  const auto swap = testing::find_swap(g.board, false);
  if (!swap) return false;
  g.selection = {2, swap->first, swap->second};
  return true;
}

void BM_SwapToGameOver(benchmark::State& state) {
  RealClockHost host;
  Platform p(host);
  Game g(p);
  host.attach(p);
  p.set_screen_mode();
  g.draw_static_screen();
  p.present_frame();  // presentation on request from here on, as in play
  Clock::time_point last_frame;
  host.on_frame = [&](const std::vector<uint32_t>&) { last_frame = Clock::now(); };
  double seed = 1, worst_ms = 0, total_ms = 0;
  for (auto _ : state) {
    do {
      p.seed_random(seed++);
      g.set_up_board();
    } while (!select_losing_swap(g));
    g.game_state = static_cast<float>(GameState::Playing);
    const Clock::time_point start = Clock::now();
    g.swap_selected();  // its last frame is the one with the game-over box; the note's wait follows
    const double ms = std::chrono::duration<double, std::milli>(last_frame - start).count();
    if (g.game_state != static_cast<float>(GameState::GameOver)) state.SkipWithError("the swap did not end the game");
    state.SetIterationTime(ms / 1000);
    p.music().close();  // nothing plays the note here: drop it, or the next note would wait behind it
    worst_ms = std::max(worst_ms, ms);
    total_ms += ms;
  }
  state.counters["to_game_over_ms"] = total_ms / static_cast<double>(state.iterations());
  state.counters["worst_ms"] = worst_ms;
  state.counters["waits_ms"] = kWaitsMs;
  state.counters["budget_ms"] = kBudgetMs;
}
BENCHMARK(BM_SwapToGameOver)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dovrin
