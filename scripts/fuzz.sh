#!/usr/bin/env bash
# Builds the file fuzz target with clang (ASan, UBSan, libFuzzer) and runs it for a bounded time.
# Usage: scripts/fuzz.sh [seconds, default 60]. Exits non-zero when the target crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
# Absolute: the target works in a folder of its own.
build=$(realpath -m "${DOVRIN_FUZZ_BUILD:-build/fuzz}")

cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DDOVRIN_FUZZ=ON -DDOVRIN_SANITIZE=address,undefined \
  -DDOVRIN_X11=OFF -DDOVRIN_TESTS=OFF -DDOVRIN_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_files

# A small seed corpus: the default file, the first-game example, and lines that exercise the rules.
corpus="$build/corpus"
mkdir -p "$corpus"
default=""
for _ in $(seq 15); do default+=$'-\r\n 0 \r\n'; done
printf '%s 2 \r\n' "$default" >"$corpus/default"
printf 'ABC\r\n 12 \r\n%s 1 \r\n' "${default:16}" >"$corpus/example"
printf '"a,b\r\nc" tail,next\n 1E+07 \n&H1F\n 12abc def\n\t42\n1e39\n-1e39\n\x1a' >"$corpus/rules"
printf ' 1 2,&O777,&B101,.5D-3\n\r 16777217.0000000019 \r\r"open' >"$corpus/numbers"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/fuzz_files" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -artifact_prefix="$build/" "$corpus"
