#!/usr/bin/env bash
# A 4-beat auto loop holds on a key-locked deck played slower. A 120 BPM
# kick track whose kicks name their beats by the pitch of a tag tone
# (cue_kicks.py, a cycle of 32 beats, tags of 150 ms that the stretch leaves
# readable) plays on deck A with the pitch range at
# 8 % and the pitch slider pushed up to about -3.3 %, key lock on (MT, as at
# the start). A click on the auto-loop size ("infoAutoLoopA", 4 beats) loops
# it; in the recorded JACK output the same four beats come back for eight
# loop lengths, a beat apart at the slower tempo, and never the beat after
# the loop.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack
here="$(cd "$(dirname "$0")" && pwd)"
kept_prefix=loop_keylock
track="$home/Music/loop_kicks.wav"
cycle=32
mkdir -p "$home/Music"
python3 "$here/cue_kicks.py" write "$track" 120 60 --cycle "$cycle" --tag-ms 150 || fail "the kick track could not be written"

set_window_geometry 0 0 1280 720
start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES ('Loop Kicks', 'Tester', '$track', 'loop_kicks.wav');" \
  || fail "the track could not be put into the collection"
set_setting pitchRangePlayerAv2 2   # 8 %

start_program
load_on_deck_a
# The slider's half length is 8 %; the deck plays slower upwards.
read -r x y w h _ <<<"$(skin_bounds pitchSliderA)"
drag $((x + w / 2)) $((y + h / 2)) $((x + w / 2)) $((y + h / 2 - h * 415 / 2000))
start_recording "$home/loop.wav"
start_playing A
let_run 3
click_id infoAutoLoopA
# Eight loop lengths of four beats at about 116 BPM, and a little more.
record_for 20
screenshot_window "$home/looping.png" && keep_screenshot "$home/looping.png" loop_keylock_looping
stop_recording
python3 "$here/cue_kicks.py" kicks "$home/loop.wav" --cycle "$cycle" --tag-ms 150 >"$home/loop.kicks"
keep_kicks() { keep_file "$home/loop.wav" loop_keylock_loop.wav; keep_file "$home/loop.kicks" loop_keylock_loop.kicks; }

# The loop begins where a kick names the beat four kicks before it; from
# there every kick names one of its four beats (the stretch can blur the tag
# of the kick after the wrap into its neighbour's) until the recording
# ends: "K G", K those kicks (0 when the loop never began or a kick named a
# beat beyond it: the loop ran through), G the median gap (ms).
read -r count gap <<<"$(python3 - "$home/loop.kicks" "$cycle" <<'PY'
import sys
# Onsets closer than 0.4 s to the kick before them are not kicks (a
# recorder's lost period on a busy machine can sound as a click).
t, b, k = [], [], int(sys.argv[2])
for line in open(sys.argv[1]):
    x = line.split()
    if not t or float(x[1]) - t[-1] >= 0.4:
        t.append(float(x[1]))
        b.append(int(x[3]))
# The last kick's tag can be cut by the recording's end.
t, b = t[:-1], b[:-1]
begin = next((i - 4 for i in range(4, len(b)) if b[i] == b[i - 4]), None)
if begin is None:
    print(0, 0)
    sys.exit()
# The loop's beats: the four in a row that most of the kicks from there name.
counts = [b[begin:].count(v) for v in range(k)]
first = max(range(k), key=lambda s: sum(counts[(s + d) % k] for d in range(4)))
allowed = {(first + d) % k for d in range(4)}
kicks = b[begin:]
if any(v not in allowed for v in kicks):
    print(0, 0)
    sys.exit()
gaps = sorted(t[j] - t[j - 1] for j in range(begin + 1, len(t)))
print(len(kicks), round(gaps[len(gaps) // 2] * 1000))
PY
)"
echo "loop run: $count kicks, $gap ms apart"
[ "$count" -gt 0 ] || { keep_kicks; fail "the loop did not hold: no four beats repeat, or a beat beyond them was heard"; }
[ "$count" -ge 32 ] || { keep_kicks; fail "the loop held for $count kicks, not the 32 of eight loop lengths"; }
# -2 % to -5 %: a beat of 510 to 526 ms (500 ms at 120 BPM).
[ "$gap" -ge 508 ] && [ "$gap" -le 528 ] || { keep_kicks; fail "the kicks came $gap ms apart, not at the slower tempo"; }
stop_program
echo "a 4-beat loop held for $count kicks at a beat of $gap ms with key lock"
