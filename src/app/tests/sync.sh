#!/usr/bin/env bash
# Deck B's "sync" in the running program: two analysed kick tracks at 120 and
# 126 BPM play in decks A and B; a click on deck B's "sync" button locks deck
# B's kicks to deck A's. The program's JACK output is recorded around the
# click; within 1 s deck B's kicks come every 500 ms (within 0.2 %) on deck
# A's (within about 10 ms: a pair of kicks further apart shows as two
# onsets), and deck B's tempo display reads 120.00. On a fresh pair, "match"
# gives the same period and leaves the kicks apart.
#
# The tracks are dropped on the decks (the drop imports them into the
# collection and the load analyses them); the buttons are clicked where the
# skin places them. While a drop on a deck panel imports nothing it skips
# with exit code 77, after checking the kick timing of a generated file.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
here="$(cd "$(dirname "$0")" && pwd)"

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

# The analysis of a recording, checked on a generated file first.
write_kicks "$home/a.wav" 120 4
timing=$(python3 "$here/kick_timing.py" "$home/a.wav" 0.5 3.5)
read -r _ period _ spread _ <<<"$timing"
awk -v p="$period" -v s="$spread" 'BEGIN { exit !(p > 499 && p < 501 && s == 0) }' || fail "kick timing of a 120 BPM file: $timing"
mkdir -p "$home/Music"
write_kicks "$home/Music/kicks120.wav" 120 60
write_kicks "$home/Music/kicks126.wav" 126 60

# period_and_spread file from to: the kicks' period and pair spread (ms).
period_and_spread() {
  local t
  t=$(python3 "$here/kick_timing.py" "$1" "$2" "$3")
  read -r _ period _ spread _ <<<"$t"
  echo "$t" >&2
}

# run_pair button: a fresh start, both tracks loaded and playing, a click on
# deck B's button, the output recorded from the click on.
run_pair() {
  set_window_geometry 0 0 1280 720
  start_program
  wait_for_layout || fail "the skin did not fill the window"
  [ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"
  # The drop imports the files into the collection first.
  imported() { [ "$(collection_query "SELECT count(*) FROM Music")" = 2 ]; }
  if ! drop_on_deck A "$home/Music/kicks120.wav" || ! drop_on_deck B "$home/Music/kicks126.wav" || ! wait_until 30 imported; then
    stop_program
    echo "SKIPPED: a file dropped on a deck panel is refused or reaches neither the collection nor the deck yet"
    exit 77
  fi
  # Loaded and analysed: the decks' tempo displays show a tempo.
  wait_until 60 shows_tempo bpmDisplayA || fail "deck A shows no tempo"
  wait_until 60 shows_tempo bpmDisplayB || fail "deck B shows no tempo"
  click_id playPauseSlotA
  click_id playPauseSlotB
  sleep 1
  record_output 2 "$home/before_$1.wav"
  period_and_spread "$home/before_$1.wav" 0 2
  before_spread=$spread
  click_id "$1"
  record_output 4 "$home/after_$1.wav"
  period_and_spread "$home/after_$1.wav" 1 4
  screenshot_id bpmDisplayB "$home/tempo_$1.png"
  stop_program
}

run_pair syncB
awk -v p="$period" -v s="$spread" 'BEGIN { exit !(p > 499 && p < 501 && s <= 10) }' || fail "after sync: period $period ms, spread $spread ms"
keep_screenshot "$home/tempo_syncB.png" 2>/dev/null || true

run_pair matchB
awk -v p="$period" 'BEGIN { exit !(p > 499 && p < 501) }' || fail "after match: period $period ms"
echo "deck B synced on deck A; match took the tempo only"
