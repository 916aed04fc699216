#!/usr/bin/env bash
# Installs what is missing, builds Dovrin three ways and runs every test:
# the plain build (unit, headless games, the real program in Xvfb, benchmarks built),
# then AddressSanitizer with UndefinedBehaviorSanitizer, then ThreadSanitizer: each of these runs
# the unit and headless tests and the real program in a few real-window tests.
# Nothing is tried twice: a test that fails once fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
log=$(mktemp)
# One closing line for the test runs together, also when a run failed and ended the script: each
# test's own result line counts, skipped apart from passed; a test that did not pass or skip failed.
summary() {
  local status=$?
  awk '/^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: / {
         if ($0 ~ / Passed +[0-9.]+ sec$/) passed++
         else if ($0 ~ /\*\*\*Skipped/) skipped++
         else failed++
       }
       END { printf "test-all: %d passed, %d failed, %d skipped\n", passed, failed, skipped }' "$log"
  rm -f "$log"
  exit "$status"
}
trap summary EXIT
# A selection that matches nothing fails: a renamed test or a build without the real host would
# otherwise pass on nothing.
run_tests() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs" "$@" | tee -a "$log"
}
run_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DDOVRIN_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}
# The real program under a sanitizer: start and close, a whole game, error reports (one unseen),
# the display lost under it and while the window is made.
sanitized_window_tests='^x11_test_(close|e2e_game|error_box|report_at_start|display_lost|display_dies_at_start|report_unseen)$'

run_build build/test-plain
run_tests build/test-plain -LE x11
# Each real-window test runs its own X server and program: a few at a time keep the machine sane.
run_tests build/test-plain -L x11 -j4

# A sanitizer's report aborts the program, so that the real-window tests see a crash (status 134).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1
run_build build/test-asan -DDOVRIN_SANITIZE=address,undefined -DDOVRIN_BENCH=OFF
run_tests build/test-asan -LE x11
# The end-to-end game starts the program under libfaketime, which must be loaded before ASan's runtime.
ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 run_tests build/test-asan -L x11 -R "$sanitized_window_tests" -j3

export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp"
run_build build/test-tsan -DDOVRIN_SANITIZE=thread -DDOVRIN_BENCH=OFF
run_tests build/test-tsan -LE x11
run_tests build/test-tsan -L x11 -R "$sanitized_window_tests" -j3

# The field readers and the high-score load under libFuzzer, for a bounded time.
bash scripts/fuzz.sh 60

# The benchmarks, briefly, so that their figures stand in the log.
for bench in build/test-plain/bench_*; do
  if [ -x "$bench" ]; then "$bench" --benchmark_min_time=0.05; fi
done
