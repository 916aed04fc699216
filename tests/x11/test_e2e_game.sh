#!/usr/bin/env bash
# A new player's first two runs of the real program, checked picture by picture against a headless
# replay of the same game: the same start time gives the same seed, so the same boards.
# Run 1 (no high-score file): the board comes up full screen, a first ball is selected, a swap forms
# a line and scores, a swap that forms none ends the game with the box and the note, a click in the
# box asks for the name, "Tes", F1, "ti" and Return give the table, F1 while the table is shown, a
# click starts a new game, Esc ends with 0; the file holds the entry exactly as the replay's does.
# Run 2 reads that file, comes up in a window, and its table after the next game over lists "Testi".
source "$(dirname "$0")/lib.sh"

WAVE_NOTE=${3:?usage: test.sh dovrin x11_send_close x11_wave_note}
REPLAY=$(dirname "$WAVE_NOTE")/e2e_replay
[ -x "$REPLAY" ] || fail "no replay program at $REPLAY (build the target e2e_replay)"
KEEP=$(dirname "$WAVE_NOTE")/e2e-screens  # a few screenshots kept for a look
mkdir -p "$KEEP"

# 11:59:59 local time: the reference falls on 12:00:00, 43,200 s, the seed the replay uses.
export TZ=UTC
FAKE_TIME="@2024-01-01 11:59:59"
MODE=
LAST_PICTURE=
CLICKED_NS=0
KEEP_SHOTS="1-selected 1-game_over 2-table"

# The screenshot as 640 x 480 page pixels: one window pixel at the centre of each page pixel's area.
as_page() {
  local shot=$1 out=$2 w h
  read -r w h <<<"$(identify -format '%w %h' "$shot")"
  case "$MODE" in
    windowed) cp "$shot" "$out" ;;
    stretched) convert "$shot" -sample '640x480!' "$out" ;;
    square)
      local s_w=$((w * 480 < h * 640 ? w : h * 640 / 480))
      local s_h=$((s_w * 480 / 640))
      convert "$shot" -crop "${s_w}x${s_h}+$(((w - s_w) / 2))+$(((h - s_h) / 2))" +repage -sample '640x480!' "$out" ;;
    *) fail "unknown display mode '$MODE'" ;;
  esac
}

# Number of pixels in which two pictures differ.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }

# Waits up to $2 seconds until the window shows the replay's picture $1.
wait_picture() {
  local name=$1 limit=${2:-15} n=
  local end=$((SECONDS + limit))
  while :; do
    screenshot "$WORK/shot.png"
    as_page "$WORK/shot.png" "$WORK/page.png"
    n=$(differing "$WORK/page.png" "$EXPECTED/$name.png")
    [ "$n" = 0 ] && break
    if [ $SECONDS -ge $end ]; then
      cp "$WORK/shot.png" "$KEEP/$RUN-$name-window.png"
      cp "$EXPECTED/$name.png" "$KEEP/$RUN-$name-replay.png"
      fail "run $RUN, $MODE: the window does not show '$name' after $limit s ($n pixels differ; see $KEEP)"
    fi
    sleep 0.1
  done
  check_palette_only "$WORK/shot.png"
  [ "$name" = game_over ] &&
    echo "run $RUN: the game-over box seen $((($(date +%s%N) - CLICKED_NS) / 1000000)) ms after the second click (screenshots: coarse)"
  case " $KEEP_SHOTS " in *" $RUN-$name "*) cp "$WORK/shot.png" "$KEEP/run$RUN-$name.png" ;; esac
  LAST_PICTURE=$name
}

# Plays the replay's plan in the real window: the same clicks and keys, each picture awaited.
play_plan() {
  local verb a b c
  while read -r verb a b c; do
    case "$verb" in
      size)
        wait_size "$a" 5
        MODE=$b
        # The same picture, now shown the new way.
        [ -n "$LAST_PICTURE" ] && wait_picture "$LAST_PICTURE" 5 ;;
      wait) wait_picture "$a" ;;
      click)
        xdotool mousemove --window "$GAME_WINDOW" "$a" "$b"
        xdotool click 1
        CLICKED_NS=$(date +%s%N) ;;
      type) xdotool type --delay 40 "$a" ;;
      key)
        case "$a" in
          return) xdotool key Return ;;
          escape) xdotool key Escape ;;
          f1) xdotool key F1 ;;
        esac ;;
      exit) expect_exit "$a" 5 "run $RUN" ;;
      plan) echo "run $RUN: a swap with $a: cells $b $c" ;;
      report) fail "the replay saw an error box: $a $b $c" ;;
    esac
  done <"$EXPECTED/plan.txt"
}

