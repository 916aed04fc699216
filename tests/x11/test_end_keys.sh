#!/usr/bin/env bash
# The platform's own end keys, read from X and passed through the key processing: Alt+F4 and Ctrl+Break;
# and Ctrl with a digit, which X types as a control code (Ctrl+3 as Esc), ends nothing.
source "$(dirname "$0")/lib.sh"

for keys in alt+F4 ctrl+Pause; do
  start_x
  start_game
  wait_window
  focus_window
  sleep 0.3
  xdotool key "$keys"
  expect_exit 0 2 "$keys"
  stop_x
  rm -rf "$WORK/game"
done

start_x
start_game
wait_window
wait_game_title || fail "the game did not set its title: '$(window_title)'"
focus_window
sleep 0.3
xdotool key ctrl+3 ctrl+4 ctrl+8 ctrl+2
sleep 0.5
still_running || fail "a Ctrl+digit key ended the program"
xdotool key Escape
expect_exit 0 2 "Esc after the Ctrl keys"
