#!/usr/bin/env bash
# Pause holds the game until the next key, which the game never sees. Each case pauses and shows the
# hold (an Esc then is eaten and the program runs on), pauses again, lets go with another key, and
# shows that this key ended the pause (the next Esc ends the program).
source "$(dirname "$0")/lib.sh"

# first pause | second pause | key that ends the second pause
cases=(
  "Pause|Pause|shift"
  "Pause|Pause|Caps_Lock"
  "ctrl+Num_Lock|Num_Lock ctrl+Num_Lock|a"
  "Pause|Pause Pause|Escape"
)

for case in "${cases[@]}"; do
  IFS='|' read -r first second release <<<"$case"
  start_x
  start_game
  wait_window
  wait_game_title || fail "the game did not set its title: '$(window_title)'"
  focus_window
  sleep 0.5
  xdotool key $first
  sleep 0.2
  xdotool key Escape
  sleep 1
  still_running || fail "$case: Esc ended the program while paused"
  xdotool key $second
  sleep 0.2
  xdotool key $release
  sleep 0.3
  if [ "$release" = Escape ]; then
    still_running || fail "$case: the Esc that ended the pause reached the game"
    xdotool key Escape
  else
    xdotool key Escape
  fi
  expect_exit 0 2 "$case: Esc after the pause"
  stop_x
  rm -rf "$WORK/game"
done
