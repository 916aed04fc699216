#!/usr/bin/env bash
# A modifier released while another window has the focus is released for the game too: Alt pressed
# in the game, released in another window, and Esc back in the game still ends it.
source "$(dirname "$0")/lib.sh"

for alt in Alt_L Alt_R; do
  start_x
  start_game
  wait_window
  wait_game_title || fail "$alt: title '$(window_title)'"
  xmessage -geometry +0+0 "another window" &
  other_pid=$!
  other=
  for i in $(seq 100); do
    other=$(xdotool search --onlyvisible --pid "$other_pid" 2>/dev/null | head -n1 || true)
    [ -z "$other" ] && other=$(xdotool search --onlyvisible --class Xmessage 2>/dev/null | head -n1 || true)
    [ -n "$other" ] && break
    sleep 0.05
  done
  [ -n "$other" ] || fail "$alt: the other window did not appear"
  focus_window
  xdotool keydown "$alt"
  sleep 0.3
  focus_window "$other"
  xdotool keyup "$alt"
  sleep 0.3
  focus_window
  sleep 0.3
  xdotool key Escape
  expect_exit 0 3 "$alt released elsewhere, then Esc"
  kill "$other_pid" 2>/dev/null || true
  wait "$other_pid" 2>/dev/null || true
  stop_x
  rm -rf "$WORK/game"
done
