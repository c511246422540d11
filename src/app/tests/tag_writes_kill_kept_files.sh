#!/usr/bin/env bash
# Ten kills during tag writes into files that a new file could not replace.
# Sixteen MP3s of clicks at 121 to 136 BPM, as lame writes them with a title
# (an ID3v2 tag without padding: the tempo and gain make it grow): eight
# with a second name in another folder (hard links: the writes go into the
# files themselves, through a copy beside them) and eight with two user
# attributes (the writes go through new files given the attributes). They
# are dropped on "Music"; ten times "Analyze All" is chosen and the program
# killed (SIGKILL): at a random moment of it, or as a write makes its copy
# or new file beside a track. After each kill the next start
# finishes what the kill cut: every file's TBPM is the collection's tempo,
# its audio frames are as they were, both names of a pair are one file, the
# attributes are kept, and no ".tagwrite-" copy is left. The first round
# writes tempo and gain into files without them; for each later one the
# gain comment is taken out of the files (in the files themselves) so that
# its write makes them grow again. A last whole run leaves every file
# decoding to the samples it had, with the collection's tempo and gain.
# Then three copies as a kill leaves them, beside a file replaced by another
# recording, one edited since and one whose disk was mounted again: only the
# last is finished, the others kept and said.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
source "$(dirname "$0")/collection_checks.sh"
source "$(dirname "$0")/tag_file_checks.sh"
need_tools sox lame python3

crate="$home/Crate" elsewhere="$home/Elsewhere"
mkdir -p "$crate" "$elsewhere"
for n in $(seq 1 8); do
  click_mp3 "$crate/link$n.mp3" $((120 + n)) "Linked $n"
  ln "$crate/link$n.mp3" "$elsewhere/link$n.mp3" || fail "no hard link could be made"
  click_mp3 "$crate/attr$n.mp3" $((128 + n)) "Attributed $n"
  python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.comment", b"crate " + sys.argv[2].encode()); os.setxattr(sys.argv[1], "user.xdg.origin.url", b"https://example.org/" + sys.argv[2].encode())' \
    "$crate/attr$n.mp3" "$n" || fail "the attributes could not be set (the file system keeps none)"
done
# kept_state: what must not change, a line a file: the pairs' inode and
# links, every file's mode, attributes and audio frames.
kept_state() {
  python3 - "$crate" "$elsewhere" <<'PY'
import hashlib, os, sys
crate, elsewhere = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(crate)):
    path = crate + "/" + name
    if name.startswith("."): continue
    s, d = os.stat(path), open(path, "rb").read()
    start = 10 + ((d[6] << 21) | (d[7] << 14) | (d[8] << 7) | d[9]) if d[:3] == b"ID3" else 0
    end = len(d) - 128 if len(d) >= 128 and d[-128:-125] == b"TAG" else len(d)
    same = ""
    if name.startswith("link"):
        o = os.stat(elsewhere + "/" + name)
        same = "one file" if (o.st_ino, o.st_dev) == (s.st_ino, s.st_dev) and s.st_nlink == 2 else "split (%d links)" % s.st_nlink
    attrs = " ".join("%s=%s" % (n, os.getxattr(path, n).decode()) for n in sorted(os.listxattr(path)))
    print(name, same, oct(s.st_mode), attrs, hashlib.md5(d[start:end]).hexdigest())
