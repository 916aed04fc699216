#!/usr/bin/env bash
# A report that cannot be shown (the X server refuses the box's connection) counts as Yes, as it
# would be answered, and is never silent: its title and its three lines stand on stderr as one line.
# A folder named "Morvale.top" gives error 70 at start-up, shown; after Yes every read of the table
# fails with 52 while the server refuses the program's new connections, and the game goes on.
source "$(dirname "$0")/lib.sh"

start_x auth
cp "$XAUTHORITY" "$WORK/game.auth"  # the program's cookie, taken away below
mkdir -p "$WORK/game/Morvale.top"
XAUTHORITY=$WORK/game.auth start_game
box=$(box_window 'Unhandled Error #70') || fail "no error report"
wait_window
wait_focus "$box"
: >"$WORK/game.auth"
xdotool key Return
# The game's start goes on past the reports to its display mode: full screen, as on a first start.
wait_size "${SCREEN_W}x${SCREEN_H}" 5
lines=$(grep -c '^dovrin: ' "$WORK/game.log" || true)
[ "$lines" = 31 ] || fail "$lines lines of the program's own for the 31 reports that were not shown"
[ "$(grep -m1 '^dovrin: ' "$WORK/game.log")" = \
  'dovrin: Unhandled Error #52, Line: 16 (in main module), Bad file name or number, Continue?' ] ||
  fail "the first report that was not shown: $(grep -m1 '^dovrin: ' "$WORK/game.log")"
"$SEND_CLOSE" "$GAME_WINDOW"
expect_exit 0 3 "closing the window"