# Finds which start the real program made: its first board against the replay's for a first time
# read on time (the seed 43,200) or one or two 1/18.2 s later, as a slow start may make it. Sets LATE.
find_start() {
  local late n end=$((SECONDS + 15)) top=()
  [ -n "${1:-}" ] && top=(--top "$1")
  for late in 0 55 110; do
    "$REPLAY" "${top[@]}" --late $late "$WORK/start$late" shot board key escape >"$WORK/start$late.plan" ||
      fail "the replay failed"
  done
  read -r _ size MODE <<<"$(grep -m1 '^size' "$WORK/start0.plan")"
  wait_size "$size" 5
  while :; do
    screenshot "$WORK/shot.png"
    as_page "$WORK/shot.png" "$WORK/page.png"
    for late in 0 55 110; do
      n=$(differing "$WORK/page.png" "$WORK/start$late/board.png")
      [ "$n" = 0 ] && { LATE=$late; [ $late = 0 ] || echo "run $RUN: the first time read came ${late} ms late"; return 0; }
    done
    [ $SECONDS -ge $end ] && break
    sleep 0.1
  done
  cp "$WORK/shot.png" "$KEEP/run$RUN-board-window.png"
  cp "$WORK/start0/board.png" "$KEEP/run$RUN-board-replay.png"
  fail "run $RUN: the first board is none of the replay's ($n pixels differ from the latest; see $KEEP)"
}

expect_note() {
  local found
  found=$("$WAVE_NOTE" "$WORK/out.wav")
  echo "$found" | grep -q -x "sounding_frames 18901" ||
    fail "run $RUN: the game-over note is not in the sound output: $(echo "$found" | tr '\n' ';')"
}

start_x wm

# ---- Run 1: a fresh folder, no high-score file ----
RUN=1
EXPECTED=$WORK/replay1
start_game
wait_window
wait_game_title || fail "the title never became the game's"
focus_window
find_start
"$REPLAY" --late "$LATE" "$EXPECTED" \
  shot board select line shot selected second shot scored \
  select noline second shot game_over click 320 240 shot name_box \
  type Tes shot typed key f1 type ti shot named key return shot table \
  key f1 key f1 key f1 key f1 click 20 20 shot new_board key escape >"$EXPECTED.plan" ||
  fail "the replay failed"
mv "$EXPECTED.plan" "$EXPECTED/plan.txt"
play_plan
cmp "$WORK/game/Morvale.top" "$EXPECTED/Morvale.top" ||
  fail "Morvale.top differs from the replay's: $(od -c "$WORK/game/Morvale.top" | head -5)"
head -c 7 "$WORK/game/Morvale.top" | cmp -s - <(printf 'Testi\r\n') || fail "the stored name is not exactly Testi"
[ "$(sed -n 2p "$WORK/game/Morvale.top" | tr -d '\r')" != " 0 " ] || fail "the scoring swap left the score at 0"
[ "$(tr -cd '\n' <"$WORK/game/Morvale.top" | wc -c)" = 31 ] || fail "Morvale.top is not 31 lines"
[ "$(tr -cd '\r' <"$WORK/game/Morvale.top" | wc -c)" = 31 ] || fail "Morvale.top lines do not end in CR LF"
tail -c 5 "$WORK/game/Morvale.top" | cmp -s - <(printf ' 2 \r\n') || fail "the display mode at the name's Return was not stored"
expect_note

# ---- Run 2: the same folder, the file read back ----
RUN=2
EXPECTED=$WORK/replay2
LAST_PICTURE=
cp "$WORK/game/Morvale.top" "$WORK/top1"
rm -f "$WORK/out.wav"
start_game
wait_window
wait_game_title || fail "the title never became the game's"
focus_window
find_start "$WORK/top1"
"$REPLAY" --top "$WORK/top1" --late "$LATE" "$EXPECTED" \
  shot board select noline second shot game_over click 320 240 shot name_box key return shot table \
  key escape >"$EXPECTED.plan" || fail "the second replay failed"
mv "$EXPECTED.plan" "$EXPECTED/plan.txt"
play_plan
cmp "$WORK/game/Morvale.top" "$EXPECTED/Morvale.top" || fail "Morvale.top after run 2 differs from the replay's"
expect_note
