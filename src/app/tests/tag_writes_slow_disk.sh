#!/usr/bin/env bash
# "Analyze All" with tag writing on, the tracks on a disk whose every call
# takes 300 ms (a stalled share: tandro_failing_disk in the check's own mount
# namespace). Nine MP3s of clicks, as lame writes them with a title (an
# ID3v2 tag without padding, so that the tempo's write makes a new file
# beside each), are dropped on "Music" while the disk is quick; then the disk
# turns slow and "Analyze All" is chosen. While the analysis and its tag
# writes go on, a click on "File" every 2 s opens its menu within 1.5 s, and
# a track of the local disk dropped on deck A loads within 10 s. The quit
# that follows ends (exit code 0, within 10 s: the analysis gives up at its
# read under way on the slow disk) whatever the writes were doing; nothing half-written is left beside a track; every track the
# collection holds as analysed has the tempo in its file or its write marked
# for the next start; once the disk is quick again, the next start makes
# the marked writes. Then the disk fails (EIO) and a title is typed into a
# track's cell: the collection takes it, the "Tags not written" box says the
# disk fails, the write stays marked, and once the disk gives the file
# again the file gets the title and the mark goes.
source "$(dirname "$0")/../../../tests/support/failing_disk.sh"
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
source "$(dirname "$0")/collection_checks.sh"
source "$(dirname "$0")/tag_file_checks.sh"
need_tools sox lame python3

files="$home/share-files" crate="$home/Share" local_crate="$home/Local"
mkdir -p "$local_crate"
mount_failing_disk "$files" "$crate" || fail "the failing disk could not be mounted"
for n in $(seq 1 8); do click_mp3 "$files/slow$n.mp3" $((120 + n)) "Slow $n"; done
click_mp3 "$files/gone.mp3" 129 "Gone"
click_mp3 "$local_crate/local.mp3" 128 "Local"
on_failure() {
  keep_file "$app_log" tag_writes_slow_disk_app.log
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" tag_writes_slow_disk_failure
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  pid=""
  unmount_failing_disk
}

set_window_geometry 0 0 1280 720
start_program
wait_for_layout || fail "the skin did not fill the window"
[ "$(setting "Write in files tags")" != 0 ] || fail "tag writing is off in the settings"
drop_on_music "$crate" 9
drop_on_music "$local_crate" 10
wait_for_id menuBar || fail "no menu bar shows"
read -r bx by _ bh _ <<<"$(skin_bounds menuBar)"

failing_disk slow 300
analysed() { collection_query "SELECT count(*) FROM Music WHERE analysisStatus = 'EX' AND fullpath LIKE '$crate/%'"; }
under_way() { [ "$(collection_query "SELECT count(*) FROM Music WHERE analysisStatus IN ('QU', 'ST', 'EX')")" -ge 1 ]; }
choose_analyze_all under_way || fail "Analyze All did not start"
began=$(date +%s%N)
menus=0 held=0 worst=0
while [ $(( ($(date +%s%N) - began) / 1000000 )) -lt 30000 ]; do
  click_menu_bar
  [ "$answered" = menu ] || fail "a click on the menu bar was not answered within 1.5 s (${took} ms) while the analysis wrote into the slow disk's files ($(analysed) analysed)"
  count_menu_bar_answer
  let_run 2
done
echo "while the analysis wrote into the slow disk's files: $menus clicks on \"File\" answered, the slowest in $worst ms; $(analysed) of 9 analysed"

# A local track loads at once beside the analysis on the slow disk.
load_began=$(date +%s%N)
drop_and_see_loaded A "$local_crate/local.mp3"
load_ms=$(( ($(date +%s%N) - load_began) / 1000000 ))
[ "$load_ms" -le 10000 ] || fail "the local track took $load_ms ms to load while the analysis read the slow disk"
echo "a local track loaded on deck A in $load_ms ms; $(analysed) of 9 analysed"
screenshot_window "$home/during.png" && keep_screenshot "$home/during.png" tag_writes_slow_disk

# The quit, writes under way or not.
quit_began=$(date +%s%N)
stop_program
quit_ms=$(( ($(date +%s%N) - quit_began) / 1000000 ))
[ "$quit_ms" -le 10000 ] || fail "the quit took $quit_ms ms"
failing_disk ok
[ -z "$(left_tag_copies "$files")" ] || fail "the quit left files beside the tracks: $(left_tag_copies "$files")"
marked() { collection_query "SELECT count(*) FROM PendingTagWrites p JOIN Music m ON m.id = p.trackID WHERE p.property = 10 AND m.fullpath = '$1'"; }
unmarked=""
while IFS= read -r path; do
  [ "$(marked "$path")" = 1 ] || unmarked="$unmarked $path"
done < <(files_lacking_tempo)
[ -z "$unmarked" ] || fail "analysed tracks whose files lack the tempo have no marked write:$unmarked"
for f in "$files"/*.mp3; do
  [ "$(mp3_decoded "$f")" != undecodable ] || fail "$(basename "$f") no longer decodes"
done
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
unmount_failing_disk
echo "the window answered while the analysis wrote into a slow disk's files, the quit ended and kept what was not written, a title refused by a failing disk was said and made once the disk was back"
