#!/usr/bin/env bash
# A modifier released while another window has the focus is released for the game too: Alt pressed
# in the game, released in another window, and Esc back in the game still ends it.
source "$(dirname "$0")/lib.sh"

for alt in Alt_L Alt_R; do
  start_x
  start_game
  wait_window
  wait_game_title || fail "$alt: title '$(window_title)'"
  open_other_window
  focus_window
  xdotool keydown "$alt"
  sleep 0.3
  focus_window "$OTHER_WINDOW"
  xdotool keyup "$alt"
  sleep 0.3
  focus_window
  sleep 0.3
  xdotool key Escape
  expect_exit 0 3 "$alt released elsewhere, then Esc"
  stop_x
  rm -rf "$WORK/game"
done
