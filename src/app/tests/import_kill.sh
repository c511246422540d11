#!/usr/bin/env bash
# A kill during File > "Import Third Party Database..." of a rekordbox file
# of 5,000 tracks (their files on another disk, so shown missing) with an
# "All" list of every track and 20 lists of 250 under "Sets". Once the 5,000
# tracks are in the collection file the program is killed (SIGKILL). The
# lists left in the file are whole or not there at all; the next start says
# which import was cut short ("Import stopped", naming the file), and its
# "OK" imports it again: every list then holds all its entries, once.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
source "$(dirname "$0")/collection_checks.sh"
set_window_geometry 0 0 1280 720

lib="$home/Library" && mkdir -p "$lib"
python3 - "$lib/rekordbox.xml" <<'PY' || fail "the rekordbox file could not be written"
import sys
tracks, lists, per = 5000, 20, 250
out = ['<?xml version="1.0" encoding="UTF-8"?>', '<DJ_PLAYLISTS Version="1.0.0">',
       '<PRODUCT Name="rekordbox" Version="6.6.4" Company="AlphaTheta"/>', '<COLLECTION Entries="%d">' % tracks]
for i in range(1, tracks + 1):
    out.append('<TRACK TrackID="%d" Name="Tune %d" Artist="Artist %d" AverageBpm="%d.00" Location="file://localhost/Volumes/Gig/Music/tune%d.mp3"/>'
               % (i, i, i % 97, 100 + i % 40, i))
out.append('</COLLECTION><PLAYLISTS><NODE Type="0" Name="ROOT" Count="2">')
out.append('<NODE Name="All" Type="1" KeyType="0" Entries="%d">%s</NODE>' % (tracks, "".join('<TRACK Key="%d"/>' % i for i in range(1, tracks + 1))))
out.append('<NODE Type="0" Name="Sets" Count="%d">' % lists)
for n in range(lists):
    out.append('<NODE Name="Set %d" Type="1" KeyType="0" Entries="%d">%s</NODE>'
               % (n + 1, per, "".join('<TRACK Key="%d"/>' % (n * per + k + 1) for k in range(per))))
out.append('</NODE></NODE></PLAYLISTS></DJ_PLAYLISTS>')
open(sys.argv[1], "w").write("\n".join(out))
PY

query() { collection_query "$1"; }
# lists_state: each list of the import as "name=entries", in name order.
lists_state() {
  query "SELECT p.name || '=' || (SELECT count(*) FROM PlaylistsTracks t WHERE t.playlistID = p.id) FROM Playlists p
         WHERE p.folder = 0 AND (p.name = 'All' OR p.name LIKE 'Set %') ORDER BY p.name"
}
# whole_or_none: every list there holds all its entries ("All" 5,000, each set 250).
whole_or_none() {
  lists_state | awk -F= '{ want = $1 == "All" ? 5000 : 250; if ($2 != want) { print "\"" $1 "\" holds " $2 " of " want; bad = 1 } }
                         END { exit bad }'
}
all_whole() { [ "$(lists_state | wc -l)" = 21 ] && whole_or_none >/dev/null; }
tracks_in() { [ "$(query "SELECT count(*) FROM Music")" = 5000 ]; }

on_failure() {
  keep_file "$app_log" import_kill_app.log
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" import_kill_failure
  lists_state >"$home/lists.txt" 2>&1 && keep_file "$home/lists.txt" import_kill_lists.txt
}

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 60 test -f "$collection_file" || fail "no collection file"
import_file "$lib/rekordbox.xml"
wait_until 120 tracks_in || fail "the collection holds $(query "SELECT count(*) FROM Music") tracks, the 5,000 never came in"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""
echo "killed with $(lists_state | wc -l) of the import's 21 lists in the collection file"
bad=$(whole_or_none) || fail "the kill left lists without their entries: $(printf '%s' "$bad" | paste -sd ';')"
record="$collection_file.importing-library"
[ -f "$record" ] || all_whole || fail "the import was cut short and nothing records it"

# The next start names the import that was cut short (asked as the
# collection opens, before the window is filled), and "OK" makes it again.
start_program
if all_whole; then
  echo "the kill came after the import had ended: nothing to finish"
else
  wait_until 120 has_window_named "Import stopped" || fail "the next start said nothing of the import cut short"
  grep -qF "Import stopped: The import of $lib/rekordbox.xml was stopped before it ended" "$app_log" \
    || fail "the question does not name the library: $(grep 'Import stopped' "$app_log")"
  wait_for_window_drawn "Import stopped" || fail "the question is not drawn"
  read -r ax ay <<<"$(window_origin "Import stopped")"; read -r aw ah <<<"$(window_size "Import stopped")"
  screenshot "$home/question.png" "$ax" "$ay" "$aw" "$ah" && keep_screenshot "$home/question.png" import_kill_question
  answer_until_gone "Import stopped" Return 60 || fail "\"OK\" did not close the question"
  wait_until 180 all_whole || fail "after \"OK\" the lists are $(lists_state | paste -sd ' ')"
fi
wait_for_layout || fail "the skin did not fill the window after the kill"
[ "$(query "SELECT count(*) FROM Music")" = 5000 ] || fail "the collection holds $(query "SELECT count(*) FROM Music") tracks, 5000 expected"
[ "$(query "SELECT count(*) FROM Playlists WHERE name = 'import-Rekordbox'")" = 1 ] \
  || fail "the import's folder is there $(query "SELECT count(*) FROM Playlists WHERE name = 'import-Rekordbox'") times"
wait_until 60 no_progress_window || fail "the import's progress window stayed"
screenshot_window "$home/after.png" && keep_screenshot "$home/after.png" import_kill
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
[ ! -f "$record" ] || fail "the import's record stayed after it ended"
echo "an import killed after its tracks went in leaves its lists whole or none, and the next start makes it again"
