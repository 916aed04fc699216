#!/usr/bin/env bash
# A damaged table whose first name holds 2,000 bells (byte 7: a quarter second each, more than eight
# minutes in all), shown after a game over: closing the window while the bells sound ends the
# program within a second or two with status 0, and the table file is left as it was.
source "$(dirname "$0")/lib.sh"

# Waits up to $1 seconds until the program has used at most three clock ticks (a tenth of a core)
# over a third of a second: its game's thread, which polls without pause otherwise, waits.
wait_idle() {
  local end=$((SECONDS + $1)) before after
  while :; do
    before=$(awk '{print $14 + $15}' "/proc/$GAME_PID/stat")
    sleep 0.3
    after=$(awk '{print $14 + $15}' "/proc/$GAME_PID/stat")
    [ $((after - before)) -le 3 ] && return 0
    [ $SECONDS -ge $end ] && fail "the program kept busy: $((after - before)) ticks in 0.3 s"
  done
}

start_x
mkdir -p "$WORK/game"
{
  printf '%s\r\n 1000 \r\n' "$(head -c 2000 /dev/zero | tr '\0' '\a')"
  printf -- 'Toinen\r\n 1000 \r\n%.0s' $(seq 14)
  printf ' 2 \r\n'  # the next mode of the cycle: windowed
} >"$WORK/game/Morvale.top"
cp "$WORK/game/Morvale.top" "$WORK/table.before"
start_game
wait_window
wait_size 640x480 5
lose_game 10
# Inside the box: a score of 0 reaches no rank, so the table is drawn at once, bells and all.
xdotool mousemove --window "$GAME_WINDOW" 320 240 click 1
wait_idle 10
"$SEND_CLOSE" "$GAME_WINDOW"
expect_exit 0 2 "closing the window during the bells"
cmp -s "$WORK/game/Morvale.top" "$WORK/table.before" || fail "the table file changed"