PY
}
strip_gains() { strip_gain "$crate"/*.mp3 || fail "the gains could not be taken out of the files"; }
declare -A decoded_before
for f in "$crate"/*.mp3; do decoded_before[$f]=$(mp3_decoded "$f"); done
kept_before=$(kept_state)

none_lacking() { [ -z "$(files_lacking_tempo)" ]; }
marks() { collection_query "SELECT count(*) FROM PendingTagWrites" 2>/dev/null || echo 0; }
no_marks() { [ "$(marks)" = 0 ]; }
under_way() { [ "$(collection_query "SELECT count(*) FROM Music WHERE analysisStatus IN ('QU', 'ST')")" -ge 1 ]; }
# A track whose analysis a kill cut is listed as crashing: "Analyze All"
# over it asks first, and "OK" analyses it with the others.
question="Corrupted track(s) detected"
under_way_or_asked() { under_way || has_window_named "$question"; }
analyze_all_now() {
  choose_analyze_all under_way_or_asked || fail "$1: Analyze All did not start: $(collection_query "SELECT name, analysisStatus FROM Music" | paste -sd ' ')"
  if has_window_named "$question"; then
    answer_until_gone "$question" Return 30 || fail "$1: \"OK\" did not close the question"
    wait_until 20 under_way || fail "$1: \"OK\" started no analysis"
  fi
}
gone_from_jack() { ! JACK_NO_START_SERVER=1 timeout 10 jack_lsp 2>/dev/null | grep -q "^TandroDeck:"; }
on_failure() {
  keep_file "$app_log" tag_writes_kill_kept_files_app.log
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" tag_writes_kill_kept_files_failure
}

set_window_geometry 0 0 1280 720
drop_and_start_again "$crate" 16 12
cut=0 finished=0
for round in $(seq 1 10); do
  [ "$round" -gt 1 ] && strip_gains
  analyze_all_now "round $round"
  # Odd rounds: the analysis and its writes run on to a random moment;
  # even ones: the kill comes as a write makes its copy or new file.
  if [ $((round % 2)) = 1 ]; then
    let_run "$((RANDOM % 3)).$((RANDOM % 10))"
    kill -KILL "$pid"
    how="at a random moment"
  else
    how=$(kill_at_a_tag_write "$pid" 20 "$crate" "$elsewhere")
  fi
  wait "$pid" 2>/dev/null
  pid=""
  # The sound server lets the killed program's client go before the next
  # start connects (else that start finds no server and says so in a box).
  wait_until 30 gone_from_jack || fail "after kill $round the sound server still lists the killed program's ports"
  left=$(left_tag_copies "$crate" "$elsewhere")
  [ -n "$left" ] && cut=$((cut + 1))
  echo "round $round ($SECONDS s): killed $how${left:+, a write under way (left: $left)}"

  # The next start finishes what the kill cut.
  start_program
  wait_for_layout || fail "the skin did not fill the window after kill $round"
  wait_until 60 none_lacking || fail "after kill $round these files lack the collection's tempo: $(files_lacking_tempo | paste -sd '|')"
  wait_until 60 no_marks || fail "after kill $round $(marks) tag writes are still marked"
  finished=$((finished + $(grep -c "^A tag write cut short was finished" "$app_log")))
  [ -z "$(left_tag_copies "$crate" "$elsewhere")" ] || fail "after kill $round copies are left beside the tracks: $(left_tag_copies "$crate" "$elsewhere")"
  kept=$(kept_state)
  [ "$kept" = "$kept_before" ] || fail "after kill $round the files are not as they were: $(diff <(echo "$kept_before") <(echo "$kept") | grep '^[<>]' | paste -sd '|')"
  assert_log_lacks "JUCE Assertion" "runtime error"
done
echo "$cut of the 10 kills came while a tag write was under way; the next starts finished $finished writes into files from their copies"
[ "$cut" -ge 1 ] || echo "none of the kills met a write under way (a quick machine): the starts only found pending marks"

# Copies a kill left beside files that are no longer as the cut writes left
# them: one file replaced by another recording copied over it (the same
# inode), one edited by another program since; a third file is as its cut
# write left it, its disk mounted again through another device since (the
# copy names another device number). The start finishes the third, leaves
# the other two and their copies as they are, keeps their writes marked and
# says so in the "Tags not written" box.
stop_program
replaced="$crate/link1.mp3" edited="$crate/link2.mp3" remounted="$crate/link3.mp3"
for f in "$replaced" "$edited" "$remounted"; do
  cp "$f" "$home/$(basename "$f").was"
  # What the cut write was making: the track retitled in its tag.
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); open(sys.argv[2], "wb").write(d.replace(b"Linked ", b"Retitle", 1))' "$f" "$home/new.mp3"
  if [ "$f" = "$remounted" ]; then
    leave_cut_copy "$f" "$home/new.mp3" "$(( $(stat -c %d "$f") + 7 ))"
  else
    leave_cut_copy "$f" "$home/new.mp3"
  fi
done
cat "$crate/attr1.mp3" >"$replaced" # cp over it: the same inode
python3 -c '
import sys
with open(sys.argv[1], "r+b") as f:
    d = f.read(); at = d.index(b"Linked "); f.seek(at); f.write(b"Edited ")' "$edited"
replaced_now=$(md5sum <"$replaced") edited_now=$(md5sum <"$edited")
for property in 10 16; do
  sqlite3 "$collection_file" "INSERT OR IGNORE INTO PendingTagWrites (trackID, property) SELECT id, $property FROM Music
                              WHERE fullpath IN ('$replaced', '$edited', '$remounted');" || fail "the writes could not be marked"
done
start_program
wait_for_layout || fail "the skin did not fill the window with the left copies"
kept_copy() { [ -f "$(dirname "$1")/.$(basename "$1").tagwrite-Kil1ed" ]; }
finished_remounted() { ! kept_copy "$remounted" && [ -z "$(files_lacking_tempo | grep -F "$remounted")" ]; }
wait_until 60 finished_remounted || fail "the copy beside the file of the disk mounted again was not finished"
wait_until 60 has_window_named "Tags not written" || fail "the changed files' kept writes were not said"
wait_for_window_drawn "Tags not written" || fail "the word about the changed files is not drawn"
read -r ax ay <<<"$(window_origin "Tags not written")"; read -r aw ah <<<"$(window_size "Tags not written")"
screenshot "$home/changed.png" "$ax" "$ay" "$aw" "$ah" && keep_screenshot "$home/changed.png" tag_writes_kill_kept_files_changed
for f in "$replaced" "$edited"; do
  grep -qF "The file was changed while a tag write waited: $f kept as it is." "$app_log" \
    || fail "$(basename "$f") was not said as kept: $(grep -A3 "^Tags not written" "$app_log" | paste -sd '|')"
  kept_copy "$f" || fail "the copy beside $(basename "$f"), the one whole version of the cut write, was removed"
  [ "$(collection_query "SELECT count(*) FROM PendingTagWrites p JOIN Music m ON m.id = p.trackID WHERE m.fullpath = '$f'")" = 2 ] \
    || fail "the writes of $(basename "$f") are no longer marked"
done
[ "$(md5sum <"$replaced")" = "$replaced_now" ] || fail "the recording copied over link1.mp3 was overwritten"
[ "$(md5sum <"$edited")" = "$edited_now" ] || fail "the other program's edit of link2.mp3 was overwritten"
[ "$(mp3_frames "$remounted")" = "$(mp3_frames "$home/link3.mp3.was")" ] || fail "the finished file's audio is not as it was"
answer_until_gone "Tags not written" Return 30 || fail "the word about the changed files did not close"
assert_log_lacks "JUCE Assertion" "runtime error"
echo "of three copies a kill left, the one beside the file as the write left it (its disk mounted again) was finished; the replaced and the edited file were kept and said"
# The DJ takes the copies away; the two files get their own bytes back.
stop_program
rm -f "$crate"/.link1.mp3.tagwrite-Kil1ed "$crate"/.link2.mp3.tagwrite-Kil1ed
cat "$home/link1.mp3.was" >"$replaced"
cat "$home/link2.mp3.was" >"$edited"
start_program
wait_for_layout || fail "the skin did not fill the window after the copies went"

# A last whole run: every file holds the collection's tempo and gain.
strip_gains
analyze_all_now "the last run"
analysed_all() { [ "$(collection_query "SELECT count(*) FROM Music WHERE analysisStatus = 'EX'")" = 16 ]; }
wait_until 120 analysed_all || fail "the last run did not analyse every track: $(collection_query "SELECT name, analysisStatus FROM Music" | paste -sd ' ')"
with_gains() { [ -z "$(files_lacking_gain)" ] && none_lacking; }
wait_until 60 with_gains || fail "after the last run these files lack the collection's gain or tempo: $(files_lacking_gain; files_lacking_tempo | paste -sd '|')"
wait_until 30 no_marks || fail "$(marks) tag writes are still marked after the last run"
screenshot_window "$home/after.png" && keep_screenshot "$home/after.png" tag_writes_kill_kept_files
stop_program
for f in "$crate"/*.mp3; do
  [ "$(mp3_decoded "$f")" = "${decoded_before[$f]}" ] || fail "$(basename "$f") decodes to \"$(mp3_decoded "$f")\", \"${decoded_before[$f]}\" before"
done
[ "$(kept_state)" = "$kept_before" ] || fail "after the last run the files are not as they were"
[ -z "$(left_tag_copies "$crate" "$elsewhere")" ] || fail "copies are left beside the tracks: $(left_tag_copies "$crate" "$elsewhere")"
echo "ten kills during tag writes leave every file whole, one file under both names, with its attributes"
