#!/usr/bin/env bash
# A rekordbox library whose lists name the entries the import refuses, in
# through File > "Import Third Party Database...": beside four plain WAVs its
# TRACK locations hold a line break written as "%0A", as "&#10;", as "&#13;"
# and as the byte itself, and one is a Windows path with backslashes; the
# list "All" names all nine, the list "Refused" only refused ones (one of
# them twice). Seen from outside: the one box counts the five refused
# entries by reason, the ten list entries left out and the list made empty;
# the collection file holds the four WAVs and no track without a location;
# "All" holds the four, "Refused" is there and empty. Then two rows an
# earlier import left with no location (fullpath NULL) are put into the
# file: the next start says so in the log and removes nothing; File >
# "Resolve all missing tracks..." lists them as missing, "Remove" takes
# them out, and the WAVs stay.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
kept_prefix=refused_list_entries
source "$(dirname "$0")/collection_checks.sh"
set_window_geometry 0 0 1280 720

music="$home/Music/Plain"
mkdir -p "$music"
for n in 1 2 3 4; do write_beat_wav "$music/plain$n.wav" 120 4 $((300 + n * 100)); done
url() { python3 -c 'import sys, urllib.parse; print("file://localhost" + urllib.parse.quote(sys.argv[1]), end="")' "$1"; }
here=$(url "$music")
# printf's %b is not used: the raw line break goes in as the byte itself.
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<DJ_PLAYLISTS Version="1.0.0">\n'
  printf '<PRODUCT Name="rekordbox" Version="6.8.2" Company="AlphaTheta"/>\n<COLLECTION Entries="9">\n'
  printf '<TRACK TrackID="1" Name="Refused One" Kind="WAV File" Location="%s/L1%%0A.wav"/>\n' "$here"
  printf '<TRACK TrackID="2" Name="Refused Two" Kind="WAV File" Location="%s/L2&#10;.wav"/>\n' "$here"
  printf '<TRACK TrackID="3" Name="Refused Three" Kind="WAV File" Location="%s/L3&#13;.wav"/>\n' "$here"
  printf '<TRACK TrackID="4" Name="Refused Four" Kind="WAV File" Location="%s/L4\n.wav"/>\n' "$here"
  printf '<TRACK TrackID="5" Name="Refused Five" Kind="WAV File" Location="file://localhost/C:\\Music\\L\\L6.wav"/>\n'
  for n in 1 2 3 4; do
    printf '<TRACK TrackID="%d" Name="Plain %d" Kind="WAV File" TotalTime="4" Location="%s"/>\n' $((5 + n)) "$n" "$(url "$music/plain$n.wav")"
  done
  printf '</COLLECTION>\n<PLAYLISTS><NODE Type="0" Name="ROOT" Count="2">\n<NODE Name="All" Type="1" KeyType="0" Entries="9">'
  for k in 1 2 3 4 5 6 7 8 9; do printf '<TRACK Key="%d"/>' "$k"; done
  printf '</NODE>\n<NODE Name="Refused" Type="1" KeyType="0" Entries="5">'
  for k in 1 3 1 4 5; do printf '<TRACK Key="%d"/>' "$k"; done
  printf '</NODE>\n</NODE></PLAYLISTS></DJ_PLAYLISTS>\n'
} >"$home/rekordbox.xml"
grep -c 'L4$' "$home/rekordbox.xml" >/dev/null || fail "the raw line break did not go into the file"

query() { collection_query "$1"; }
on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" refused_list_entries_failure
  keep_file "$app_log" refused_list_entries_app.log
}

#------------------------------------------------------------------------------
# 1. The import and its one box.
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
import_file "$home/rekordbox.xml"
wait_until 60 window_says "5 entries of the collection were not imported:" \
  || fail "no end message counting the entries left out: $(probe_text | paste -sd '|')"
