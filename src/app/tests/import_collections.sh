#!/usr/bin/env bash
# Another DJ program's collection brought in through File > "Import Third
# Party Database...", watched from outside. The check writes the files from
# their formats: a rekordbox XML of three tracks on generated WAVs (one with
# a hot cue and a loop, a folder "Sets" of two playlists), a Traktor NML and
# a VirtualDJ database with a "Playlists" folder holding one ".m3u". Each
# path is typed into the chooser. The collection file then holds the three
# tracks with their titles and tempi, the hot cue and the loop in slots 9
# and 10, and under the playlists "import-Rekordbox" > "Sets" > the two
# lists in order. The same file again asks "Replace" or "Add": Add makes
# "import-Rekordbox (1)" and asks, once, whether the known tracks take the
# file's tags ("No" with "Don't ask me again." keeps them); "Cancel" imports
# nothing; "Replace" puts a new "import-Rekordbox" in place of the first,
# and "Yes" to each known track loads the file's tags. The NML and the
# database give "import-Traktor" (its list holding its track) and
# "import-VirtualDJ" with a list made from the ".m3u"; a text file named
# ".xml" shows the identification alert.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
command -v sox >/dev/null || fail "sox is missing (scripts/install-deps installs it)"
start_dummy_jack
set_window_geometry 0 0 1280 720

lib="$home/Library" && mkdir -p "$lib/Music" "$lib/vdj/Playlists"
for n in 1 2 3; do sox -q -n -r 44100 -c 2 -b 16 "$lib/Music/track $n.wav" synth 6 sine $((300 + n * 100)); done
# The locations as rekordbox writes them: file://localhost/ and the path, percent-encoded.
url() { python3 -c 'import sys, urllib.parse; print("file://localhost" + urllib.parse.quote(sys.argv[1]))' "$1"; }
cat >"$lib/rekordbox.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<DJ_PLAYLISTS Version="1.0.0">
  <PRODUCT Name="rekordbox" Version="6.6.4" Company="AlphaTheta"/>
  <COLLECTION Entries="3">
    <TRACK TrackID="11" Name="Alpha Tune" Artist="Ann" AverageBpm="124.00" TotalTime="6" Location="$(url "$lib/Music/track 1.wav")">
      <TEMPO Inizio="0.100" Bpm="124.00" Metro="4/4" Battito="1"/>
      <POSITION_MARK Name="" Type="0" Start="1.500" Num="0"/>
      <POSITION_MARK Name="" Type="4" Start="2.000" End="4.000" Num="1"/>
    </TRACK>
    <TRACK TrackID="12" Name="Beta Tune" Artist="Bob" AverageBpm="128.00" Location="$(url "$lib/Music/track 2.wav")"/>
    <TRACK TrackID="13" Name="Gamma Tune" Artist="Cid" AverageBpm="132.50" Location="$(url "$lib/Music/track 3.wav")"/>
  </COLLECTION>
  <PLAYLISTS>
    <NODE Type="0" Name="ROOT" Count="1">
      <NODE Type="0" Name="Sets" Count="2">
        <NODE Name="Warm" Type="1" KeyType="0" Entries="2"><TRACK Key="13"/><TRACK Key="11"/></NODE>
        <NODE Name="Peak" Type="1" KeyType="1" Entries="1"><TRACK Key="$(url "$lib/Music/track 2.wav")"/></NODE>
      </NODE>
    </NODE>
  </PLAYLISTS>
