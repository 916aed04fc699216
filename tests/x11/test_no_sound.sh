#!/usr/bin/env bash
# Without a sound output the program ends at once with status 111: no window, no high-score file.
# Without an X display it ends with status 1, cleanly.
source "$(dirname "$0")/lib.sh"

start_x
write_sound_config no-such-output
start_game
expect_exit 111 5
[ ! -e "$WORK/game/Morvale.top" ] || fail "the game ran: a high-score file was made"
[ -z "$(xdotool search --name . 2>/dev/null || true)" ] || fail "a window appeared"

write_sound_config
DISPLAY=:199 start_game
expect_exit 1 5 "without a display"
