# lib.sh -- shared pieces of the real-window tests: a private X server, the program in a fresh
# folder with its sound going to a WAV file, and waiting for windows and exit statuses.
# Sourced by the test_*.sh scripts; every helper fails the test with a message.

set -euo pipefail

DOVRIN_BIN=${1:?usage: test.sh PATH-TO-dovrin PATH-TO-x11_send_close}
SEND_CLOSE=${2:?usage: test.sh PATH-TO-dovrin PATH-TO-x11_send_close}
SCREEN_W=1280
SCREEN_H=720  # 16:9, so square pixels leave bars at the sides

WORK=$(mktemp -d /tmp/dovrin-x11.XXXXXX)
XVFB_PID= WM_PID= GAME_PID= OTHER_PID=
GAME_WINDOW= OTHER_WINDOW=

# The signal's name when status $1 is a signal's: bash gives 128 and the signal's number (129 to
# 192), which none of the program's own statuses (0, 1, 111, 222) can be mistaken for. faketime
# turns a signal into status 1 and names it in the program's output.
crash_signal() {
  if [ "$1" -gt 128 ]; then
    kill -l "$1" 2>/dev/null
  elif [ "$1" = 1 ] && [ -n "${FAKE_TIME:-}" ] && [ -f "$WORK/game.log" ]; then
    grep -m1 '^Caught ' "$WORK/game.log"
  else
    return 1
  fi
}

cleanup() {
  local status=$? pid ended=0 signal
  # A program that ended on its own while the test looked elsewhere: a crash fails the test too.
  if [ -n "$GAME_PID" ] && ! kill -0 "$GAME_PID" 2>/dev/null; then
    wait "$GAME_PID" 2>/dev/null || ended=$?
    GAME_PID=
    if signal=$(crash_signal "$ended"); then
      echo "FAIL: the program crashed: $signal (status $ended)" >&2
      [ -s "$WORK/game.log" ] && tail -n 40 "$WORK/game.log" >&2
      status=1
    fi
  fi
  for pid in $GAME_PID $OTHER_PID $WM_PID $XVFB_PID; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $GAME_PID $OTHER_PID $WM_PID $XVFB_PID; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$WORK"
  exit "$status"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$WORK/game.log" ]; then
    echo "--- the program's output:" >&2
    tail -n 40 "$WORK/game.log" >&2
  fi
  exit 1
}

skip() {
  echo "SKIP: $*"
  exit 77
}

# Starts Xvfb on a free display. Arguments: "wm" starts openbox too; "bare" leaves the server's
# resets on, so that it resets whenever its last client leaves, as a bare server does (without it
# the test's own short-lived X clients, xdotool and xprop, cannot make it reset); "noglx" gives a
# server without OpenGL; "auth" a server that admits only clients with the cookie in the file that
# XAUTHORITY names (for any display number); "audit" a server that logs each client's connection,
# with its pid, to $WORK/xvfb.log.
start_x() {
  local wm= reset=-noreset glx= auth=() audit= arg displayfd
  for arg in "$@"; do
    case $arg in
      wm) wm=1 ;;
      audit) audit="-audit 4" ;;
      bare) reset= ;;
      noglx) glx="-extension GLX" ;;
      auth)
        export XAUTHORITY=$WORK/server.auth
        # One entry for every address and display: family 0xffff, empty address and number.
        { printf '\xff\xff\0\0\0\0\0\x12MIT-MAGIC-COOKIE-1\0\x10'; head -c 16 /dev/urandom; } >"$XAUTHORITY"
        auth=(-auth "$XAUTHORITY") ;;
      "") ;;
      *) fail "start_x: unknown argument '$arg'" ;;
    esac
  done
  displayfd=$(mktemp "$WORK/displayfd.XXXXXX")  # a file of its own: never an earlier server's number
  Xvfb -displayfd 3 $reset $glx $audit "${auth[@]}" -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp 3>"$displayfd" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  local i
  for i in $(seq 200); do
    # Xvfb writes the number and a line end once it listens.
    [ "$(tail -c1 "$displayfd" | od -An -c | tr -d ' ')" = '\n' ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb ended at once: $(cat "$WORK/xvfb.log")"
    sleep 0.05
  done
  local number
  number=$(head -n1 "$displayfd")
  [[ $number =~ ^[0-9]+$ ]] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$number"
  if [ -n "$wm" ]; then
    HOME=$WORK openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    for i in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      sleep 0.05
    done
    fail "openbox did not start"
  fi
}

