#!/usr/bin/env bash
# Deck B's "sync" and "match" in the running program: two kick tracks at 120
# and 126 BPM, loaded from their rows' menus ("Load in Player A" and "Load in
# Player B", which analyse them), play in decks A and B; a click on deck B's
# "sync" button locks deck B's kicks to deck A's. The program's JACK output is
# recorded from the click on: from 1 s on deck B's kicks come every 500 ms
# (within 0.2 %) and within 10 ms of deck A's, and deck B's tempo display
# shows what deck A's shows for its 120 BPM track (120.00). On a fresh pair,
# "match" gives the same period and moves no kick: every gap between two of
# deck B's kicks lies between the old and the new period.
#
# Each track sounds on one side of the stereo mix only (deck A's on the
# left, deck B's on the right), so the recording times each deck's kicks on
# its own channel.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
here="$(cd "$(dirname "$0")" && pwd)"

# write_kicks file bpm seconds side: a 16-bit stereo 44.1 kHz WAV file of
# kicks (a 20 ms burst at 60 Hz) on every beat, on the left (L) or right (R)
# channel only.
write_kicks() {
  python3 - "$@" <<'PY'
import math, struct, sys, wave
path, bpm, seconds, side, rate = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4], 44100
beat, length = rate * 60.0 / bpm, 0.02 * rate
frames = bytearray()
for i in range(int(seconds * rate)):
    phase = math.fmod(i, beat)
    v = int(32000 * 0.8 * math.sin(2 * math.pi * 60 * phase / rate) * (1 - phase / length)) if phase < length else 0
    frames += struct.pack("<hh", v if side == "L" else 0, v if side == "R" else 0)
with wave.open(path, "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(frames))
PY
}

# timing file from to channel: sets period, spread and onsets (kick_timing.py).
timing() {
  local t
  t=$(python3 "$here/kick_timing.py" "$@")
  read -r _ period _ spread _ onsets <<<"$t"
  echo "$1 [$2 s, $3 s] channel $4: $t"
}

# The analysis of a recording, checked on a generated file first.
write_kicks "$home/a.wav" 120 4 R
timing "$home/a.wav" 0.5 3.5 1
awk -v p="$period" -v s="$spread" 'BEGIN { exit !(p > 499.9 && p < 500.1 && s == 0) }' || fail "kick timing of a 120 BPM file"
timing "$home/a.wav" 0.5 3.5 0
[ "$onsets" = 0 ] || fail "kicks on the left channel of a file that has them on the right"

# The first start makes the collection; the tracks go into it before the next.
set_window_geometry 0 0 1280 720
start_program
stop_program
write_kicks "$home/Music/kicks120.wav" 120 60 L
write_kicks "$home/Music/kicks126.wav" 126 60 R
sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES
  ('Kicks 120', 'Tester', '$home/Music/kicks120.wav', 'kicks120.wav'),
  ('Kicks 126', 'Tester', '$home/Music/kicks126.wav', 'kicks126.wav');" || fail "the tracks could not be put into the collection"

screenshot_id() {   # id file
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "$1")"
  screenshot "$2" "$x" "$y" "$w" "$h"
}

