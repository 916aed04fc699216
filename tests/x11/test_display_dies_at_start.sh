#!/usr/bin/env bash
# The X server killed at a different moment of each start, from the program's first connection to
# some tens of milliseconds after it, while freeglut and OpenGL make the window: the program ends
# with status 1 and one line every time, never by a crash.
source "$(dirname "$0")/lib.sh"

kills=${KILLS:-20}
lines='^dovrin: (the connection to the X display was lost|cannot open the X display)$'

for run in $(seq "$kills"); do
  start_x
  start_game
  wait_connected
  # 0 to 57 ms after the connection.
  delay=$(((run - 1) * 3))
  [ "$delay" -gt 0 ] && sleep "0.$(printf '%03d' "$delay")"
  kill -KILL "$XVFB_PID"
  expect_exit 1 5 "kill $run, ${delay} ms after the connection"
  [ "$(grep -c . "$WORK/game.log")" = 1 ] && grep -Eq "$lines" "$WORK/game.log" ||
    fail "kill $run, ${delay} ms after the connection: the program said: $(cat "$WORK/game.log")"
  stop_x
  rm -rf "$WORK/game"
done
