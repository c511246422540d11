#!/usr/bin/env bash
# Tag writes on a full disk. Forty MP3s of clicks at 121 to 160 BPM, as lame
# writes them with a title (an ID3v2 tag without padding: any new frame makes
# the file grow), lie on a small memory disk of their own (a tmpfs mounted in
# a user namespace the check runs in) with 4 KB left. "Write in files tags"
# is on; they are dropped on "Music" and analysed ("Analyze All"). No file
# may change: each stays byte for byte as it was and decodes to the same
# samples; the program says "The disk is full: N files' tags were not
# written." ("Tags not written"), naming each file once, and the collection
# keeps their writes marked. With room again, the next start writes the
# waiting tags: each file's TBPM is the collection's tempo rounded, its
# audio frames and samples as they were, and nothing is left marked.
source "$(dirname "$0")/own_mount_namespace.sh"
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
source "$(dirname "$0")/collection_checks.sh"
source "$(dirname "$0")/tag_file_checks.sh"
for tool in sox lame python3 cmp fallocate; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
set_window_geometry 0 0 1280 720

crate="$home/Crate" work="$home/work" originals="$home/originals"
mkdir -p "$crate" "$work" "$originals"
mount -t tmpfs -o size=16m tmpfs "$crate" || fail "no small disk could be mounted at $crate"
for n in $(seq 1 40); do
  name=$(printf "kick%02d" "$n")
  gap=$(awk -v b=$((120 + n)) 'BEGIN { printf "%.5f", 60 / b - 0.03 }')
  sox -q -n -r 44100 -c 2 -b 16 "$work/$name.wav" synth 0.03 sine 90 pad 0 "$gap" repeat 31 || fail "the clicks could not be written"
  lame --quiet --tt "Kick $n" --id3v2-only --pad-id3v2-size 0 "$work/$name.wav" "$originals/$name.mp3" || fail "the MP3 could not be encoded"
  cp "$originals/$name.mp3" "$crate/$name.mp3"
done
rm -f "$work"/*.wav

declare -A frames_before decoded_before
for f in "$originals"/*.mp3; do
  frames_before[$(basename "$f")]=$(mp3_frames "$f")
  decoded_before[$(basename "$f")]=$(mp3_decoded "$f")
done
# check_audio: every file on the small disk decodes as it did, from the same frames.
check_audio() {
  local f name
  for f in "$crate"/*.mp3; do
    name=$(basename "$f")
    [ "$(mp3_frames "$f")" = "${frames_before[$name]}" ] || fail "$name: its audio frames changed ($(stat -c %s "$f") bytes, $(stat -c %s "$originals/$name") before)"
    [ "$(mp3_decoded "$f")" = "${decoded_before[$name]}" ] || fail "$name decodes to \"$(mp3_decoded "$f")\", \"${decoded_before[$name]}\" before"
  done
}
stray() { find "$crate" -maxdepth 1 -name '.*tagwrite*' | paste -sd ' '; }

# The disk fills up: 4 KB are left.
free=$(df --output=avail -B1 "$crate" | tail -n 1)
fallocate -l $((free - 4096)) "$crate/.filler" || fail "the small disk could not be filled"
echo "left on the tracks' disk: $(df --output=avail -B1 "$crate" | tail -n 1) bytes"

analysed() { [ "$(collection_query "SELECT count(*) FROM Music WHERE bpm > 0 AND analysisStatus = 'EX'")" -ge "$1" ]; }
marked_tracks() { collection_query "SELECT count(DISTINCT trackID) FROM PendingTagWrites" 2>/dev/null || echo 0; }
marks() { collection_query "SELECT count(*) FROM PendingTagWrites" 2>/dev/null || echo 0; }
# told_count: how many files the words so far say were not written.
said="Tags not written: The disk is full: "
told_count() { grep -oE "^$said[0-9]+ files?'s? tags were not written\." "$app_log" | grep -oE "[0-9]+" | awk '{ s += $1 } END { print s + 0 }'; }
all_told() { [ "$(told_count)" -ge 40 ]; }
# named_times file: how often the words named the file (a line of its own).
named_times() { grep -cxF "$1" "$app_log"; }
on_failure() {
  keep_file "$app_log" tag_writes_full_disk_app.log
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" tag_writes_full_disk_failure
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  pid=""
  umount "$crate" 2>/dev/null || true
}

start_program
wait_for_layout || fail "the skin did not fill the window"
[ "$(setting "Write in files tags")" != 0 ] || fail "tag writing is off in the settings"
drop_on_music "$crate" 40 12
choose_analyze_all analysed 1 || fail "Analyze All found no tempo: $(collection_query "SELECT name, analysisStatus FROM Music" | paste -sd ' ')"
wait_until 300 analysed 40 || fail "not every track was analysed: $(collection_query "SELECT name, analysisStatus FROM Music" | paste -sd ' ')"
wait_until 60 has_window_named "Tags not written" || fail "the full disk said nothing; $(marks) tag writes marked"
wait_for_window_drawn "Tags not written" || fail "the word about the full disk is not drawn"
read -r ax ay <<<"$(window_origin "Tags not written")"; read -r aw ah <<<"$(window_size "Tags not written")"
screenshot "$home/told.png" "$ax" "$ay" "$aw" "$ah" && keep_screenshot "$home/told.png" tag_writes_full_disk_told
# The words come once the writes are quiet; each box is answered once.
boxes=0
while :; do
  answer_until_gone "Tags not written" Return 30 || fail "the word about the full disk did not close"
  boxes=$((boxes + 1))
  all_told && break
  wait_until 60 has_window_named "Tags not written" || fail "the words name $(told_count) of the 40 files: $(grep "^$said" "$app_log" | paste -sd '|')"
done
echo "told in $boxes box(es): $(grep "^$said" "$app_log" | paste -sd '|')"
[ "$(told_count)" = 40 ] || fail "the words count $(told_count) files not written, 40 expected"
for f in "$crate"/*.mp3; do
  [ "$(named_times "$f")" = 1 ] || fail "$(basename "$f") was named $(named_times "$f") times as not written"
  cmp -s "$f" "$originals/$(basename "$f")" || fail "$(basename "$f") changed on the full disk: $(stat -c %s "$f") bytes, $(stat -c %s "$originals/$(basename "$f")") before"
done
check_audio
[ -z "$(stray)" ] || fail "the writes left files behind: $(stray)"
[ "$(marked_tracks)" = 40 ] || fail "$(marked_tracks) of the 40 tracks keep their tag writes marked"
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
[ "$(marked_tracks)" = 40 ] || fail "after the quit $(marked_tracks) of the 40 tracks keep their tag writes marked"

# Room again: the next start writes what waited.
rm -f "$crate/.filler"
start_program
wait_for_layout || fail "the skin did not fill the window after room was made"
none_lacking() { [ -z "$(files_lacking_tempo)" ]; }
wait_until 120 none_lacking || fail "with room the next start left these files without the collection's tempo: $(files_lacking_tempo | paste -sd '|')"
no_marks() { [ "$(marks)" = 0 ]; }
wait_until 30 no_marks || fail "$(marks) tag writes are still marked once the files have them"
check_audio
[ -z "$(stray)" ] || fail "the writes left files behind: $(stray)"
grep -q "^Tags not written" "$app_log" && fail "with room the program still says: $(grep "^Tags not written" "$app_log" | head -n 1)"
screenshot_window "$home/after.png" && keep_screenshot "$home/after.png" tag_writes_full_disk
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
umount "$crate" 2>/dev/null || true
echo "tag writes on a full disk leave every file whole, are said once and are made when there is room"
