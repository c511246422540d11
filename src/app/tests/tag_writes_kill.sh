#!/usr/bin/env bash
# A kill during "Analyze All" with tag writing on. Twelve MP3s of clicks at
# 121 to 132 BPM are dropped on "Music" and analysed; once the collection
# holds a tempo that a file's ID3v2 tag does not (its write waits the
# second after the analysis), the program is killed (SIGKILL). The
# collection still knows which tracks wait for a write; at the next start
# every track whose tempo the collection holds gets it in its file (TBPM, the
# tempo rounded), read from outside, and nothing is left waiting.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
source "$(dirname "$0")/collection_checks.sh"
for tool in sox lame python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

crate="$home/Crate" work="$home/work"
mkdir -p "$crate" "$work"
for n in $(seq 1 12); do
  gap=$(awk -v b=$((120 + n)) 'BEGIN { printf "%.5f", 60 / b - 0.03 }')
  sox -q -n -r 44100 -c 2 -b 16 "$work/beat$n.wav" synth 0.03 sine 90 pad 0 "$gap" repeat 63 || fail "the clicks could not be written"
  lame --quiet "$work/beat$n.wav" "$crate/Beat $n.mp3" || fail "the MP3 could not be encoded"
done

# waiting: the files whose tempo the collection holds and whose tag does not
# (TBPM the collection's tempo rounded), one a line.
waiting() {
  collection_query "SELECT fullpath || '|' || CAST(round(bpm) AS INTEGER) FROM Music WHERE bpm > 0" | python3 -c '
import struct, sys
def tbpm(path):
    data = open(path, "rb").read(65536)
    if data[:3] != b"ID3": return None
    safe = lambda b: (b[0] << 21) | (b[1] << 14) | (b[2] << 7) | b[3]
    tag, at = data[10:10 + safe(data[6:10])], 0
    while at + 10 <= len(tag) and tag[at] != 0:
        size = safe(tag[at + 4:at + 8]) if data[3] == 4 else struct.unpack(">I", tag[at + 4:at + 8])[0]
        if tag[at:at + 4] == b"TBPM":
            return tag[at + 11:at + 10 + size].decode("latin-1").strip("\0")
        at += 10 + size
    return None
for line in sys.stdin:
    path, bpm = line.strip().rsplit("|", 1)
    if tbpm(path) != bpm: print(path)
'
}
some_waiting() { [ -n "$(waiting)" ]; }
none_waiting() { [ -z "$(waiting)" ]; }
tempo_found() { [ "$(collection_query "SELECT count(*) FROM Music WHERE bpm > 0")" -ge 1 ]; }
marks() { collection_query "SELECT count(*) FROM PendingTagWrites" 2>/dev/null || echo 0; }

on_failure() {
  keep_file "$app_log" tag_writes_kill_app.log
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" tag_writes_kill_failure
}

set_window_geometry 0 0 1280 720
start_program
wait_for_layout || fail "the skin did not fill the window"
[ "$(setting "Write in files tags")" != 0 ] || fail "tag writing is off in the settings"
drop_on_music "$crate" 12
choose_analyze_all tempo_found || fail "Analyze All found no tempo: $(collection_query "SELECT name, analysisStatus FROM Music" | paste -sd ' ')"
wait_until 60 some_waiting || fail "no tempo waited for its tag write"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""
cut_off=$(waiting | wc -l)
echo "killed with $cut_off tag writes waiting; $(marks) marked in the collection"
[ "$cut_off" -ge 1 ] || fail "the kill came when no tag write waited"
[ "$(marks)" -ge "$cut_off" ] || fail "the collection marks $(marks) tag writes as waiting, $cut_off files lack their tempo"

# The next start makes the writes the kill cut off.
start_program
wait_for_layout || fail "the skin did not fill the window after the kill"
wait_until 120 none_waiting || fail "after the next start these files still lack the collection's tempo: $(waiting | paste -sd '|')"
written=$(collection_query "SELECT count(*) FROM Music WHERE bpm > 0")
echo "after the next start all $written tempi the collection holds are in the files"
screenshot_window "$home/after.png" && keep_screenshot "$home/after.png" tag_writes_kill
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
[ "$(marks)" = 0 ] || fail "$(marks) tag writes are still marked as waiting after a whole run"
echo "tag writes cut off by a kill are made at the next start"
