#!/usr/bin/env bash
# A DJ coming from Windows brings a rekordbox collection: File > "Import
# Third Party Database..." with an XML of six tracks whose locations are
# rekordbox's file://localhost/C:/Music/Set/A/... and .../Set/B/..., three
# in each folder. Here the six files lie under one new folder with the same
# two subfolders. File > "Resolve all missing tracks..." lists the six; the
# first is relocated through the chooser, "Yes" to "Would you like to
# attempt additional missing tracks relocations using this folder?" finds
# the five others ("5 additional tracks were found.", read from the box),
# and "The missing tracks have been resolved." closes the resolver. Seen
# from outside: the collection file's six "fullpath" rows name the files in
# the new folder.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

moved="$home/From Windows/Set" && mkdir -p "$moved/A" "$moved/B"
entries="" id=20
for folder in A B; do
  for n in 1 2 3; do
    name="$folder$n Tune"
    write_silent_wav "$moved/$folder/$name.wav" 1
    id=$((id + 1))
    entries+="    <TRACK TrackID=\"$id\" Name=\"$name\" Artist=\"Win\" Kind=\"WAV File\" TotalTime=\"1\" AverageBpm=\"125.00\"
           Location=\"file://localhost/C:/Music/Set/$folder/${name// /%20}.wav\"/>
"
  done
done
cat >"$home/rekordbox.xml" <<EOF2
<?xml version="1.0" encoding="UTF-8"?>
<DJ_PLAYLISTS Version="1.0.0">
  <PRODUCT Name="rekordbox" Version="6.8.2" Company="AlphaTheta"/>
  <COLLECTION Entries="6">
$entries  </COLLECTION>
  <PLAYLISTS><NODE Type="0" Name="ROOT" Count="0"></NODE></PLAYLISTS>
</DJ_PLAYLISTS>
EOF2

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" windows_relocation_failure
  keep_file "$app_log" windows_relocation_app.log
}
query() { collection_query "$1"; }
# The program's boxes answer the probe with their title and message as one text.
box_says() { grep -qF "text:Missing_Tracks_Resolver._${1// /_}" "$probe_file"; }
box_said() { grep '^text:Missing_Tracks_Resolver' "$probe_file" | cut -d' ' -f1 | paste -sd '|'; }

#------------------------------------------------------------------------------
# 1. The import: six tracks at their Windows locations, missing here.
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 60 test -f "$collection_file" || fail "no collection file"
import_file "$home/rekordbox.xml"
six() { [ "$(query "SELECT count(*) FROM Music WHERE fullpath LIKE 'C:/Music/Set/_/%'")" = 6 ]; }
wait_until 60 six || fail "the collection's paths after the import: $(query "SELECT fullpath FROM Music" | paste -sd '|')"
wait_until 30 no_progress_window || true

#------------------------------------------------------------------------------
# 2. File > "Resolve all missing tracks...": the six listed, the first
#    relocated through the chooser, "Yes" finds the five others.
open_resolver 6 windows_relocation_resolver
relocate_first_row "$moved"
asking() { box_says "Would you like to attempt additional missing tracks relocations using this folder?"; }
wait_until 30 asking || fail "no question about additional relocations: $(box_said)"
settle
screenshot_window "$home/question.png"
press_key Return
found_five() { box_says "5 additional tracks were found."; }
wait_until 60 found_five || fail "the report after \"Yes\": $(box_said); paths $(query "SELECT fullpath FROM Music" | paste -sd '|')"
settle
screenshot_window "$home/report.png"
keep_screenshot "$home/report.png" windows_relocation_report
press_key Return
resolved_said() { box_says "The missing tracks have been resolved."; }
wait_until 30 resolved_said || fail "no word that the missing tracks are resolved: $(box_said)"
press_key Return
wait_until 30 resolver_gone || fail "the resolver stayed open"

#------------------------------------------------------------------------------
# 3. The collection file names the files in the new folder.
all_moved() { [ "$(query "SELECT count(*) FROM Music WHERE fullpath LIKE '$moved/_/__ Tune.wav'")" = 6 ]; }
wait_until 30 all_moved || fail "the collection's paths: $(query "SELECT fullpath FROM Music" | paste -sd '|')"
paths=$(query "SELECT substr(fullpath, length('$moved') + 2) FROM Music ORDER BY fullpath" | paste -sd '|')
[ "$paths" = "A/A1 Tune.wav|A/A2 Tune.wav|A/A3 Tune.wav|B/B1 Tune.wav|B/B2 Tune.wav|B/B3 Tune.wav" ] || fail "the collection's paths: $paths"
assert_log_lacks "JUCE Assertion" "ThreadSanitizer" "runtime error"
stop_program
echo "a Windows library's six tracks: one relocated through the chooser, the five others found with it"
