#!/usr/bin/env bash
# A kill while recording. Deck A plays a tone and the DJ records the mix;
# the program is killed (SIGKILL) some 4 s into the recording. The WAV left
# in the recordings folder plays at once as far as the kill, within 1 s (sox
# reads its length from its header). The next start gives the header the
# length of all the audio on disk and says so in an alert naming the file.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack_or_skip

recordings="$home/Recordings"
write_tone "$home/tone440.wav" 440 60

set_window_geometry 0 0 1280 720
set_setting masterVolume 0.5
set_setting recBasePath "$recordings"
set_setting recInput 4

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id toggleRecord || fail "the toolbar shows no record button"
drop_and_see_loaded A "$home/tone440.wav"
play A
click_id toggleRecord
started_file() { [ -n "$(find "$recordings" -maxdepth 1 -name '*.wav' -size +100k 2>/dev/null)" ]; }
wait_until 30 started_file || fail "no recording grew in $recordings"
# Some 4 s into the recording (the header's sizes are not written on a timer
# this check could hit by chance).
grown() { [ "$(find "$recordings" -maxdepth 1 -name '*.wav' -size +700k 2>/dev/null | wc -l)" -gt 0 ]; }
wait_until 60 grown || fail "the recording did not grow"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""

file=$(find "$recordings" -maxdepth 1 -name '*.wav' | head -1)
[ -n "$file" ] || fail "no recording left after the kill"
# The audio on disk: the bytes after the header, as 16-bit stereo frames.
on_disk() { python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = 12
while at + 8 <= len(data):
    kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
    if kind == b"data":
        print("%.3f" % ((len(data) - at - 8) // 4 / 44100.0))
        break
    at += 8 + size + (size & 1)
PY
}
told=$(soxi -D "$file" 2>/dev/null) || fail "sox cannot read the recording left by the kill"
held=$(on_disk "$file")
echo "after the kill: the header tells $told s, the file holds $held s"
awk -v t="$told" -v h="$held" 'BEGIN { exit !(t > 1 && h - t <= 1.0 && t <= h) }' \
  || fail "the header tells $told s of the $held s on disk"

# The next start repairs the header and says which file.
"$app" >"$app_log" 2>&1 &
pid=$!
whole() {
  told=$(soxi -D "$file" 2>/dev/null) && held=$(on_disk "$file") \
    && awk -v t="$told" -v h="$held" 'BEGIN { d = h - t; exit !(d < 0.001 && d > -0.001) }'
}
wait_until 120 whole || fail "after the next start the header tells $told s of $held s"
echo "after the next start: the header tells $told s, the file holds $held s"
told_dj() { has_window_named Recording; }
wait_until 120 told_dj || { screenshot_window "$home/no_word.png" && keep_screenshot "$home/no_word.png" record_kill_no_word; fail "no word about the cut recording"; }
wait_for_window_drawn Recording || fail "the word about the cut recording is not drawn"
read -r ax ay <<<"$(window_origin Recording)"
read -r aw ah <<<"$(window_size Recording)"
screenshot "$home/repaired.png" "$ax" "$ay" "$aw" "$ah" && keep_screenshot "$home/repaired.png" record_kill_repaired
answer_window Recording Return
kill -0 "$pid" || fail "the program ended"
stop_program
echo "a recording cut by a kill plays, and the next start repairs it and says so"
