#!/usr/bin/env bash
# M4A files in the running program. Three files dropped on "Music": a 10 s
# M4A tone (440 Hz on the left; on the right a sweep whose frequency tells
# the position, 500 Hz + 20 Hz a second), a WAV of the same samples, and a
# 120 BPM kick track as M4A (both M4A files written by our AAC file writer,
# tests/support/AacFileWriter.cpp). After "Analyze All": the kick track's
# tempo is 120 BPM. The M4A tone loaded on deck A plays: the JACK recording
# holds 440 Hz at the level the WAV gives on the same deck (within 0.5 dB),
# with no gap in 3 s; deck A's time display at load shows what it shows for
# the WAV (10.000 s, not the 10.008 s its decoded AAC units hold). The deck's
# seek button jumps ahead: the sweep jumps and goes on from the new position
# at its rate. Skipped only where no JACK server can start.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
here="$(cd "$(dirname "$0")" && pwd)"
kept_prefix=m4a
source "$here/hearing.sh"
source "$here/deck_checks.sh"
# The decks load the tone files (no tempo: their tempo displays stay as on
# an empty deck, so only the other displays tell a loaded one).
deck_displays=(infoSlot time waveformZone)
source "$here/collection_checks.sh"
[ -x "${TANDRO_WRITE_AAC:-}" ] || fail "TANDRO_WRITE_AAC does not name the built tandro_write_aac"
[ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"

crate="$home/Crate" work="$home/work"
mkdir -p "$crate" "$work"
python3 - "$crate/Reference.wav" <<'PY' || fail "the tone could not be written"
import math, struct, sys, wave
rate, frames = 44100, 441000
data = bytearray()
for i in range(frames):
    t = i / rate
    left = 0.5 * math.sin(2 * math.pi * 440 * t)
    right = 0.5 * math.sin(2 * math.pi * (500 * t + 10 * t * t))
    data += struct.pack("<hh", int(round(left * 32767)), int(round(right * 32767)))
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(data))
PY
"$TANDRO_WRITE_AAC" "$crate/Tone.m4a" --input "$crate/Reference.wav" --title Tone --artist "M4A Artist" \
  || fail "the M4A tone could not be written"
python3 "$here/cue_kicks.py" write "$work/kicks.wav" 120 30 --kick-ms 20 || fail "the kick track could not be written"
"$TANDRO_WRITE_AAC" "$crate/Kicks.m4a" --input "$work/kicks.wav" || fail "the M4A kick track could not be written"

set_window_geometry 0 0 1280 820
start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_music "$crate" 3

check_tags "Kicks.m4a=Kicks/
Reference.wav=Reference/
Tone.m4a=Tone/M4A Artist"
# The listed length is the track's (its index's), not its decoded units'.
duration=$(collection_query "SELECT duration FROM Music WHERE fileName = 'Tone.m4a'")
awk -v d="$duration" 'BEGIN { exit !(d > 9.99 && d < 10.05) }' || fail "Tone.m4a is listed as $duration s long"
echo "Tone.m4a is listed $duration s long"
analyse_all 3
check_tempi Kicks=120
echo "Kicks.m4a: $(collection_query "SELECT bpm FROM Music WHERE fileName = 'Kicks.m4a'") BPM"
screenshot_window "$home/imported.png" && keep_screenshot "$home/imported.png" m4a_imported

row_at() { read -r row_x row_y <<<"$(row_point "$1")" && [ -n "$row_y" ] || fail "no row \"$1\" in view: $(probe_titles)"; }

# The WAV first: its level and its time display at load are the reference.
empty_displays A
row_at Reference
load_row "$row_y" Load_in_Player_A bpmDisplayA
wait_until 60 shows_track A || { keep_deck A m4a_wav; fail "deck A shows no track after loading the WAV"; }
digits timeA "$home/time_wav.png"
play A
measure wav
wav_level=$tone440
pause A

row_at Tone
load_row "$row_y" Load_in_Player_A bpmDisplayA
wait_until 60 shows_track A || { keep_deck A m4a_deck; fail "deck A shows no track after loading the M4A"; }
has_window_named "Track Loading Error" && fail "deck A refused the M4A file"
digits timeA "$home/time_m4a.png"
keep_deck A m4a_deck
same_picture "$home/time_wav.png" "$home/time_m4a.png" || fail "deck A's time at load differs between the WAV and the M4A file"

start_recording "$home/played.wav"
play A
measure m4a
holds "t440 > w - 0.5 && t440 < w + 0.5" -v w="$wav_level" \
  || step_failed m4a "the M4A tone is heard at $tone440 dB, the WAV at $wav_level dB"
let_run 2
# The deck's seek button jumps ahead.
click_id seekForwardA
record_for 3
stop_recording
keep_recording "$home/played.wav"

# The recording: the left channel's tone has no gap in any 3 s of play, and
# the sweep on the right goes on at its rate on both sides of the jump.
python3 - "$here" "$home/played.wav" <<'PY' || step_failed played "the recording does not show the M4A tone played and seeked"
import math, sys
sys.path.insert(0, sys.argv[1])
import kick_timing
channels, rate, samples = kick_timing.read_float_wav(sys.argv[2])
left, right = samples[0::channels], samples[1::channels]
window = rate // 100
rms = [math.sqrt(sum(x * x for x in left[i:i + window]) / window) for i in range(0, len(left) - window, window)]
loud = [i for i, r in enumerate(rms) if r > 0.05]
if not loud:
    sys.exit("no tone recorded")
start = loud[0] + 20
played = rms[start:start + 300]
if len(played) < 300 or min(played) < 0.5 * max(played):
    sys.exit("a gap in the first 3 s of play: window levels %.3f to %.3f" % (min(played), max(played)))
# The sweep's frequency in 50 ms steps from its rising zero crossings.
step = rate // 20
def freq(a, b):
    ups = [i - 1 + right[i - 1] / (right[i - 1] - right[i]) for i in range(a + 1, b) if right[i - 1] < 0.0 <= right[i]]
    return (len(ups) - 1) * rate / (ups[-1] - ups[0]) if len(ups) > 2 else 0.0
f = [freq(i, i + step) for i in range(start * window, len(right) - step, step)]
jumps = [i for i in range(1, len(f) - 1) if abs(f[i + 1] - f[i - 1]) > 8 and f[i - 1] > 0 and f[i + 1] > 0]
if not jumps:
    sys.exit("the sweep shows no jump: %s" % " ".join("%.0f" % x for x in f[::10]))
j = jumps[0]
before, after = f[max(0, j - 21):j - 1], f[j + 2:j + 22]
slope = lambda xs: (xs[-1] - xs[0]) / ((len(xs) - 1) * 0.05)
print("sweep before the jump %.1f Hz (position %.2f s), after %.1f Hz (position %.2f s); rates %.1f and %.1f Hz/s"
      % (before[-1], (before[-1] - 500) / 20, after[0], (after[0] - 500) / 20, slope(before), slope(after)))
for xs in (before, after):
    if len(xs) < 10 or abs(slope(xs) - 20) > 3:
        sys.exit("the sweep does not go on at 20 Hz/s around the jump")
if after[0] - before[-1] < 8:
    sys.exit("the position did not move ahead")
PY
stop_program
echo "the M4A files imported, analysed, played at the WAV's level and seeked"
