#!/usr/bin/env bash
# Closing the window ends the program with status 0 within a second or two, in every way a player closes it.
source "$(dirname "$0")/lib.sh"

# case: window manager, what the player does
cases=(
  "none close-button"
  "wm close-button"
  "wm alt+F4"
  "none pause-then-close"
)

for case in "${cases[@]}"; do
  read -r wm how <<<"$case"
  start_x "$([ "$wm" = wm ] && echo wm || true)"
  start_game
  wait_window
  sleep 0.5
  case $how in
    close-button) "$SEND_CLOSE" "$GAME_WINDOW" ;;
    alt+F4) focus_window && xdotool key alt+F4 ;;
    pause-then-close) focus_window && xdotool key Pause && sleep 0.2 && "$SEND_CLOSE" "$GAME_WINDOW" ;;
  esac
  expect_exit 0 2 "$case"
  # A fresh server for the next case.
  stop_x
  rm -rf "$WORK/game"
done