</DJ_PLAYLISTS>
EOF
# Traktor's locations: the volume, then folders each after "/:".
traktor_dir=$(printf '%s/' "$lib/Music" | sed 's|/|/:|g')
cat >"$lib/collection.nml" <<EOF
<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<NML VERSION="19"><HEAD COMPANY="www.native-instruments.com" PROGRAM="Traktor"></HEAD>
<COLLECTION ENTRIES="1">
<ENTRY TITLE="Traktor Tune" ARTIST="Tia"><LOCATION DIR="$traktor_dir" FILE="track 1.wav" VOLUME=""></LOCATION>
<TEMPO BPM="126.000000"></TEMPO><CUE_V2 NAME="n.n." TYPE="0" START="500.0" LEN="0.0" HOTCUE="0"></CUE_V2></ENTRY>
</COLLECTION>
<PLAYLISTS><NODE TYPE="FOLDER" NAME="\$ROOT"><SUBNODES COUNT="1">
<NODE TYPE="PLAYLIST" NAME="Traktor List"><PLAYLIST ENTRIES="1" TYPE="LIST">
<ENTRY><PRIMARYKEY TYPE="TRACK" KEY="${traktor_dir}track 1.wav"></PRIMARYKEY></ENTRY></PLAYLIST></NODE>
</SUBNODES></NODE></PLAYLISTS></NML>
EOF
cat >"$lib/vdj/database.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<VirtualDJ_Database Version="8.5">
 <Song FilePath="$lib/Music/track 3.wav" FileSize="1058444">
  <Display Title="VDJ Tune" Author="Vic"/><Infos SongLength="264600"/><BPM Bpm="20671.875"/>
 </Song>
</VirtualDJ_Database>
EOF
printf '#EXTM3U\n#EXTINF:10,Gamma Tune\n%s\n' "$lib/Music/track 3.wav" >"$lib/vdj/Playlists/Night.m3u"
printf 'Just a shopping list.\nxml\n' >"$lib/notes.xml"

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" import_collections_failure
  keep_file "$app_log" import_collections_app.log
  collection_query "SELECT p.id, p.parentID, p.name, (SELECT count(*) FROM PlaylistsTracks t WHERE t.playlistID = p.id) FROM Playlists p" >"$home/lists.txt" 2>&1
  keep_file "$home/lists.txt" import_collections_lists.txt
}
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 60 test -f "$collection_file" || fail "no collection file"

query() { collection_query "$1"; }
playlist_id() { query "SELECT id FROM Playlists WHERE name = '$1' ORDER BY id LIMIT 1"; }

#------------------------------------------------------------------------------
# 1. rekordbox.
import_file "$lib/rekordbox.xml" look
keep_screenshot "$home/chooser.png" import_collections_chooser
three() { [ "$(query "SELECT count(*) FROM Music")" = 3 ]; }
wait_until 60 three || fail "the collection holds $(query "SELECT count(*) FROM Music") tracks after the rekordbox import, 3 expected"
tags=$(query "SELECT name || '/' || artist || '/' || printf('%.2f', bpm) FROM Music ORDER BY name" | paste -sd '|')
[ "$tags" = "Alpha Tune/Ann/124.00|Beta Tune/Bob/128.00|Gamma Tune/Cid/132.50" ] || fail "the imported tracks: $tags"
cues=$(query "SELECT hex(cueLoops) FROM Music WHERE name = 'Alpha Tune'")
hot=$(python3 "$(dirname "$0")/cue_kicks.py" cue "$cues" 9)
loop=$(python3 "$(dirname "$0")/cue_kicks.py" cue "$cues" 10)
[ "${hot%.000}" = 1500 ] || fail "hot cue slot 9 holds $hot, 1500 ms expected (cueLoops $cues)"
[ "${loop%.000}" = 2000 ] || fail "slot 10 holds $loop, the loop from 2000 ms expected"
# The grid came with the track: its analysis document is on the disk once
# the rows are in the collection file (the rows are committed after it).
doc=$(find "$home" -name "track 1.wav.analysis" -print -quit)
[ -n "$doc" ] || fail "no analysis document of \"track 1.wav\" once the rekordbox rows are in the collection"
grep -q 'Tempo="124' "$doc" || fail "the analysis document of \"track 1.wav\" holds no tempo of 124: $(head -c 400 "$doc")"
imported() { [ -n "$(playlist_id "Peak")" ]; }
wait_until 30 imported || fail "no playlist \"Peak\": $(query "SELECT name FROM Playlists" | paste -sd '|')"
tree=$(query "SELECT p.name || '<' || coalesce(q.name, '') FROM Playlists p LEFT JOIN Playlists q ON q.id = p.parentID
              WHERE p.name IN ('import-Rekordbox', 'Sets', 'Warm', 'Peak') ORDER BY p.id" | paste -sd '|')
[ "$tree" = "import-Rekordbox<|Sets<import-Rekordbox|Warm<Sets|Peak<Sets" ] || fail "the imported playlist tree: $tree"
# list_titles name: the titles of the first playlist of that name, in list order.
list_titles() {
  query "SELECT group_concat(name, ',') FROM (SELECT m.name FROM PlaylistsTracks t JOIN Music m ON m.id = t.trackID
         WHERE t.playlistID = $(playlist_id "$1") ORDER BY t.trackNo)"
}
[ "$(list_titles Warm)" = "Gamma Tune,Alpha Tune" ] || fail "\"Warm\" holds $(list_titles Warm)"
[ "$(list_titles Peak)" = "Beta Tune" ] || fail "\"Peak\" holds $(list_titles Peak)"
wait_until 30 no_progress_window || true
screenshot_window "$home/after_rekordbox.png"
keep_screenshot "$home/after_rekordbox.png" import_collections_rekordbox

