#!/usr/bin/env bash
# Kills during "Analyze All" with tag writing on. Forty MP3s of clicks at 121
# to 160 BPM, as lame writes them with a title (an ID3v2 tag without
# padding), are dropped on "Music"; six times "Analyze All" is chosen and
# the program killed (SIGKILL) at a random moment of the analysis (each
# round from files without a tempo and a collection without one). After
# each kill every file whose tag lacks the tempo the collection holds has
# that write marked in the collection, the track analysed at the kill
# included; at the next start the program makes the marked writes: every
# file's TBPM is the collection's tempo rounded, read from outside, and after
# the last whole run nothing is left marked.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
source "$(dirname "$0")/collection_checks.sh"
for tool in sox lame python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

crate="$home/Crate" work="$home/work" originals="$home/originals"
mkdir -p "$crate" "$work" "$originals"
for n in $(seq 1 40); do
  gap=$(awk -v b=$((120 + n)) 'BEGIN { printf "%.5f", 60 / b - 0.03 }')
  sox -q -n -r 44100 -c 2 -b 16 "$work/beat$n.wav" synth 0.03 sine 90 pad 0 "$gap" repeat 31 || fail "the clicks could not be written"
  lame --quiet --tt "Beat $n" --id3v2-only --pad-id3v2-size 0 "$work/beat$n.wav" "$originals/Beat $n.mp3" || fail "the MP3 could not be encoded"
done
cp "$originals"/*.mp3 "$crate/"
rm -f "$work"/*.wav

bpm_property=10
none_lacking() { [ -z "$(files_lacking_tempo)" ]; }
marks() { collection_query "SELECT count(*) FROM PendingTagWrites" "$@" 2>/dev/null || echo 0; }
# as_found_after_the_kill: a copy of the killed program's collection with its
# journal rolled back, as the next start finds it (a reader that may not
# write cannot roll a journal back, and the program is not there to do it).
killed="$work/killed.tandrodb"
as_found_after_the_kill() {
  rm -f "$killed" "$killed-journal"
  cp "$collection_file" "$killed" || fail "the collection file could not be copied"
  [ -f "$collection_file-journal" ] && cp "$collection_file-journal" "$killed-journal"
  sqlite3 "$killed" "PRAGMA quick_check;" | grep -qx ok || fail "the killed program's collection is damaged"
}
# unmarked: the files that lack the collection's tempo without a marked write of it.
unmarked() {
  local path
  files_lacking_tempo "$killed" | while IFS= read -r path; do
    [ "$(collection_query "SELECT count(*) FROM PendingTagWrites p JOIN Music m ON m.id = p.trackID
                           WHERE p.property = $bpm_property AND m.fullpath = '${path//\'/\'\'}'" "$killed" 2>/dev/null)" = 1 ] || echo "$path"
  done
}
under_way() { [ "$(collection_query "SELECT count(*) FROM Music WHERE analysisStatus IN ('QU', 'ST')")" -ge 1 ]; }
# A track whose analysis the kill cut is listed as crashing: "Analyze All"
# over it asks first, and "OK" analyses it with the others.
question="Corrupted track(s) detected"
under_way_or_asked() { under_way || has_window_named "$question"; }
on_failure() {
  keep_file "$app_log" tag_writes_kill_app.log
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" tag_writes_kill_failure
}

set_window_geometry 0 0 1280 720
drop_and_start_again "$crate" 40 12
cut_off=0
for round in 1 2 3 4 5 6; do
  if [ "$round" -gt 1 ]; then
    # A new round starts where the first did: the files as lame wrote them,
    # no tempo in the collection, so that each analysis's write matters.
    stop_program
    cp "$originals"/*.mp3 "$crate/"
    sqlite3 "$collection_file" "UPDATE Music SET bpm = 0;" || fail "the tempi could not be taken out of the collection"
    start_program
    wait_for_layout || fail "the skin did not fill the window before round $round"
    wait_until 30 shows_rows_at_least 12 || fail "before round $round the table shows \"$(probe_titles)\", at least 12 rows expected"
  fi
  choose_analyze_all under_way_or_asked || fail "round $round: Analyze All did not start: $(collection_query "SELECT name, analysisStatus FROM Music" | paste -sd ' ')"
  if has_window_named "$question"; then
    answer_until_gone "$question" Return 30 || fail "round $round: \"OK\" did not close the question"
    wait_until 20 under_way || fail "round $round: \"OK\" started no analysis"
  fi
  started=$SECONDS
  let_run "$((RANDOM % 4)).$((RANDOM % 10))"   # the analysis runs on to a random moment
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  pid=""
  as_found_after_the_kill
  lacking=$(files_lacking_tempo "$killed" | wc -l)
  cut_off=$((cut_off + lacking))
  echo "round $round: killed $((SECONDS - started)) s into the analysis, $(collection_query "SELECT count(*) FROM Music WHERE analysisStatus = 'ST'" "$killed") analysed at the kill; $lacking files lack the collection's tempo, $(marks "$killed") writes marked"
  [ -z "$(unmarked)" ] || fail "round $round: these files lack the collection's tempo and no write of it is marked: $(unmarked | paste -sd '|')"

  # The next start makes the marked writes.
  start_program
  wait_for_layout || fail "the skin did not fill the window after kill $round"
  wait_until 30 shows_rows_at_least 12 || fail "after kill $round the table shows \"$(probe_titles)\", at least 12 rows expected"
  wait_until 120 none_lacking || fail "after kill $round the next start left these files without the collection's tempo: $(files_lacking_tempo | paste -sd '|')"
  if [ "$lacking" -gt 0 ]; then
    grep -q "^Tag writes left pending by the last run: [0-9]* written" "$app_log" \
      || fail "after kill $round the program did not say it made the writes left pending"
  fi
  assert_log_lacks "JUCE Assertion" "runtime error"
done
[ "$cut_off" -ge 1 ] || fail "none of the six kills came while a tag write waited: the analysis is too quick for this machine"
echo "the six kills cut off $cut_off tag writes, all made at the next starts"
written=$(collection_query "SELECT count(*) FROM Music WHERE bpm > 0")
echo "after the last start all $written tempi the collection holds are in the files"
screenshot_window "$home/after.png" && keep_screenshot "$home/after.png" tag_writes_kill
stop_program
[ "$(marks)" = 0 ] || fail "$(marks) tag writes are still marked as waiting after a whole run"
none_lacking || fail "after the last whole run these files lack the collection's tempo: $(files_lacking_tempo | paste -sd '|')"
echo "tag writes cut off by a kill are made at the next start"
