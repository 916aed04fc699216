#!/usr/bin/env bash
# The window as a player first sees it: its title, size, fixed frame and exact palette colours.
source "$(dirname "$0")/lib.sh"

start_x
start_game
wait_window

# The first start goes full screen, which drops the fixed size; the frame is checked windowed below.
wait_game_title || fail "title '$(window_title)'"

# The first start makes the high-score file and comes up full screen with square pixels:
# 640 x 480 scaled 1.5 to 960 x 720, with 160 black columns at each side. The game makes the file
# before it asks for the display mode, so once the window is full screen the file is there.
wait_size "${SCREEN_W}x${SCREEN_H}" 5
[ -f "$WORK/game/Morvale.top" ] || fail "no high-score file beside the program"
sleep 0.5
screenshot "$WORK/square.png"
check_palette_only "$WORK/square.png"
for bar in "160x720+0+0" "160x720+1120+0"; do
  colours=$(convert "$WORK/square.png" -crop "$bar" +repage -unique-colors -depth 8 txt:- | awk 'NR > 1 {print $3}')
  [ "$colours" = "#000000" ] || fail "the bar $bar is not black"
done
[ "$(convert "$WORK/square.png" -crop 960x720+160+0 +repage -unique-colors -depth 8 txt:- | wc -l)" -gt 3 ] ||
  fail "the picture between the bars is empty"
focus_window
xdotool key Escape
expect_exit 0 2 "Esc"

# The next start reads the stored mode and comes up in a 640 x 480 window.
start_game
wait_window
wait_game_title || fail "title '$(window_title)'"
wait_size 640x480 3
sleep 0.5
screenshot "$WORK/window.png"
check_palette_only "$WORK/window.png"
[ "$(convert "$WORK/window.png" -unique-colors -depth 8 txt:- | wc -l)" -gt 3 ] || fail "the window shows no picture"
hints=$(xprop -id "$GAME_WINDOW" WM_NORMAL_HINTS)
echo "$hints" | grep -q 'minimum size: 640 by 480' && echo "$hints" | grep -q 'maximum size: 640 by 480' ||
  fail "the window is not fixed at 640 x 480: $hints"
# Functions move, minimise, close; decorations border, title, menu, minimise: no resize, no maximise.
xprop -id "$GAME_WINDOW" _MOTIF_WM_HINTS | grep -q '= 0x3, 0x2c, 0x3a,' || fail "no fixed frame: $(xprop -id "$GAME_WINDOW" _MOTIF_WM_HINTS)"
