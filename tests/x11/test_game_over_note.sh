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
lose_game 10
# The note, 0.43 s, queued as the box is shown, plays out before Esc ends the program.
note_played() {
  "$WAVE_NOTE" "$WORK/out.wav" >"$WORK/note.txt" || true  # the file is still being written
  grep -q -x "sounding_frames 18901" "$WORK/note.txt"
}
end=$((SECONDS + 10))
until note_played; do
  [ $SECONDS -ge $end ] && fail "the note did not play out within 10 s: $(tr "\n" ";" <"$WORK/note.txt")"
  sleep 0.1
done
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
