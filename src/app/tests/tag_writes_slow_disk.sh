#!/usr/bin/env bash
# "Analyze All" with tag writing on, the tracks on a disk whose every call
# takes 300 ms (a stalled share: tandro_failing_disk in the check's own mount
# namespace). Two hundred short MP3s of clicks, each with its own title in an
# ID3v2 tag without padding (so that the tempo's write makes a new file
# beside each), are dropped on "Music" while the disk is quick and sorted by
# title; then the disk turns slow and "Analyze All" is chosen. For 25 s, while the analysis and
# its tag writes go on, a click on "File" every 2 s opens its menu (seen
# within 1.5 s, the slowest said), and the rows the table shows with a tempo
# are noted; then a track of the local disk dropped on deck A loads within
# 10 s. The quit that follows ends (exit code 0, within 15 s: the analysis
# gives up at its read under way on the slow disk) whatever the writes were
# doing; every track the table showed analysed is analysed in the
# collection, with its tempo; nothing half-written is left beside a track;
# every track the collection holds as analysed has the tempo in its file or
# its write marked for the next start; once the disk is quick again, the
# next start makes the marked writes. Then the disk fails (EIO) and a title
# is typed into a track's cell: the collection takes it, the "Tags not
# written" box says the disk fails, the write stays marked, and once the
# disk gives the file again the file gets the title and the mark goes.
# Last, at the next start, the disk stops answering altogether while
# "Analyze All" reads it (every call 20 ms until then) and writes into its
# files (every open and read of it waits for good: the
# slow-disk preload, whose waits a process can end, unlike a FUSE call's):
# the quit still ends within 15 s with exit code 0, nothing is left beside a
# track, and what the collection holds as analysed has its tempo in the file
# or its write marked.
source "$(dirname "$0")/../../../tests/support/failing_disk.sh"
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
source "$(dirname "$0")/collection_checks.sh"
source "$(dirname "$0")/tag_file_checks.sh"
need_tools sox lame python3
[ -n "${TANDRO_SLOW_DISK:-}" ] && [ -f "$TANDRO_SLOW_DISK" ] || fail "no slow-disk library (TANDRO_SLOW_DISK)"

files="$home/share-files" crate="$home/Share" local_crate="$home/Local" markers="$home/stall-markers"
shared=200 tracks=201
mkdir -p "$local_crate" "$markers"
mount_failing_disk "$files" "$crate" || fail "the failing disk could not be mounted"
# short_click_mp3s folder count: count MP3s of four seconds of clicks at 124
# BPM, mono at 32 kb/s (16 KB each: the fixture is quick to make, a track
# quick to analyse), titled "Share 001" on, one encoding under each tag.
short_click_mp3s() {
  sox -q -n -r 44100 -c 1 -b 16 "$home/short.wav" synth 0.03 sine 90 pad 0 0.45387 repeat 7 || fail "the clicks could not be written"
  lame --quiet -b 32 "$home/short.wav" "$home/short.mp3" || fail "the MP3 could not be encoded"
  python3 - "$home/short.mp3" "$1" "$2" <<'PY' || fail "the MP3s could not be written"
import struct, sys
audio, folder, count = open(sys.argv[1], "rb").read(), sys.argv[2], int(sys.argv[3])
safe = lambda n: bytes([(n >> 21) & 127, (n >> 14) & 127, (n >> 7) & 127, n & 127])
for i in range(1, count + 1):
    title = ("Share %03d" % i).encode("latin-1")
    frame = b"TIT2" + struct.pack(">I", len(title) + 1) + b"\0\0" + b"\0" + title
    with open("%s/share%03d.mp3" % (folder, i), "wb") as out:
        out.write(b"ID3\3\0\0" + safe(len(frame)) + frame + audio)
PY
  rm -f "$home/short.wav" "$home/short.mp3"
}
short_click_mp3s "$files" "$shared"
click_mp3 "$files/gone.mp3" 129 "Gone"
click_mp3 "$local_crate/local.mp3" 128 "Local"
on_failure() {
  keep_file "$app_log" tag_writes_slow_disk_app.log
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" tag_writes_slow_disk_failure
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  pid=""
  rm -f "$markers/.stall"
  unmount_failing_disk
}

set_window_geometry 0 0 1920 1080
start_program
wait_for_layout || fail "the skin did not fill the window"
[ "$(setting "Write in files tags")" != 0 ] || fail "tag writing is off in the settings"
drop_on_music "$crate" "$tracks" 12
drop_on_music "$local_crate" $((tracks + 1)) 12
wait_for_id menuBar || fail "no menu bar shows"
read -r bx by _ bh _ <<<"$(skin_bounds menuBar)"
# By title: "Gone" and the first tracks of the share in view, in the order
# "Analyze All" takes them.
sort_by name forwards