# Ends the X server (and the window manager and the other window) of start_x.
stop_x() {
  [ -n "$OTHER_PID" ] && { kill "$OTHER_PID" 2>/dev/null || true; wait "$OTHER_PID" 2>/dev/null || true; OTHER_PID=; }
  [ -n "$WM_PID" ] && { kill "$WM_PID" 2>/dev/null || true; wait "$WM_PID" 2>/dev/null || true; WM_PID=; }
  [ -n "$XVFB_PID" ] && { kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; XVFB_PID=; }
  return 0
}

# Writes the sound configuration: "wave" (to $WORK/out.wav) or a drivers line of its own.
write_sound_config() {
  local drivers=${1:-wave}
  printf '[general]\ndrivers=%s\noutput-limiter=false\n[wave]\nfile=%s\n' "$drivers" "$WORK/out.wav" \
    >"$WORK/alsoft.conf"
}

# Starts the program from a fresh folder, as a player would, with faketime when FAKE_TIME is set.
start_game() {
  mkdir -p "$WORK/game"
  cp "$DOVRIN_BIN" "$WORK/game/dovrin"
  [ -f "$WORK/alsoft.conf" ] || write_sound_config wave
  local run=()
  # The library's thread-safe form: the program's threads all read the clock.
  [ -n "${FAKE_TIME:-}" ] && run=(faketime -m -f "$FAKE_TIME")
  (
    cd /
    exec >"$WORK/game.log" 2>&1
    # A stderr of the test's own (a FIFO, say) when GAME_STDERR names one.
    if [ -n "${GAME_STDERR:-}" ]; then exec 2>"$GAME_STDERR"; fi
    ALSOFT_CONF="$WORK/alsoft.conf" exec "${run[@]}" "$WORK/game/dovrin"
  ) &
  GAME_PID=$!
}

