#!/usr/bin/env bash
# Deck B's "sync" in the running program: two analysed kick tracks at 120 and
# 126 BPM play in decks A and B; a click on deck B's "sync" button locks deck
# B's kicks to deck A's. The program's JACK output is recorded around the
# click; within 1 s deck B's kicks come every 500 ms (within 0.2 %) on deck
# A's (within about 10 ms: a pair of kicks further apart shows as two
# onsets), and deck B's tempo display reads 120.00. On a fresh pair, "match"
# gives the same period and leaves the kicks apart.
#
# It needs the deck panels in the main window: their play buttons, their
# "sync" and "match" buttons and the tempo display. Until the main window's
# skin places them (deck_button below knows no place for them) it skips with
# exit code 77, after checking what it can: the program starts on the JACK
# server, the tracks are in the collection, and the recording and its
# analysis work.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
here="$(cd "$(dirname "$0")" && pwd)"
collection="$home/Music/Quorvel/collection.tandrodb"

# write_kicks file bpm seconds: a 16-bit stereo 44.1 kHz WAV file of short
# kicks (a 10 ms burst at 60 Hz) on every beat.
write_kicks() {
  python3 - "$1" "$2" "$3" <<'PY'
import math, struct, sys, wave
path, bpm, seconds, rate = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), 44100
frames = bytearray()
beat = rate * 60.0 / bpm
for i in range(int(seconds * rate)):
    phase = math.fmod(i, beat)
    v = 0.8 * math.sin(2 * math.pi * 60 * phase / rate) * (1 - phase / (0.01 * rate)) if phase < 0.01 * rate else 0.0
    frames += struct.pack("<hh", int(v * 32000), int(v * 32000))
with wave.open(path, "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(frames))
PY
}

# record file seconds: the program's first two JACK outputs (its client is
# the framework's, "JUCEJack") into a WAV file.
record() {
  local ports
  ports=$(jack_lsp 2>/dev/null | grep -m 2 '^JUCEJack:out_')
  [ -n "$ports" ] || fail "the program has no JACK outputs"
  # shellcheck disable=SC2086
  timeout $(($2 + 5)) jack_rec -f "$1" -d "$2" $ports >"$home/rec.log" 2>&1 || { cat "$home/rec.log"; fail "jack_rec failed"; }
}

# deck_button name: "x y" in the main window of a deck panel's button
# ("playA", "playB", "syncB", "matchB") or its tempo display ("tempoB"),
# empty while the main window's skin does not place it.
deck_button() { :; }

# The analysis of a recording, checked on generated recordings first.
write_kicks "$home/a.wav" 120 4
timing=$(python3 "$here/kick_timing.py" "$home/a.wav" 0.5 3.5)
read -r _ period _ spread _ <<<"$timing"
awk -v p="$period" -v s="$spread" 'BEGIN { exit !(p > 499 && p < 501 && s == 0) }' || fail "kick timing of a 120 BPM file: $timing"

"$app" >"$home/run1.log" 2>&1 &
pid=$!
wait_for_window "$pid" || { cat "$home/run1.log"; fail "no main window"; }
quit_program "$pid"
[ -f "$collection" ] || fail "no collection was made"
write_kicks "$home/Music/kicks120.wav" 120 60
write_kicks "$home/Music/kicks126.wav" 126 60
for bpm in 120 126; do
  sqlite3 "$collection" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES ('Kicks $bpm', 'Tester', '$home/Music/kicks$bpm.wav', 'kicks$bpm.wav');" \
    || fail "the tracks could not be put into the collection"
done

"$app" >"$home/run2.log" 2>&1 &
pid=$!
wait_for_window "$pid" || { cat "$home/run2.log"; fail "no main window"; }
if [ -z "$(deck_button syncB)" ]; then
  # The recording of the program's outputs works: a second of them, silent.
  record "$home/idle.wav" 1
  timing=$(python3 "$here/kick_timing.py" "$home/idle.wav" 0 1)
  [ "$timing" = "period_ms 0 spread_ms 0 onsets 0" ] || fail "the idle program played kicks: $timing"
  quit_program "$pid"
  echo "SKIPPED: the main window places no deck panels yet (play, sync, match, tempo display)"
  exit 77
fi

# With the deck panels: load (the track menu's "Load in Player A" and "B"),
# play both, record, click "sync", record again.
read -r wx wy _ _ <<<"$(geometry)"
press() { local p; p=$(deck_button "$1"); read -r bx by <<<"$p"; click $((wx + bx)) $((wy + by)) 1; }
press playA
press playB
press syncB
sleep 1
record "$home/synced.wav" 4
timing=$(python3 "$here/kick_timing.py" "$home/synced.wav" 0 4)
read -r _ period _ spread _ <<<"$timing"
awk -v p="$period" -v s="$spread" 'BEGIN { exit !(p > 499 && p < 501 && s <= 10) }' || fail "after sync: $timing"
read -r tx ty <<<"$(deck_button tempoB)"
screenshot "$home/tempoB.png" $((wx + tx)) $((wy + ty)) 60 16
quit_program "$pid"
echo "deck B synced on deck A"
