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

source "$here/deck_checks.sh"

# A failed step keeps the last pair's recording and the program's and the
# sound server's output in the build's app-screenshots folder.
pair=""
on_failure() {
  [ -n "$pair" ] || return 0
  keep_file "$home/rec_$pair.wav" "sync_rec_$pair.wav" 2>/dev/null
  keep_file "$app_log" "sync_$pair.log" 2>/dev/null
  keep_file "$home/jackd.log" "sync_$pair.jackd.log" 2>/dev/null
}

# steady file from to: times deck B's kicks (the right channel) against deck
# A's, which nothing changes (kick_timing.py --steady: the recorder runs
# without real-time priority, and on a loaded machine it can miss a JACK
# period, or the program finish a cycle late; deck A's gaps show where);
# sets period and kept, and leaves deck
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
  pair="$1"
  start_program
  wait_for_layout || fail "the skin did not fill the window"
  wait_for_id collection || fail "no collection panel"
  read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
  row_x=$((cx + 900))
  local first=$((cy + 57)) second=$((cy + 76))   # rows of 19 px under the header
  load_row "$first" Load_in_Player_A bpmDisplayA
  load_row "$second" Load_in_Player_B bpmDisplayB
  has_window_named "Track Loading Error" && fail "a deck refused its track"
  play A
  play B
  settle
  digits bpmDisplayA "$home/tempoA_$1.png"
  digits bpmDisplayB "$home/tempoB_before_$1.png"
  screenshot_window "$home/playing_$1.png"
  keep_screenshot "$home/playing_$1.png" "sync_playing_$1"
  # One recording from 2 s before the click to 4 s after it.
  record_click "$home/rec_$1.wav" "$1"
  at=$clicked_at
  echo "$1 clicked at $at s into the recording"
  settle
  digits bpmDisplayB "$home/tempoB_$1.png"
  screenshot_window "$home/window_$1.png"
  keep_screenshot "$home/window_$1.png" "sync_$1"
  stop_program
  local a_gap
  a_gap=$(python3 "$here/kick_timing.py" --gaps "$home/rec_$1.wav" 0 | sort -n | awk '{ g[NR] = $1 } END { print (NR ? g[int((NR + 1) / 2)] : 0) }')
  awk -v g="$a_gap" 'BEGIN { exit !(g > 499.5 && g < 500.5) }' || fail "deck A does not play its 120 BPM kicks (median gap $a_gap ms)"
  steady "$home/rec_$1.wav" 0 "$(awk -v t="$at" 'BEGIN { print t - 0.3 }')"
  awk -v p="$period" 'BEGIN { exit !(p > 475.7 && p < 476.7) }' || fail "deck B does not play its 126 BPM kicks"
  steady "$home/rec_$1.wav" "$(awk -v t="$at" 'BEGIN { print t + 1 }')" "$(awk -v t="$at" 'BEGIN { print t + 4 }')"
  awk -v p="$period" -v n="$kept" 'BEGIN { exit !(p > 499 && p < 501 && n >= 4) }' || fail "after $1: deck B's period $period ms"
  same_picture "$home/tempoA_$1.png" "$home/tempoB_before_$1.png" && fail "decks A and B showed one tempo before $1"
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
# longer had the kicks moved. A kick whose attack the change cuts across
# comes out of the time-stretcher smeared, its onset a few milliseconds off
# while the kicks after it are in place: once, the next kick brought back a
# 500 ms beat stands in for it (the same gap, had the kicks moved).
steady "$home/rec_matchB.wav" 0 6
across_the_change() {
  awk '{ g[NR] = $1 } function fits(x) { return x >= 475.2 && x <= 501 }
       END { for (i = 1; i <= NR; i++) {
               if (fits(g[i])) continue
               if (!smeared && i < NR && fits(g[i] + g[i + 1] - 500)) { smeared = 1; print "one kick smeared by the change: gaps " g[i] " and " g[i + 1]; i++; continue }
               exit 1 } }' "$1"
}
across_the_change "$home/gaps" || fail "match moved deck B's kicks"
echo "deck B synced on deck A; match took the tempo only"
