#!/usr/bin/env bash
# F1 runs the game's display-mode cycle and Alt+Enter the platform's own, under a window manager:
# each state's window size, the size hints dropped for full screen and set again after it.
source "$(dirname "$0")/lib.sh"

full="${SCREEN_W}x${SCREEN_H}"

fixed_hints() {
  xprop -id "$GAME_WINDOW" WM_NORMAL_HINTS | grep -q "minimum size: $1 by $2" &&
    xprop -id "$GAME_WINDOW" WM_NORMAL_HINTS | grep -q "maximum size: $1 by $2"
}

start_x wm
start_game
wait_window
wait_game_title || fail "the game did not set its title: '$(window_title)'"
focus_window

# The first start comes up with square pixels; F1 then gives stretched, windowed, square again.
wait_size "$full" 3
fixed_hints 640 480 && fail "size hints kept in full screen"
for want in "$full" 640x480 "$full"; do
  xdotool key F1
  wait_size "$want" 3
done
sleep 0.3
screenshot "$WORK/square.png"
check_palette_only "$WORK/square.png"
[ "$(pixel "$WORK/square.png" 80 360)" = "#000000" ] || fail "no black bar in the square-pixel state"

# Back to windowed: the hints hold it at the frame's size.
xdotool key F1 F1
wait_size 640x480 3
fixed_hints 640 480 || fail "the window is not fixed at 640 x 480 after full screen"

# Alt+Enter: stretched, stretched smoothed, square, square smoothed, windowed.
for want in "$full" "$full" "$full" "$full" 640x480; do
  xdotool key alt+Return
  wait_size "$want" 3
done
sleep 0.3
screenshot "$WORK/window.png"
check_palette_only "$WORK/window.png"
still_running || fail "the program ended"
