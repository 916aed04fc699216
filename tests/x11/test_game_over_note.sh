#!/usr/bin/env bash
# A swap that removes nothing ends the game, and the note "o0 g" reaches the sound output: the WAV
# file written by the wave output holds the 97.99886 Hz triangle tone, 18,901 frames on both channels.
source "$(dirname "$0")/lib.sh"

WAVE_NOTE=${3:?usage: test.sh dovrin x11_send_close x11_wave_note}

start_x
start_game
wait_window
wait_game_title || fail "the game did not set its title: '$(window_title)'"
focus_window
# The first start is full screen; two F1 presses give the 640 x 480 window, one pixel per page pixel.
wait_size "${SCREEN_W}x${SCREEN_H}" 3
xdotool key F1 F1
wait_size 640x480 3
sleep 1.5  # the first board's set-up and its first presentation

screenshot "$WORK/board.png"
# The colour of each ball, read at its centre (40c+140, 40r+60), into board[c,r].
declare -A board
for r in $(seq 8); do
  for c in $(seq 8); do
    board[$c,$r]=$(pixel "$WORK/board.png" $((40 * c + 140)) $((40 * r + 60)))
  done
done
colour() { [ "$1" -ge 1 ] && [ "$1" -le 8 ] && [ "$2" -ge 1 ] && [ "$2" -le 8 ] && echo "${board[$1,$2]}" || echo none; }

# True when cell (c, r) lies on a line of three or more in the board as it stands.
on_line() {
  local c=$1 r=$2 k=${board[$1,$2]} n i
  n=1; for i in 1 2; do [ "$(colour $((c - i)) "$r")" = "$k" ] && n=$((n + 1)) || break; done
  for i in 1 2; do [ "$(colour $((c + i)) "$r")" = "$k" ] && n=$((n + 1)) || break; done
  [ $n -ge 3 ] && return 0
  n=1; for i in 1 2; do [ "$(colour "$c" $((r - i)))" = "$k" ] && n=$((n + 1)) || break; done
  for i in 1 2; do [ "$(colour "$c" $((r + i)))" = "$k" ] && n=$((n + 1)) || break; done
  [ $n -ge 3 ]
}

# The first pair of side neighbours whose exchange makes no line.
pick=
for r in $(seq 8); do
  for c in $(seq 7); do
    a=${board[$c,$r]} b=${board[$((c + 1)),$r]}
    board[$c,$r]=$b board[$((c + 1)),$r]=$a
    if ! on_line "$c" "$r" && ! on_line $((c + 1)) "$r"; then pick="$c $r"; fi
    board[$c,$r]=$a board[$((c + 1)),$r]=$b
    [ -n "$pick" ] && break 2
  done
done
[ -n "$pick" ] || fail "no swap without a line on this board"
read -r c r <<<"$pick"

click_cell() {
  xdotool mousemove --window "$GAME_WINDOW" $((40 * $1 + 140)) $((40 * $2 + 60))
  sleep 0.1
  xdotool click 1
  sleep 0.2
}
click_cell "$c" "$r"
click_cell $((c + 1)) "$r"
sleep 3  # the 0.5 s wait, the swap's animation, the game-over box and the note
screenshot "$WORK/game_over.png"
check_palette_only "$WORK/game_over.png"
xdotool key Escape
expect_exit 0 2 "Esc after the game over"

found=$("$WAVE_NOTE" "$WORK/out.wav")
expect() { echo "$found" | grep -q -x "$1" || fail "the note: expected '$1' in: $(echo "$found" | tr '\n' ';')"; }
expect "rate 44100"
echo "$found" | grep -q -x "note none" && fail "no note in the sound output"
expect "sounding_frames 18901"
expect "channels_equal 1"
expect "first_samples 144 290 435"  # 0, 145, 291, 436 as stored: trunc(32767 x sample / 32768)
expect "last_sample -31"        # -32 as stored
expect "extremes 16341 -16341"  # the kept part of the tone reaches 16,342 and -16,342
