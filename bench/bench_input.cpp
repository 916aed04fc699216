// Appending mouse events and keys from the window side, with room to spare and with everything full.
#include <benchmark/benchmark.h>

#include "platform/host_headless/headless_host.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace dovrin {
namespace {

struct Rig {
  HeadlessHost host;
  Platform p{host};
  Rig() { host.attach(p); }
};

// One movement appended and taken: the queue never fills.
void BM_MouseAppendAndTake(benchmark::State& state) {
  Rig rig;
  int x = 0;
  for (auto _ : state) {
    rig.p.mouse_move(x++ & 511, 100);
    benchmark::DoNotOptimize(rig.p.input().next_mouse_event());
  }
}
BENCHMARK(BM_MouseAppendAndTake);

// Every append drops the oldest of 65,535 unread events.
void BM_MouseAppendFullQueue(benchmark::State& state) {
  Rig rig;
  for (uint32_t i = 0; i < MouseQueue::kMaxUnread; ++i) rig.p.mouse_move(1, 1);
  int x = 0;
  for (auto _ : state) rig.p.mouse_move(x++ & 511, 100);
  if (rig.p.input().mouse_events_waiting() != MouseQueue::kMaxUnread) state.SkipWithError("queue not full");
}
BENCHMARK(BM_MouseAppendFullQueue);

// A typed letter through every rule into the buffer, then taken again.
void BM_KeyDownAndTake(benchmark::State& state) {
  Rig rig;
  const KeyEvent k{Key::Character, 'x'};
  for (auto _ : state) {
    rig.p.key_down(k);
    benchmark::DoNotOptimize(rig.p.input().take_key_string());
  }
}
BENCHMARK(BM_KeyDownAndTake);

// With 15 keys waiting every further key is looked up and dropped; Alt selects the Alt column.
void BM_KeyDownFullBuffer(benchmark::State& state) {
  Rig rig;
  for (int i = 0; i < 15; ++i) rig.p.key_down(KeyEvent{Key::Character, 'a'});
  rig.p.key_down(KeyEvent{Key::LeftAlt, 0});
  const KeyEvent k{Key::Character, 'x'};
  for (auto _ : state) rig.p.key_down(k);
  if (rig.p.input().keys_waiting() != 15) state.SkipWithError("buffer not full");
}
BENCHMARK(BM_KeyDownFullBuffer);

void BM_KeyDownUpSpecial(benchmark::State& state) {
  Rig rig;
  const KeyEvent k{Key::Up, 0};
  for (auto _ : state) {
    rig.p.key_down(k);
    rig.p.key_up(k);
    benchmark::DoNotOptimize(rig.p.input().take_key_string());
  }
}
BENCHMARK(BM_KeyDownUpSpecial);

}  // namespace
}  // namespace dovrin
