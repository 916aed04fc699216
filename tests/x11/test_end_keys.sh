#!/usr/bin/env bash
# The platform's own end keys, read from X and passed through the key processing: Alt+F4 and Ctrl+Break.
source "$(dirname "$0")/lib.sh"

for keys in alt+F4 ctrl+Pause; do
  start_x
  start_game
  wait_window
  focus_window
  sleep 0.3
  xdotool key "$keys"
  expect_exit 0 2 "$keys"
  kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null || true; XVFB_PID=
  rm -rf "$WORK/game"
done
