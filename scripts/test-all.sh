#!/usr/bin/env bash
# Installs what is missing, builds Dovrin three ways and runs every test:
# the plain build (unit, headless games, the real program in Xvfb, benchmarks built),
# then AddressSanitizer with UndefinedBehaviorSanitizer, then ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run_tests() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" | tee -a "$log"
}
run_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DDOVRIN_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

run_build build/test-plain
run_tests build/test-plain -LE x11
# Each real-window test runs its own X server and program: a few at a time keep their timing sane.
# A second try only for these, whose X server timing the machine's load can upset.
run_tests build/test-plain -L x11 -j3 --repeat until-pass:2

# Sanitizer builds run the core and game tests; the real window is covered by the plain build.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_build build/test-asan -DDOVRIN_SANITIZE=address,undefined -DDOVRIN_X11=OFF -DDOVRIN_BENCH=OFF
run_tests build/test-asan -LE slow

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
run_build build/test-tsan -DDOVRIN_SANITIZE=thread -DDOVRIN_X11=OFF -DDOVRIN_BENCH=OFF
run_tests build/test-tsan -LE slow

# The field readers and the high-score load under libFuzzer, for a bounded time.
bash scripts/fuzz.sh 60

# The benchmarks, briefly, so that their figures stand in the log.
for bench in build/test-plain/bench_*; do
  [ -x "$bench" ] && "$bench" --benchmark_min_time=0.05
done
# One closing line for the three test runs together.
awk '/tests passed, [0-9]+ tests failed out of/ { total += $NF; failed += $4 }
     END { printf "test-all: %d passed, %d failed\n", total - failed, failed }' "$log"