analysed() { collection_query "SELECT count(*) FROM Music WHERE analysisStatus = 'EX' AND fullpath LIKE '$crate/%'"; }
under_way() { [ "$(collection_query "SELECT count(*) FROM Music WHERE analysisStatus IN ('QU', 'ST', 'EX')")" -ge 1 ]; }
# The first tracks are analysed while every call takes 20 ms, then every call takes 300 ms.
failing_disk slow 20
choose_analyze_all under_way || fail "Analyze All did not start"
first_analysed() { [ "$(analysed)" -ge 4 ]; }
wait_until 60 first_analysed || fail "only $(analysed) tracks were analysed in a minute at 20 ms a call"
failing_disk slow 300
# shown_analysed: the titles of the rows in view whose tempo cell shows a
# tempo (the files have none of their own: the analysis found it), one a line.
shown_analysed() {
  awk '$1 ~ /^trackRow:/ { split($1, f, ":"); title[f[2]] = f[3] }
       $1 ~ /^trackCell:/ { split($1, f, ":"); if (f[3] == "bpm" && f[4] ~ /^[1-9]/ && (f[2] in title)) print title[f[2]] }' "$probe_file" | tr '_' ' '
}
began=$(date +%s%N)
menus=0 held=0 worst=0 seen=""
while [ $(( ($(date +%s%N) - began) / 1000000 )) -lt 25000 ]; do
  click_menu_bar
  [ "$answered" = menu ] || fail "a click on the menu bar was not answered within 1.5 s (${took} ms) while the analysis wrote into the slow disk's files ($(analysed) analysed)"
  count_menu_bar_answer
  seen=$(printf '%s\n%s\n' "$seen" "$(shown_analysed)" | sed '/^$/d' | sort -u)
  rest_until_next_click
done
seen=$(printf '%s\n%s\n' "$seen" "$(shown_analysed)" | sed '/^$/d' | sort -u)
echo "while the analysis wrote into the slow disk's files: $menus clicks on \"File\" answered, the slowest in $worst ms; $(analysed) of $tracks analysed, $(printf '%s' "$seen" | grep -c .) shown with a tempo"

# A local track loads at once beside the analysis on the slow disk.
load_began=$(date +%s%N)
drop_and_see_loaded A "$local_crate/local.mp3"
load_ms=$(( ($(date +%s%N) - load_began) / 1000000 ))
[ "$load_ms" -le 10000 ] || fail "the local track took $load_ms ms to load while the analysis read the slow disk"
echo "a local track loaded on deck A in $load_ms ms; $(analysed) of $tracks analysed"
screenshot_window "$home/during.png" && keep_screenshot "$home/during.png" tag_writes_slow_disk

# The quit, writes under way or not.
quit_began=$(date +%s%N)
stop_program
quit_ms=$(( ($(date +%s%N) - quit_began) / 1000000 ))
[ "$quit_ms" -le 15000 ] || fail "the quit took $quit_ms ms"
failing_disk ok
lost=""
while IFS= read -r title; do
  [ -n "$title" ] || continue
  [ "$(collection_query "SELECT analysisStatus || ':' || (bpm > 0) FROM Music WHERE name = '$title'")" = "EX:1" ] || lost="$lost|$title"
done <<<"$seen"
[ -z "$lost" ] || fail "tracks the table showed analysed are not analysed in the collection after the quit: ${lost#|}"
# every_analysed_track_kept: nothing beside the tracks, each file whose
# tempo the collection holds but its tag does not has that write marked,
# and every file still decodes.
marked() { collection_query "SELECT count(*) FROM PendingTagWrites p JOIN Music m ON m.id = p.trackID WHERE p.property = 10 AND m.fullpath = '$1'"; }
every_analysed_track_kept() {
  [ -z "$(left_tag_copies "$files")" ] || fail "the quit left files beside the tracks: $(left_tag_copies "$files")"
  local unmarked="" path f
  while IFS= read -r path; do
    [ "$(marked "$path")" = 1 ] || unmarked="$unmarked $path"
  done < <(files_lacking_tempo)
  [ -z "$unmarked" ] || fail "analysed tracks whose files lack the tempo have no marked write:$unmarked"
  for f in $(collection_query "SELECT fullpath FROM Music WHERE analysisStatus = 'EX' AND fullpath LIKE '$crate/%'"); do
    [ "$(mp3_decoded "$f")" != undecodable ] || fail "$(basename "$f") no longer decodes"
  done
}
every_analysed_track_kept
echo "the quit ended in $quit_ms ms; $(collection_query "SELECT count(*) FROM PendingTagWrites") tag writes kept marked"