#------------------------------------------------------------------------------
# 2. The same file again, its titles changed: "Add" gives a second folder; the
#    tracks are known, and "No" with "Don't ask me again." ticked keeps their
#    tags without asking for the other two.
sed -i 's/Name="Beta Tune"/Name="Beta Renamed"/; s/Name="Gamma Tune"/Name="Gamma Renamed"/' "$lib/rekordbox.xml"
import_file "$lib/rekordbox.xml"
wait_until 60 has_window_named "import-Rekordbox" || fail "the second import asked nothing"
read -r qx qy <<<"$(window_origin "import-Rekordbox")"; read -r qw qh <<<"$(window_size "import-Rekordbox")"
screenshot "$home/replace_or_add.png" "$qx" "$qy" "$qw" "$qh"
keep_screenshot "$home/replace_or_add.png" import_collections_replace_or_add
answer_until_gone "import-Rekordbox" a 60 || fail "\"Add\" (its key a) did not close the question"
wait_until 60 has_window_named "track 1.wav" || fail "no question about the known track 1.wav"
# The question is listed before it is drawn where it stays (the last
# question's pixels can still be there): it is placed once drawn and settled.
wait_for_window_drawn "track 1.wav" || fail "the question about track 1.wav is not drawn"
wait_until 10 has_focus_named "track 1.wav" || true
settle
read -r qx qy <<<"$(window_origin "track 1.wav")"; read -r qw qh <<<"$(window_size "track 1.wav")"
screenshot "$home/load_tags.png" "$qx" "$qy" "$qw" "$qh"
keep_screenshot "$home/load_tags.png" import_collections_load_tags
# The toggle sits above the buttons, at the left: its text is clicked, once
# more if the first click was lost (the picture did not change).
ticked() {
  screenshot "$home/load_tags_ticked.png" "$qx" "$qy" "$qw" "$qh" \
    && ! [ "$(compare -metric AE "$home/load_tags.png" "$home/load_tags_ticked.png" null: 2>&1)" = 0 ]
}
for try in 1 2; do
  click $((qx + 110)) $((qy + qh - 70)) 1
  settle
  ticked && break
done
ticked || fail "clicking \"Don't ask me again.\" did not tick it"
keep_screenshot "$home/load_tags_ticked.png" import_collections_load_tags_ticked
answer_until_gone "track 1.wav" Escape 30 || fail "Escape did not close the question about track 1.wav"
added() { [ -n "$(playlist_id "import-Rekordbox (1)")" ] && [ "$(query "SELECT count(*) FROM Playlists WHERE name = 'Peak'")" = 2 ]; }
asked_again=0
watch_questions() {
  has_window_named "track 2.wav" && asked_again=1
  has_window_named "track 3.wav" && asked_again=1
  added
}
wait_until 60 watch_questions || fail "no \"import-Rekordbox (1)\" with its lists: $(query "SELECT name FROM Playlists" | paste -sd '|')"
[ "$asked_again" = 0 ] || fail "the question came again after \"Don't ask me again.\""
[ "$(query "SELECT count(*) FROM Music")" = 3 ] || fail "the second import duplicated tracks: $(query "SELECT count(*) FROM Music")"
kept=$(query "SELECT name FROM Music ORDER BY name" | paste -sd '|')
[ "$kept" = "Alpha Tune|Beta Tune|Gamma Tune" ] || fail "the known tracks took the file's tags after \"No\": $kept"

