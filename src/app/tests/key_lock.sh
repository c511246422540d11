#!/usr/bin/env bash
# Pitch and key lock in the running program: a 120 BPM track of kicks with a
# 440 Hz tone plays in deck A with the pitch range at 8 %; the pitch slider
# pulled to its end plays it 8 % faster, and deck A's tempo display shows
# what deck B's shows for a track analysed at 129.6 BPM (129.60). With key
# lock (the pitch-mode button's MT, as at the start, and HYBRID, which
# stretches at this speed too) the recorded tone stays within 1 % of 440 Hz;
# with SPEED (key lock off) it moves to 475.2 Hz.
#
# The kicks sound on the left channel only (the tempo analysis finds them),
# the tone on the right one, where the recording measures it.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
here="$(cd "$(dirname "$0")" && pwd)"

# write_track file bpm seconds tone: a 16-bit stereo 44.1 kHz WAV file of
# kicks (a 20 ms burst at 60 Hz) on every beat on the left and a tone of that
# frequency (0: none) on the right.
write_track() {
  python3 - "$@" <<'PY'
import math, struct, sys, wave
path, bpm, seconds, tone, rate = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), 44100
beat, length = rate * 60.0 / bpm, 0.02 * rate
frames = bytearray()
for i in range(int(seconds * rate)):
    phase = math.fmod(i, beat)
    kick = int(32000 * 0.8 * math.sin(2 * math.pi * 60 * phase / rate) * (1 - phase / length)) if phase < length else 0
    frames += struct.pack("<hh", kick, int(32000 * 0.3 * math.sin(2 * math.pi * tone * i / rate)))
with wave.open(path, "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(frames))
PY
}

# The first start makes the collection; the tracks go into it before the
# next, and the decks' pitch range becomes 8 % (range 2 of 4, 6, 8, 10, 16,
# 32 and 100 %).
set_window_geometry 0 0 1280 720
start_program
stop_program
write_track "$home/Music/tone440.wav" 120 60 440
write_track "$home/Music/kicks1296.wav" 129.6 60 0
sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES
  ('Tone 440', 'Tester', '$home/Music/tone440.wav', 'tone440.wav'),
  ('Kicks 129.6', 'Tester', '$home/Music/kicks1296.wav', 'kicks1296.wav');" || fail "the tracks could not be put into the collection"
set_setting pitchRangePlayerAv2 2

source "$here/deck_checks.sh"
source "$here/hearing.sh"

start_program
load_rows_on_decks A B
play A
listen unchanged
if ! near "$tone" 440 0.01; then
  screenshot_window "$home/unchanged.png"
  keep_screenshot "$home/unchanged.png" key_lock_unchanged
  fail "at 0 % the tone is at $tone Hz"
fi

# The slider pulled below its end: +8 % (the deck plays faster downwards).
digits bpmDisplayA "$home/tempo_before.png"
read -r x y w h _ <<<"$(skin_bounds pitchSliderA)"
drag $((x + w / 2)) $((y + h / 2)) $((x + w / 2)) $((y + h + 60))
settle
digits bpmDisplayA "$home/tempo_faster.png"
digits bpmDisplayB "$home/tempo_129.6.png"
screenshot_window "$home/faster.png"
keep_screenshot "$home/faster.png" key_lock_faster
same_picture "$home/tempo_before.png" "$home/tempo_faster.png" && fail "the tempo display did not change with the pitch"
same_picture "$home/tempo_faster.png" "$home/tempo_129.6.png" || fail "at +8 % deck A's tempo display does not show 129.60"

listen key_lock_mt
near "$tone" 440 0.01 || fail "with key lock (MT) the tone is at $tone Hz"
click_id pitchModeA   # HYBRID
listen key_lock_hybrid
near "$tone" 440 0.01 || fail "with key lock (HYBRID) the tone is at $tone Hz"
click_id pitchModeA   # SPEED
listen speed
near "$tone" 475.2 0.005 || fail "without key lock (SPEED) the tone is at $tone Hz, not 475.2 Hz"
screenshot_window "$home/speed.png"
keep_screenshot "$home/speed.png" key_lock_speed
stop_program
echo "+8 % reads 129.60 BPM; the tone keeps 440 Hz with key lock and moves to 475.2 Hz without"
