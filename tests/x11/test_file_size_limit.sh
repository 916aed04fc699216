#!/usr/bin/env bash
# The real program under a file-size limit smaller than the high-score table (prlimit --fsize=64), in
# a fresh folder: the start-up's table cannot be written, and the program reports it (error 75) as it
# reports a full disk, instead of being killed by SIGXFSZ; it leaves no table and no temporary file.
# Started with stdin, stdout and stderr closed, no file of the game's gets one of those numbers: they
# are /dev/null while the rewrite's files are open, and a display lost then writes nothing into them.
# The next start, without the limit, makes the default table without a report.
source "$(dirname "$0")/lib.sh"

# Starts the program from a fresh folder under the limit; "closed" closes its fds 0, 1 and 2.
start_limited() {
  mkdir -p "$WORK/game"
  cp "$DOVRIN_BIN" "$WORK/game/dovrin"
  [ -f "$WORK/alsoft.conf" ] || write_sound_config null
  if [ "$1" = closed ]; then
    (cd / && ALSOFT_CONF="$WORK/alsoft.conf" exec prlimit --fsize=64 "$WORK/game/dovrin" <&- >&- 2>&-) &
  else
    (cd / && ALSOFT_CONF="$WORK/alsoft.conf" exec prlimit --fsize=64 "$WORK/game/dovrin" >"$WORK/game.log" 2>&1) &
  fi
  GAME_PID=$!
}

# Waits for the report of the failing write; a loaded machine may take a while to start the program.
wait_report() {
  local i
  for i in 1 2 3 4; do
    box_window 'Unhandled Error #75' >/dev/null && return 0
    still_running || { wait_exit 1; fail "$1: the program ended with status $EXIT_STATUS before its report"; }
  done
  fail "$1: no report of the failing write"
}

nothing_left() {
  ls -A "$WORK/game" | grep -v -x -e dovrin >/dev/null && fail "$1: left beside the program: $(ls -A "$WORK/game")"
  return 0
}

for fds in open closed; do
  start_x
  start_limited "$fds"
  wait_report "fds $fds"
  if [ "$fds" = closed ]; then
    for fd in 0 1 2; do
      [ "$(readlink "/proc/$GAME_PID/fd/$fd")" = /dev/null ] ||
        fail "fd $fd of the program is $(readlink "/proc/$GAME_PID/fd/$fd"), not /dev/null"
    done
    kill -KILL "$XVFB_PID"  # the display lost while the report waits
    expect_exit 1 3 "fds closed, the display lost"
  else
    box=$(box_window 'Unhandled Error #75')
    focus_window "$box"
    xdotool key n
    expect_exit 0 3 "fds open, No"
    grep -q . "$WORK/game.log" && fail "the program printed: $(cat "$WORK/game.log")"
  fi
  nothing_left "fds $fds"
  stop_x
done

# Room again: the default table, made without a report.
start_x
start_game
wait_window
wait_game_title || fail "the start with room: title '$(window_title)'"
for i in $(seq 100); do
  [ -f "$WORK/game/Morvale.top" ] && break
  sleep 0.05
done
# A report during the creation would have held it before the table was there.
xdotool search --onlyvisible --name '^Unhandled Error' >/dev/null 2>&1 && fail "the start with room made a report"
"$SEND_CLOSE" "$GAME_WINDOW"
expect_exit 0 3 "the start with room"
cmp -s "$WORK/game/Morvale.top" <(printf -- '-\r\n 0 \r\n%.0s' $(seq 15); printf ' 2 \r\n') ||
  fail "the start with room did not make the default table: $(od -c "$WORK/game/Morvale.top" | head -3)"
