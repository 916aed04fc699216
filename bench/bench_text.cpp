// Costs of the text operations the game calls most: a 30-byte print and a score's number text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/host_headless/headless_host.h"
#include "platform/platform.h"
#include "platform/text_numbers.h"

namespace {

void BM_PrintString30(benchmark::State& state) {
  dovrin::HeadlessHost host;
  dovrin::Platform p{host};
  host.attach(p);
  const std::string line(30, 'M');
  for (auto _ : state) {
    // The cursor returns to the same place on each pass, so every print starts from the same
    // column and the 30 bytes do not creep down the screen.
    p.set_cursor_position(10, 20);
    p.wrap_before_print(line);
    p.print_string(line, false);
  }
}
BENCHMARK(BM_PrintString30);

void BM_SingleToString(benchmark::State& state) {
  float x = 1234.5f;
  for (auto _ : state) {
    // Marking the result as used keeps the compiler from dropping the conversion; the changing x
    // gives 1234.5, then 1235.5, and so on.
    benchmark::DoNotOptimize(dovrin::single_to_string(x));
    x += 1.0f;
  }
}
BENCHMARK(BM_SingleToString);

void BM_FormatSingleWithTemplate(benchmark::State& state) {
  float x = 42.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dovrin::format_single_with_template("#####", x));
    x += 1.0f;
  }
}
BENCHMARK(BM_FormatSingleWithTemplate);

}  // namespace