# The disk quick again: the next start makes what waited.
start_program
wait_for_layout || fail "the skin did not fill the window at the next start"
none_lacking() { [ -z "$(files_lacking_tempo)" ]; }
wait_until 120 none_lacking || fail "the next start left these files without the collection's tempo: $(files_lacking_tempo | paste -sd '|')"

# A title typed while the disk fails.
title_in_file() {
  python3 -c "$id3_python"'
import sys
_, found = frames(open(sys.argv[1], "rb").read())
for name, frame in found:
    if name == b"TIT2":
        body = frame[10:]
        print(body[1:].decode("utf-16" if body[0] == 1 else "utf-16-be" if body[0] == 2 else "utf-8" if body[0] == 3 else "latin-1").strip("\0"))' "$files/gone.mp3"
}
typed="Typed While Gone"
# The table fills a while after the start (seconds in a sanitized build).
gone_in_view() { cell_point Gone name >/dev/null; }
wait_until 60 gone_in_view || fail "the table shows no row \"Gone\" at the next start: $(probe_columns) / $(probe_titles)"
stored_title() { [ "$(collection_query "SELECT name FROM Music WHERE fileName = 'gone.mp3'")" = "$typed" ]; }
failing_disk eio
edit_cell Gone name "$typed" stored_title || fail "the title typed while the disk fails is \"$(collection_query "SELECT name FROM Music WHERE fileName = 'gone.mp3'")\" in the collection"
wait_until 60 has_window_named "Tags not written" || fail "the write the failing disk refused was not said"
grep -qF "The disk of the file fails: it cannot be read or written: 1 file's tags were not written." "$app_log" \
  || fail "the box does not give the cause: $(grep -A2 "^Tags not written" "$app_log" | paste -sd '|')"
gone_marked() { [ "$(collection_query "SELECT count(*) FROM PendingTagWrites p JOIN Music m ON m.id = p.trackID WHERE m.fileName = 'gone.mp3' AND p.property = 2")" = 1 ]; }
gone_marked || fail "the title's write is not kept marked"
wait_for_window_drawn "Tags not written" || fail "the word about the failing disk is not drawn"
read -r ax ay <<<"$(window_origin "Tags not written")"; read -r aw ah <<<"$(window_size "Tags not written")"
screenshot "$home/gone.png" "$ax" "$ay" "$aw" "$ah" && keep_screenshot "$home/gone.png" tag_writes_slow_disk_gone
answer_until_gone "Tags not written" Return 30 || fail "the word about the failing disk did not close"
failing_disk ok
titled() { [ "$(title_in_file)" = "$typed" ] && ! gone_marked; }
wait_until 60 titled || fail "once the disk was back the file's title is \"$(title_in_file)\" and the write is $(gone_marked && echo still || echo no longer) marked"
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program

# The disk stops answering while "Analyze All" reads it and writes into its files.
export TANDRO_SLOW_DISK_DIR="$crate" TANDRO_SLOW_DISK_MS=0 TANDRO_SLOW_DISK_MARKERS="$markers"
LD_PRELOAD="$TANDRO_SLOW_DISK${LD_PRELOAD:+:$LD_PRELOAD}" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" start_program
wait_for_layout || fail "the skin did not fill the window before the disk stopped answering"
failing_disk slow 20
before=$(analysed)
choose_analyze_all under_way || fail "Analyze All did not start again"
more_analysed() { [ "$(analysed)" -gt "$before" ]; }
wait_until 60 more_analysed || fail "no track was analysed at 20 ms a call before the disk stopped answering"
: >"$markers/.stall"
stalled() { [ -d "$markers/.stalled" ]; }
wait_until 60 stalled || fail "no call of the program met the disk that stopped answering"
screenshot_window "$home/stalled.png" && keep_screenshot "$home/stalled.png" tag_writes_slow_disk_stalled
quit_began=$(date +%s%N)
stop_program
quit_ms=$(( ($(date +%s%N) - quit_began) / 1000000 ))
grep -E "did not (pause|stop) within|Tag writes not made" "$app_log" | head -n 4
[ "$quit_ms" -le 15000 ] || fail "the quit took $quit_ms ms while the disk did not answer"
rm -f "$markers/.stall"
rmdir "$markers/.stalled"
failing_disk ok
every_analysed_track_kept
echo "the quit ended in $quit_ms ms while the disk did not answer; $(analysed) of $tracks analysed, $(collection_query "SELECT count(*) FROM PendingTagWrites") tag writes kept marked"
unset LD_PRELOAD TANDRO_SLOW_DISK_DIR TANDRO_SLOW_DISK_MS TANDRO_SLOW_DISK_MARKERS
unmount_failing_disk
echo "the window answered while the analysis wrote into a slow disk's files, the quit ended and kept what was not written, a title refused by a failing disk was said and made once the disk was back, and the quit ended while the disk answered no more"
