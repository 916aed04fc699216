#!/usr/bin/env bash
# A report at start-up, as a player meets it (a folder named "Morvale.top" gives error 70 before the
# window exists): once the window is made the box is its transient and keeps the keyboard while the
# window maps, with and without a window manager, so that the player's Enter answers it; the window
# behind it shows the page at 640 x 480. A key that is down as the box gets the focus answers
# nothing, however long it stays down (held from before the start, or pressed in another window);
# pressed anew, it answers.
source "$(dirname "$0")/lib.sh"

# window manager | how the Enter that answers comes
cases=(
  "none|typed"
  "wm|typed"
  "none|held-from-before"
  "none|held-elsewhere"
)

for case in "${cases[@]}"; do
  IFS='|' read -r wm enter <<<"$case"
  start_x "$([ "$wm" = wm ] && echo wm || true)"
  mkdir -p "$WORK/game/Morvale.top"
  [ "$enter" = held-from-before ] && xdotool keydown Return
  start_game
  box=$(box_window 'Unhandled Error #70') || fail "$case: no error report"
  [ -n "$(xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null || true)" ] &&
    echo "$case: the window was there before the box"
  wait_window
  wait_size 640x480 5  # mapped, and resized by its first frame
  transient=$(xprop -id "$box" WM_TRANSIENT_FOR) || fail "$case: xprop failed"
  [ "${transient##* }" = "$(printf '0x%x' "$GAME_WINDOW")" ] ||
    fail "$case: the box is not the window's transient: $transient"
  screenshot "$WORK/behind.png"
  # The top rows: a window manager stands the box over the middle of the window.
  colours=$(convert "$WORK/behind.png" -crop 640x150+0+0 +repage -alpha off -unique-colors -depth 8 txt:- |
    awk 'NR > 1 {print $3}')
  [ "$colours" = "#000000" ] || fail "$case: the page behind the report is not the black page: $colours"
  wait_focus "$box"

  if [ "$enter" = held-elsewhere ]; then
    open_other_window
    focus_window "$OTHER_WINDOW"
    xdotool keydown Return
    focus_window "$box"
  fi
  if [ "$enter" != typed ]; then
    # The server repeats the held key meanwhile; neither the press nor its repeats answer.
    sleep 1.5
    box_window 'Unhandled Error #70' >/dev/null || fail "$case: the held Enter answered the box"
    still_running || fail "$case: the program ended"
    xdotool keyup Return
  fi
  xdotool key Return  # Yes: on to the next step's report
  box=$(box_window 'Unhandled Error #52') || fail "$case: Enter did not answer the box"
  wait_focus "$box"
  xdotool key n
  expect_exit 0 3 "$case: No"
  stop_x
  rm -rf "$WORK/game"
done
