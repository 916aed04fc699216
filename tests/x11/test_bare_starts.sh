#!/usr/bin/env bash
# Many starts in a row on a bare X server: no window manager, and the server resets whenever its
# last client leaves, also between two starts. Every start shows its window and ends cleanly.
source "$(dirname "$0")/lib.sh"

starts=${STARTS:-15}

start_x bare
for run in $(seq "$starts"); do
  start_game
  wait_connected
  sleep 0.5  # the program alone with the server while it makes its window
  wait_window
  wait_game_title || fail "start $run: title '$(window_title)'"
  "$SEND_CLOSE" "$GAME_WINDOW"
  expect_exit 0 3 "start $run"
  grep -q . "$WORK/game.log" && fail "start $run printed: $(cat "$WORK/game.log")"
done
exit 0