#------------------------------------------------------------------------------
# 2b. Once more, answered "Cancel": nothing is imported. The File menu opens
#     again only once the command has ended, so the counts are taken then.
lists_before=$(query "SELECT count(*) FROM Playlists")
first_folder=$(playlist_id "import-Rekordbox")
import_file "$lib/rekordbox.xml"
wait_until 60 has_window_named "import-Rekordbox" || fail "the third import asked nothing"
answer_until_gone "import-Rekordbox" Escape 30 || fail "\"Cancel\" did not close the question"
read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
open_menu $((mx + 15)) $((my + mh / 2)) || fail "the File menu did not open after \"Cancel\""
press_key Escape
has_window_named "track 1.wav" && fail "\"Cancel\" went on to the tracks"
[ "$(query "SELECT count(*) FROM Playlists")" = "$lists_before" ] \
  || fail "\"Cancel\" changed the playlists: $(query "SELECT name FROM Playlists" | paste -sd '|')"
[ -z "$(playlist_id "import-Rekordbox (2)")" ] || fail "\"Cancel\" made \"import-Rekordbox (2)\""
[ "$(query "SELECT count(*) FROM Music")" = 3 ] || fail "\"Cancel\" changed the tracks"

#------------------------------------------------------------------------------
# 2c. And "Replace": the first folder goes with its "Sets" and both lists, a
#     new "import-Rekordbox" takes its place; the known tracks are asked about
#     one by one and "Yes" loads the file's tags.
import_file "$lib/rekordbox.xml"
wait_until 60 has_window_named "import-Rekordbox" || fail "the fourth import asked nothing"
answer_until_gone "import-Rekordbox" r 60 || fail "\"Replace\" (its key r) did not close the question"
wait_until 60 has_window_named "track 1.wav" || fail "no question about the known track 1.wav after \"Replace\""
answers=0
answer_yes() {
  local n
  for n in 1 2 3; do
    if has_window_named "track $n.wav"; then answer_window "track $n.wav" Return; answers=$((answers + 1)); fi
  done
  return 0
}
replaced() {
  answer_yes
  local id
  id=$(playlist_id "import-Rekordbox")
  [ -n "$id" ] && [ "$id" != "$first_folder" ] && [ "$(query "SELECT count(*) FROM Playlists WHERE name = 'import-Rekordbox'")" = 1 ] \
    && [ "$(query "SELECT count(*) FROM Playlists WHERE name IN ('Sets', 'Warm', 'Peak')")" = 6 ] \
    && [ "$(query "SELECT count(*) FROM Playlists WHERE name = 'Warm' AND parentID IN
                   (SELECT id FROM Playlists WHERE name = 'Sets' AND parentID = $id)")" = 1 ]
}
wait_until 90 replaced || fail "\"Replace\" left: $(query "SELECT id || ':' || name || '<' || parentID FROM Playlists" | paste -sd '|')"
[ -z "$(query "SELECT id FROM Playlists WHERE parentID = $first_folder")" ] || fail "the replaced folder's lists are still there"
renamed() { answer_yes; [ "$(query "SELECT name FROM Music ORDER BY name" | paste -sd '|')" = "Alpha Tune|Beta Renamed|Gamma Renamed" ]; }
wait_until 30 renamed || fail "\"Yes\" did not load the file's tags: $(query "SELECT name FROM Music ORDER BY name" | paste -sd '|')"
[ "$(query "SELECT count(*) FROM Music")" = 3 ] || fail "\"Replace\" duplicated tracks"
replaced_warm=$(query "SELECT group_concat(name, ',') FROM (SELECT m.name FROM PlaylistsTracks t JOIN Music m ON m.id = t.trackID
                       WHERE t.playlistID = (SELECT w.id FROM Playlists w JOIN Playlists s ON s.id = w.parentID
                                             WHERE w.name = 'Warm' AND s.parentID = $(playlist_id "import-Rekordbox")) ORDER BY t.trackNo)")
