#!/usr/bin/env bash
# A start without what the game needs, as a new user meets it. Without a sound output the program
# ends at once with status 111 and says why, before the game or the window: no connection to the
# display, no high-score file. Without an X display, or on one without OpenGL, it ends with status
# 1, cleanly, and says why in one line.
source "$(dirname "$0")/lib.sh"

start_x audit
write_sound_config no-such-output
start_game
expect_exit 111 5
grep -qx 'dovrin: no sound output could be opened (the game needs one)' "$WORK/game.log" ||
  fail "no line of the program's own: $(cat "$WORK/game.log")"
[ ! -e "$WORK/game/Morvale.top" ] || fail "the game ran: a high-score file was made"
# The server logs every connection as it is made: none came, from the program or anyone.
found=0
grep 'connected from' "$WORK/xvfb.log" || found=$?
[ "$found" = 0 ] && fail "the program connected to the display"
[ "$found" = 1 ] || fail "the server's log cannot be read"

write_sound_config
DISPLAY=:199 start_game
expect_exit 1 5 "without a display"
[ "$(cat "$WORK/game.log")" = 'dovrin: cannot open the X display' ] || fail "without a display: $(cat "$WORK/game.log")"

stop_x
start_x noglx
start_game
expect_exit 1 5 "on a display without OpenGL"
[ "$(grep -c . "$WORK/game.log")" = 1 ] && grep -q '^dovrin: .*GLX' "$WORK/game.log" ||
  fail "on a display without OpenGL: $(cat "$WORK/game.log")"