# Sets EXIT_STATUS once the program ends within $1 seconds; fails when it is still running, and
# when it crashed (a signal, see crash_signal) whatever the test expects. $2 names the case.
# (Not to be called in a subshell: only this shell can wait for the program.)
EXIT_STATUS=
wait_exit() {
  local limit=$1 what=${2:-the program} i signal
  for i in $(seq $((limit * 20))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      EXIT_STATUS=0
      wait "$GAME_PID" || EXIT_STATUS=$?
      GAME_PID=
      if signal=$(crash_signal "$EXIT_STATUS"); then fail "$what: the program crashed: $signal (status $EXIT_STATUS)"; fi
      return 0
    fi
    sleep 0.05
  done
  fail "$what: the program still runs after ${limit} s"
}

# Fails unless the program ends within $2 seconds with status $1.
expect_exit() {
  wait_exit "$2" "${3:-}"
  [ "$EXIT_STATUS" = "$1" ] || fail "${3:-the program} ended with status $EXIT_STATUS, expected $1"
}

still_running() { kill -0 "$GAME_PID" 2>/dev/null; }

# Waits, without a connection of the test's own, until the program holds a socket: its first
# connection to the server (until then the program is the only one that can reach the server).
# It looks every few milliseconds, with the shell's own tests, so that a test can act at once.
wait_connected() {
  local i fd
  for i in $(seq 2000); do
    for fd in /proc/"$GAME_PID"/fd/*; do
      [ -S "$fd" ] && return 0
    done
    if ! still_running; then wait_exit 1; fail "the program ended with status $EXIT_STATUS before it connected"; fi
    sleep 0.005
  done
  fail "the program made no connection"
}

# Finds the program's top-level window (its pid's window with a GL drawable: the one freeglut made).
wait_window() {
  local i id
  for i in $(seq 200); do
    id=$(xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null | head -n1 || true)
    [ -z "$id" ] && id=$(xdotool search --onlyvisible --name '^(Untitled|Dovrin \(Morvale\))$' 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then
      GAME_WINDOW=$id
      return 0
    fi
    if ! still_running; then wait_exit 1; fail "the program ended with status $EXIT_STATUS before its window appeared"; fi
    sleep 0.05
  done
  fail "no window appeared"
}

# Prints the id of the visible window titled exactly $1 (a regular expression) once one shows,
# within 5 s; fails (status 1) when none does.
box_window() {
  local i id
  for i in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# Waits up to 5 s until window $1 has the keyboard focus, without giving it: the program must.
wait_focus() {
  local i focus=
  for i in $(seq 100); do
    focus=$(xdotool getwindowfocus -f) || fail "xdotool getwindowfocus failed"
    [ "$focus" = "$1" ] && return 0
    sleep 0.05
  done
  fail "window $1 does not get the focus (window $focus has it)"
}

# Shows another client's window at the top left and sets OTHER_WINDOW to its id.
open_other_window() {
  local i
  xmessage -geometry +0+0 "another window" &
  OTHER_PID=$!
  for i in $(seq 100); do
    OTHER_WINDOW=$(xdotool search --onlyvisible --pid "$OTHER_PID" 2>/dev/null | head -n1 || true)
    [ -z "$OTHER_WINDOW" ] && OTHER_WINDOW=$(xdotool search --onlyvisible --class Xmessage 2>/dev/null | head -n1 || true)
    [ -n "$OTHER_WINDOW" ] && return 0
    sleep 0.05
  done
  fail "the other window did not appear"
}

window_title() { xprop -id "$GAME_WINDOW" WM_NAME | sed -n 's/^WM_NAME([^)]*) = "\(.*\)"$/\1/p'; }

# "WIDTHxHEIGHT" of the window's inside.
window_size() {
  xwininfo -id "$GAME_WINDOW" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# Waits up to $2 seconds for the window's size to become $1.
wait_size() {
  local want=$1 limit=$2 i
  for i in $(seq $((limit * 20))); do
    [ "$(window_size)" = "$want" ] && return 0
    sleep 0.05
  done
  fail "window size $(window_size), expected $want"
}

# True when the game itself runs: its start-up sets the title within a few seconds.
wait_game_title() {
  local i
  for i in $(seq 100); do
    [ "$(window_title)" = "Dovrin (Morvale)" ] && return 0
    sleep 0.05
  done
  return 1
}

# Gives window $1 (the game's when none is given) the keyboard focus and waits until it has it, so
# that the keys sent next reach it also on a loaded machine.
focus_window() {
  local id=${1:-$GAME_WINDOW} end=$((SECONDS + 15)) focus=
  while :; do
    if [ -n "$WM_PID" ]; then
      timeout 2 xdotool windowactivate --sync "$id" 2>/dev/null || timeout 2 xdotool windowfocus --sync "$id" 2>/dev/null || true
    else
      timeout 2 xdotool windowfocus --sync "$id" 2>/dev/null || true
    fi
    focus=$(xdotool getwindowfocus -f 2>/dev/null || true)
    [ "$focus" = "$id" ] && return 0
    [ $SECONDS -ge $end ] && fail "window $id did not get the focus within 15 s (window $focus has it)"
    sleep 0.1
  done
}

# Screenshot of the window's inside, as PNG. A program that has ended fails the test at once,
# with its status, instead of leaving a caller to wait for a picture that cannot come.
screenshot() {
  if ! still_running; then
    wait_exit 1
    fail "the program ended with status $EXIT_STATUS"
  fi
  import -window "$GAME_WINDOW" "$1"
}

# Fails unless every pixel of the PNG is one of the 16 palette colours.
check_palette_only() {
  local png=$1 colours bad
  colours=$(convert "$png" -alpha off -unique-colors -depth 8 txt:-) || fail "cannot read the colours of $png"
  [ -n "$colours" ] || fail "no colours in $png"
  # grep's "nothing left" is the good case; only its errors (status 2) fail here.
  bad=$(awk 'NR > 1 {print toupper($3)}' <<<"$colours" |
    grep -v -x -E '#(000000|0000AA|00AA00|00AAAA|AA0000|AA00AA|AA5500|AAAAAA|555555|5555FF|55FF55|55FFFF|FF5555|FF55FF|FFFF55|FFFFFF)') ||
    [ $? = 1 ] || fail "cannot check the colours of $png"
  [ -z "$bad" ] || fail "$png holds colours outside the palette: $(echo $bad | head -c 200)"
}

# "#RRGGBB" of one pixel of a PNG.
pixel() { convert "$1" -depth 8 -format "%[hex:p{$2,$3}]" info:- | sed 's/^/#/' | cut -c1-7; }

# ---- The board, as the 640 x 480 window shows it ----

BALL_COLOURS=" #0000AA #00AA00 #AA0000 #5555FF #55FFFF #FF55FF #FFFF55 "

# Reads the board from a screenshot into board[c,r]: the colour at the centre (40c+140, 40r+60) of
# each cell, its ball's colour.
declare -A board
read_board() {
  local format= c r i=0 colours
  for r in $(seq 8); do
    for c in $(seq 8); do format+="%[hex:p{$((40 * c + 140)),$((40 * r + 60))}] "; done
  done
  read -r -a colours <<<"$(convert "$1" -depth 8 -format "$format" info:-)"
  [ "${#colours[@]}" = 64 ] || fail "cannot read the board from $1"
  for r in $(seq 8); do
    for c in $(seq 8); do
      board[$c,$r]="#${colours[i]:0:6}"
      i=$((i + 1))
    done
  done
}

cell_colour() {
  if [ "$1" -ge 1 ] && [ "$1" -le 8 ] && [ "$2" -ge 1 ] && [ "$2" -le 8 ]; then echo "${board[$1,$2]}"; else echo none; fi
}

# True when cell (c, r) lies on a line of three or more in board as it stands.
on_line() {
  local c=$1 r=$2 k=${board[$1,$2]} n i
  n=1; for i in 1 2; do [ "$(cell_colour $((c - i)) "$r")" = "$k" ] && n=$((n + 1)) || break; done
  for i in 1 2; do [ "$(cell_colour $((c + i)) "$r")" = "$k" ] && n=$((n + 1)) || break; done
  [ $n -ge 3 ] && return 0
  n=1; for i in 1 2; do [ "$(cell_colour "$c" $((r - i)))" = "$k" ] && n=$((n + 1)) || break; done
  for i in 1 2; do [ "$(cell_colour "$c" $((r + i)))" = "$k" ] && n=$((n + 1)) || break; done
  [ $n -ge 3 ]
}

# Waits up to $1 seconds until the window shows a settled board (a ball in every cell, no line:
# the set-up is done) and leaves it in board.
wait_board() {
  local end=$((SECONDS + $1)) c r settled
  while :; do
    screenshot "$WORK/board.png"
    read_board "$WORK/board.png"
    settled=1
    for r in $(seq 8); do
      for c in $(seq 8); do
        case $BALL_COLOURS in *" ${board[$c,$r]} "*) ;; *) settled= ;; esac
      done
    done
    if [ -n "$settled" ]; then
      for r in $(seq 8); do
        for c in $(seq 8); do on_line "$c" "$r" && settled=; done
      done
    fi
    [ -n "$settled" ] && return 0
    [ $SECONDS -ge $end ] && fail "no settled board after $1 s"
    sleep 0.1
  done
}

# Sets SWAP to "c r": the first pair of side neighbours (c, r) and (c+1, r) whose exchange makes no line.
no_line_swap() {
  local c r a b
  SWAP=
  for r in $(seq 8); do
    for c in $(seq 7); do
      a=${board[$c,$r]} b=${board[$((c + 1)),$r]}
      board[$c,$r]=$b board[$((c + 1)),$r]=$a
      if ! on_line "$c" "$r" && ! on_line $((c + 1)) "$r"; then SWAP="$c $r"; fi
      board[$c,$r]=$a board[$((c + 1)),$r]=$b
      [ -n "$SWAP" ] && return 0
    done
  done
  fail "no swap without a line on this board"
}

click_cell() {
  xdotool mousemove --window "$GAME_WINDOW" $((40 * $1 + 140)) $((40 * $2 + 60))
  sleep 0.1
  xdotool click 1
  sleep 0.2
}

# Waits for a settled board and makes the first swap that removes nothing: the game is over once
# the window shows the box (waited for up to $1 seconds).
lose_game() {
  local c r
  wait_board "$1"
  no_line_swap
  read -r c r <<<"$SWAP"
  click_cell "$c" "$r"
  click_cell $((c + 1)) "$r"
  wait_game_over_box "$1"
}

# Waits up to $1 seconds until the window shows the game-over box: its black and white edges.
wait_game_over_box() {
  local end=$((SECONDS + $1)) edge inside
  while :; do
    screenshot "$WORK/over.png"
    read -r edge inside <<<"$(convert "$WORK/over.png" -depth 8 -format '%[hex:p{270,240}] %[hex:p{271,240}]' info:-)"
    [ "${edge:0:6} ${inside:0:6}" = "000000 FFFFFF" ] && return 0
    [ $SECONDS -ge $end ] && fail "no game-over box after $1 s"
    sleep 0.1
  done
}
