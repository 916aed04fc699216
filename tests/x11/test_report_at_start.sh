#!/usr/bin/env bash
# A report at start-up, as a player meets it (a folder named "Morvale.top" gives error 70):
# the window behind the box already shows the page at 640 x 480, and Enter held down as the box
# appears answers nothing, however long it stays down; pressed anew, it answers.
source "$(dirname "$0")/lib.sh"

start_x
mkdir -p "$WORK/game/Morvale.top"
xdotool keydown Return  # held from before the start
start_game
box=$(box_window 'Unhandled Error #70') || fail "no error report"
wait_window
wait_size 640x480 5
screenshot "$WORK/behind.png"
colours=$(convert "$WORK/behind.png" -alpha off -unique-colors -depth 8 txt:- | awk 'NR > 1 {print $3}')
[ "$colours" = "#000000" ] || fail "the page behind the report is not the black page: $colours"

# The server repeats the held key meanwhile; neither the press nor its repeats answer.
sleep 1.5
box_window 'Unhandled Error #70' >/dev/null || fail "the held Enter answered the box"
still_running || fail "the program ended"
xdotool keyup Return
sleep 0.2
xdotool key Return  # Yes: on to the next step's report
box_window 'Unhandled Error #52' >/dev/null || fail "a fresh Enter did not answer the box"
xdotool key n
expect_exit 0 3 "No"