[ "$replaced_warm" = "Gamma Renamed,Alpha Tune" ] || fail "the new \"Warm\" holds $replaced_warm"
screenshot_window "$home/after_replace.png"
keep_screenshot "$home/after_replace.png" import_collections_replaced

#------------------------------------------------------------------------------
# 3. Traktor and VirtualDJ: their folders, and the ".m3u" beside the database.
# answered_until name key condition...: a key pressed as a question takes
# the focus can miss it, so while the question stays it is answered again,
# until the condition holds.
answered_until() {
  local name=$1 key=$2
  shift 2
  if has_window_named "$name"; then answer_window "$name" "$key"; fi
  "$@"
}
import_file "$lib/collection.nml"
wait_until 60 has_window_named "track 1.wav" || true
traktor() { [ "$(query "SELECT count(*) FROM Playlists p JOIN Playlists q ON q.id = p.parentID
                        WHERE p.name = 'Traktor List' AND q.name = 'import-Traktor'")" = 1 ]; }
wait_until 60 answered_until "track 1.wav" Escape traktor || fail "no \"import-Traktor\" > \"Traktor List\": $(query "SELECT name FROM Playlists" | paste -sd '|')"
# The list is made before its rows are written: its rows are waited for.
traktor_filled() { [ "$(list_titles "Traktor List")" = "Alpha Tune" ]; }
wait_until 30 traktor_filled || fail "\"Traktor List\" holds $(list_titles "Traktor List")"
import_file "$lib/vdj/database.xml"
wait_until 60 has_window_named "track 3.wav" || true
vdj() { [ "$(query "SELECT count(*) FROM Playlists p JOIN Playlists q ON q.id = p.parentID
                    WHERE p.name = 'Night' AND q.name = 'import-VirtualDJ'")" = 1 ]; }
wait_until 60 answered_until "track 3.wav" Escape vdj || fail "no \"import-VirtualDJ\" > \"Night\": $(query "SELECT name FROM Playlists" | paste -sd '|')"
night_filled() { [ "$(list_titles Night)" = "Gamma Renamed" ]; }
wait_until 30 night_filled || fail "\"Night\" holds $(list_titles Night)"
[ "$(query "SELECT count(*) FROM Music")" = 3 ] || fail "the other programs' files duplicated tracks"

#------------------------------------------------------------------------------
# 4. A text file named ".xml": the identification alert, nothing imported.
import_file "$lib/notes.xml"
wait_until 30 has_window_named "Import Third Party Database" || fail "no alert for a file of no known kind"
wait_until 10 window_drawn "Import Third Party Database" || true
read -r qx qy <<<"$(window_origin "Import Third Party Database")"; read -r qw qh <<<"$(window_size "Import Third Party Database")"
screenshot "$home/not_identified.png" "$qx" "$qy" "$qw" "$qh"
keep_screenshot "$home/not_identified.png" import_collections_not_identified
answer_until_gone "Import Third Party Database" Return 30 || fail "the alert did not close"
[ "$(query "SELECT count(*) FROM Music")" = 3 ] || fail "the text file changed the collection"
screenshot_window "$home/after_all.png"
keep_screenshot "$home/after_all.png" import_collections_after_all
stop_program
echo "imported: rekordbox (3 tracks, a cue and a loop, Sets > Warm, Peak), again as \"import-Rekordbox (1)\" with the tags kept, cancelled, replaced with the tags loaded, Traktor and VirtualDJ with their lists; a text file refused"