# shows_tempo id: the tempo display draws digits (its grey spreads).
shows_tempo() {
  screenshot_id "$1" "$home/shown.png" && [ "$(convert "$home/shown.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}

# digits id file: the display's text, whatever its colour (grey, its
# brightest white), cut to its box, so that two displays showing one text
# give nearly the same picture (their letters' edges may fall on other
# pixels: a few differ; "120.00" and "126.00" differ in a dozen).
digits() {
  screenshot_id "$1" "$home/display.png"
  convert "$home/display.png" -colorspace Gray -normalize -fuzz 10% -trim +repage "$2"
}
# differing_pixels a b: how many pixels differ (the pictures padded to one size).
differing_pixels() {
  local w h
  w=$(convert "$1" "$2" -format '%w\n' info: | sort -n | tail -n 1)
  h=$(convert "$1" "$2" -format '%h\n' info: | sort -n | tail -n 1)
  convert "$1" -background black -extent "${w}x$h" "$home/pa.png"
  convert "$2" -background black -extent "${w}x$h" "$home/pb.png"
  compare -metric AE -fuzz 20% "$home/pa.png" "$home/pb.png" null: 2>&1 | sed 's/ .*//'
}
same_picture() {
  local d
  d=$(differing_pixels "$1" "$2")
  echo "$1 and $2 differ in $d pixels"
  [ "$d" -le 4 ]
}

no_menu() { ! has_window_named menu; }

# load_row y entry display: the row at that height of the track table, its
# menu's entry (as the probe names it, "Load_in_Player_A"), until the deck's
# tempo display shows the loaded track's tempo; three tries.
load_row() {
  local try mx my mw mh
  for try in 1 2 3; do
    wait_until 10 no_menu || press_key Escape
    click "$row_x" "$1" 1
    if open_menu "$row_x" "$1" 3; then
      entry_drawn() {
        read -r mx my mw mh _ <<<"$(skin_bounds "menu:$2")" || return 1
        screenshot "$home/entry.png" "$mx" "$my" "$mw" "$mh" \
          && [ "$(convert "$home/entry.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
      }
      if wait_until 10 entry_drawn "$@"; then
        xdotool mousemove $((mx + mw / 2)) $((my + mh / 2))
        sleep 0.5
        click $((mx + mw / 2)) $((my + mh / 2)) 1
      fi
    fi
    wait_until 10 no_menu || press_key Escape
    wait_until 60 shows_tempo "$3" && return 0
  done
  fail "\"$2\" of the row at $1 showed no tempo on $3"
}

# steady file from to: times deck B's kicks (the right channel) against deck
# A's, which nothing changes (kick_timing.py --steady: the recorder runs
# without real-time priority, and on a loaded machine it can miss a JACK
# period; deck A's gaps show where); sets period and kept, and leaves deck
# B's gaps in $home/gaps.
steady() {
  python3 "$here/kick_timing.py" --steady "$@" >"$home/steady"
  read -r _ period _ kept _ <"$home/steady"
  tail -n +2 "$home/steady" >"$home/gaps"
  echo "$1 [$2 s, $3 s] deck B: $(head -n 1 "$home/steady"), gaps $(paste -sd ' ' "$home/gaps")"
}

# run_pair button: a fresh start, both tracks loaded and playing, the output
# recorded from 2 s before to 4 s after a click on deck B's button.
run_pair() {
  start_program
  wait_for_layout || fail "the skin did not fill the window"
  wait_for_id collection || fail "no collection panel"
  read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
  row_x=$((cx + 900))
  local first=$((cy + 57)) second=$((cy + 73))   # rows of 16 px under the header
  load_row "$first" Load_in_Player_A bpmDisplayA
  load_row "$second" Load_in_Player_B bpmDisplayB
  has_window_named "Track Loading Error" && fail "a deck refused its track"
  click_id playPauseSlotA
  click_id playPauseSlotB
  sleep 1
  digits bpmDisplayA "$home/tempoA_$1.png"
  digits bpmDisplayB "$home/tempoB_before_$1.png"
  same_picture "$home/tempoA_$1.png" "$home/tempoB_before_$1.png" && fail "decks A and B show one tempo before $1"
  # One recording from 2 s before the click to 4 s after it; the click's
  # time in it is known to the tens of milliseconds.
  start_recording "$home/rec_$1.wav"
  local started clicked
  started=$(date +%s.%N)
  sleep 2
  click_id "$1"
  clicked=$(date +%s.%N)
  sleep 4.2
  stop_recording
  at=$(awk -v a="$started" -v b="$clicked" 'BEGIN { printf "%.3f", b - a }')
  echo "$1 clicked at $at s into the recording"
  sleep 0.5
  digits bpmDisplayB "$home/tempoB_$1.png"
  screenshot_window "$home/window_$1.png"
  keep_screenshot "$home/window_$1.png" "sync_$1"
  stop_program
  timing "$home/rec_$1.wav" 0 "$at" 0
  [ "$onsets" -ge 3 ] || fail "deck A does not play"
  steady "$home/rec_$1.wav" 0 "$(awk -v t="$at" 'BEGIN { print t - 0.3 }')"
  awk -v p="$period" 'BEGIN { exit !(p > 475.7 && p < 476.7) }' || fail "deck B does not play its 126 BPM kicks"
  steady "$home/rec_$1.wav" "$(awk -v t="$at" 'BEGIN { print t + 1 }')" "$(awk -v t="$at" 'BEGIN { print t + 4 }')"
  awk -v p="$period" -v n="$kept" 'BEGIN { exit !(p > 499 && p < 501 && n >= 4) }' || fail "after $1: deck B's period $period ms"
  same_picture "$home/tempoA_$1.png" "$home/tempoB_$1.png" || fail "after $1 deck B's tempo display differs from deck A's"
}

run_pair syncB
offset=$(python3 "$here/kick_timing.py" --offset "$home/rec_syncB.wav" "$(awk -v t="$at" 'BEGIN { print t + 1 }')" "$(awk -v t="$at" 'BEGIN { print t + 4 }')")
echo "after sync: $offset"
read -r _ _ _ worst _ <<<"$offset"
awk -v w="$worst" 'BEGIN { exit !(w >= -10 && w <= 10) }' || fail "after sync deck B's kicks are $worst ms from deck A's"

run_pair matchB
# Across the click deck B's gaps go from 476 to 500 ms; one between them
# (the kick before the change to the one after it) would be shorter or
# longer had the kicks moved.
steady "$home/rec_matchB.wav" 0 6
awk '$1 < 475.2 || $1 > 501 { bad = 1 } END { exit bad }' "$home/gaps" || fail "match moved deck B's kicks"
echo "deck B synced on deck A; match took the tempo only"
