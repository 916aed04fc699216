#!/usr/bin/env bash
# Installs what is missing, builds Dovrin and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/play -DDOVRIN_TESTS=OFF -DDOVRIN_BENCH=OFF >/dev/null
cmake --build build/play -j"$(nproc)" --target dovrin
exec build/play/dovrin
