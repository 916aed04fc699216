#!/usr/bin/env bash
# Many starts in a row on a bare X server: no window manager, and the server resets whenever its
# last client leaves, also between two starts. Every start shows its window and ends cleanly.
source "$(dirname "$0")/lib.sh"

starts=${STARTS:-15}

# Waits, without a connection of the test's own, until the program holds a socket: its first
# connection to the server. Until then the program is the only one that can reach the server.
wait_connected() {
  local i
  for i in $(seq 200); do
    ls -l "/proc/$GAME_PID/fd" 2>/dev/null | grep -q 'socket:' && return 0
    still_running || { wait_exit 1; fail "start $run ended with status $EXIT_STATUS before it connected: $(cat "$WORK/game.log")"; }
    sleep 0.05
  done
  fail "start $run made no connection"
}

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
