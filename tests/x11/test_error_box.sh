#!/usr/bin/env bash
# An error report in the box, answered as a player would: a high-score file that cannot be read
# (a folder of that name) gives "Unhandled Error #70" at start-up; No ends the program with status 0,
# Yes goes on to the next report.
source "$(dirname "$0")/lib.sh"

# window manager | answers, each: key name, or "click-no" for the mouse on the No button
cases=(
  "none|n"
  "none|Escape"
  "none|Return click-no"
  "wm|y n"
)

for case in "${cases[@]}"; do
  IFS='|' read -r wm answers <<<"$case"
  start_x "$([ "$wm" = wm ] && echo wm || true)"
  mkdir -p "$WORK/game/Morvale.top"
  start_game
  box=$(box_window 'Unhandled Error #70') || fail "$case: no error report"
  sleep 0.3
  for answer in $answers; do
    last=$answer
    box=$(box_window 'Unhandled Error #[0-9]*') || fail "$case: no box for '$answer'"
    if [ "$answer" = click-no ]; then
      # The buttons stand side by side at the foot of the box, Yes left, No right.
      read -r w h < <(xwininfo -id "$box" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
      xdotool mousemove --window "$box" $((w / 2 + 46)) $((h - 29)) click 1
    else
      focus_window "$box"
      xdotool key "$answer"
    fi
    sleep 0.3
    if [ "$answer" = y ] || [ "$answer" = Return ]; then
      box_window 'Unhandled Error #52' >/dev/null || fail "$case: '$answer' did not go on to the next report"
    fi
  done
  expect_exit 0 3 "$case: the last answer, $last"
  stop_x
  rm -rf "$WORK/game"
done
