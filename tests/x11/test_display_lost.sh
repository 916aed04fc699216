#!/usr/bin/env bash
# The display going away under the program, at any moment a player can meet it: the program ends
# at once (within a few seconds on a loaded machine) with status 1 and one line that says why, the
# high-score file stays whole, and nothing is left beside the program.
source "$(dirname "$0")/lib.sh"

lost_line='dovrin: the connection to the X display was lost'

# case: when | how the display goes
cases=(
  "setup|KILL"       # at once, while the first board is being set up
  "play|TERM"
  "play|KILL"
  "play|xkill"       # the window's client killed, the server stays
  "report|KILL"      # a start-up report's box waits for its answer
)

for case in "${cases[@]}"; do
  IFS='|' read -r when how <<<"$case"
  start_x
  mkdir -p "$WORK/game"
  if [ "$when" = report ]; then
    mkdir "$WORK/game/Morvale.top"  # error 70 at start-up
  else
    printf -- '-\r\n 0 \r\n%.0s' $(seq 15) >"$WORK/game/Morvale.top"
    printf ' 0 \r\n' >>"$WORK/game/Morvale.top"  # the display mode: the start makes it 1, full screen with square pixels
  fi
  [ -f "$WORK/game/Morvale.top" ] && cp "$WORK/game/Morvale.top" "$WORK/table.before"
  start_game
  wait_window
  case $when in
    setup) ;;
    play) wait_game_title || fail "$case: title '$(window_title)'"; sleep 1 ;;
    report) box_window 'Unhandled Error #70' >/dev/null || fail "$case: no report" ;;
  esac
  if [ "$how" = xkill ]; then
    xkill -id "$GAME_WINDOW" >/dev/null
  else
    kill -"$how" "$XVFB_PID"
  fi
  expect_exit 1 5 "$case"  # a loaded machine takes a while to tear down a process of many threads
  [ "$(grep -c . "$WORK/game.log")" = 1 ] && grep -qx "$lost_line" "$WORK/game.log" ||
    fail "$case: the program said: $(cat "$WORK/game.log")"
  ls -A "$WORK/game" | grep -v -x -e dovrin -e Morvale.top >/dev/null &&
    fail "$case: left beside the program: $(ls -A "$WORK/game")"
  if [ "$when" = report ]; then
    [ -d "$WORK/game/Morvale.top" ] || fail "$case: the folder Morvale.top is gone"
  else
    cmp -s "$WORK/game/Morvale.top" "$WORK/table.before" || fail "$case: the high-score file changed"
  fi
  stop_x
  rm -rf "$WORK/game"
done

# stderr a pipe that takes nothing: full, its reader never reading, or its reader gone. The line is
# lost, never the end: status 1 as above.
for pipe in full gone; do
  start_x
  mkfifo "$WORK/stderr"
  sleep 600 <"$WORK/stderr" &  # the reader, which reads nothing
  reader=$!
  [ "$pipe" = full ] && head -c 65536 /dev/zero >"$WORK/stderr"  # a pipe's whole capacity
  GAME_STDERR=$WORK/stderr start_game
  wait_window
  wait_game_title || fail "stderr $pipe: title '$(window_title)'"
  if [ "$pipe" = gone ]; then
    kill "$reader"
    wait "$reader" 2>/dev/null || true
  fi
  kill -KILL "$XVFB_PID"
  expect_exit 1 5 "stderr $pipe"
  kill "$reader" 2>/dev/null || true
  wait "$reader" 2>/dev/null || true
  stop_x
  rm -rf "$WORK/game" "$WORK/stderr"
done