for said in "3 entries whose location holds a line break" "2 entries whose location names no file" \
            "10 playlist entries name a track that was not imported" \
            "1 playlist was made empty, since each of its entries names a track that was not imported: \"import-Rekordbox/Refused\""; do
  window_says "$said" || fail "the end message does not say \"$said\": $(probe_text | paste -sd '|')"
done
settle
read -r qx qy <<<"$(window_origin "Import Third Party Database")"; read -r qw qh <<<"$(window_size "Import Third Party Database")"
screenshot "$home/box.png" "$qx" "$qy" "$qw" "$qh"
keep_screenshot "$home/box.png" refused_list_entries_box
boxes=$(window_tree | grep -c '"Import Third Party Database":')
[ "$boxes" = 1 ] || fail "$boxes boxes of the import, one expected"
answer_until_gone "Import Third Party Database" Return 30 || fail "the end message did not close"
import_logged '10 playlist entries name a track that was not imported: left out of their playlists'
plain="$music/plain1.wav|$music/plain2.wav|$music/plain3.wav|$music/plain4.wav"
wait_for_paths "$plain"
[ "$(query "SELECT count(*) FROM Music WHERE fullpath IS NULL OR trim(fullpath) = ''")" = 0 ] || fail "a track without a location came in"
list_of() { query "SELECT group_concat(name, '|') FROM (SELECT m.name FROM PlaylistsTracks t JOIN Music m ON m.id = t.trackID
                   JOIN Playlists p ON p.id = t.playlistID WHERE p.name = '$1' ORDER BY t.trackNo)"; }
[ "$(list_of All)" = "Plain 1|Plain 2|Plain 3|Plain 4" ] || fail "\"All\" holds $(list_of All)"
[ "$(query "SELECT count(*) FROM Playlists WHERE name = 'Refused'")" = 1 ] || fail "the list \"Refused\" was not made"
[ -z "$(list_of Refused)" ] || fail "\"Refused\" holds $(list_of Refused)"
stop_program

#------------------------------------------------------------------------------
# 2. Rows an earlier import left without a location open as missing tracks.
sqlite3 "$collection_file" "INSERT INTO Music (name, artist) VALUES ('Old Nowhere', 'Earlier'), ('Old Elsewhere', 'Earlier');" \
  || fail "the old rows could not be put into the collection"
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
logged() { grep -qF "collection.tandrodb holds 2 tracks without a location, shown as missing" "$app_log"; }
wait_until 60 logged || fail "the log does not count the tracks without a location: $(grep -i 'location' "$app_log" | tail -n 5)"
wait_until 30 shows_rows_at_least 6 || fail "the table shows $(probe_titles | wc -w) rows, 6 expected"
settle
screenshot_window "$home/opened.png"
keep_screenshot "$home/opened.png" refused_list_entries_opened
[ "$(query "SELECT count(*) FROM Music")" = 6 ] || fail "the opening removed tracks by itself: $(stored_paths)"
open_resolver 2 refused_list_entries_resolver
# "Remove" takes the selected row out at once; the second row follows.
for left in 1 0; do
  click $((wx + 100)) $((wy + 34)) 1
  settle
  click $((wx + 455)) $((wy + 584)) 1
  fewer() { [ "$(query "SELECT count(*) FROM Music WHERE fullpath IS NULL")" = "$left" ]; }
  wait_until 30 fewer || fail "\"Remove\" left $(query "SELECT count(*) FROM Music WHERE fullpath IS NULL") rows without a location"
done
wait_until 30 resolver_box_open || fail "no word that the missing tracks are resolved"
press_key Return
wait_until 30 resolver_gone || fail "the resolver stayed open"
stores_paths "$plain" || fail "after the removal the collection holds $(stored_paths), $plain expected"
assert_log_lacks "JUCE Assertion" "ThreadSanitizer" "runtime error"
stop_program
echo "the refused entries came in neither as tracks nor through a list, the box counted them, and the rows without a location opened as missing and went only when removed"
