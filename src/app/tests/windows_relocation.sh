#!/usr/bin/env bash
# A DJ coming from Windows brings a rekordbox collection: File > "Import
# Third Party Database..." with an XML of six tracks whose locations are
# rekordbox's file://localhost/C:/Music/Set/A/... and .../Set/B/..., three
# in each folder. Here the six files lie under one new folder with the same
# two subfolders. File > "Resolve all missing tracks..." lists the six; the
# first is relocated through the chooser, "Yes" to "Would you like to
# attempt additional missing tracks relocations using this folder?" finds
# the five others ("5 additional tracks were found.", read from the box).
# A seventh track of another Windows folder, whose file lies alone in a
# folder here, and an eighth whose file is nowhere stay listed; the seventh
# relocated there, "Yes" finds nothing more ("No additional tracks were
# found."), and Escape closes the resolver. Seen from outside: the
# collection file's seven "fullpath" rows name the files here, the eighth
# keeps its Windows location.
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
lonely="$home/Lonely" && mkdir -p "$lonely"
write_silent_wav "$lonely/Lone Tune.wav" 1
entries+="    <TRACK TrackID=\"30\" Name=\"Lone Tune\" Artist=\"Win\" Kind=\"WAV File\" TotalTime=\"1\"
           Location=\"file://localhost/C:/Elsewhere/Lone%20Tune.wav\"/>
    <TRACK TrackID=\"31\" Name=\"Zero Tune\" Artist=\"Win\" Kind=\"WAV File\" TotalTime=\"1\"
           Location=\"file://localhost/C:/Elsewhere/Zero%20Tune.wav\"/>
"
write_rekordbox_tracks "$home/rekordbox.xml" 8 "$entries"

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" windows_relocation_failure
  keep_file "$app_log" windows_relocation_app.log
}
query() { collection_query "$1"; }
box_says() { resolver_box_says "$1"; }
box_said() { resolver_box_said; }

#------------------------------------------------------------------------------
# 1. The import: six tracks at their Windows locations, missing here.
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 60 test -f "$collection_file" || fail "no collection file"
import_file "$home/rekordbox.xml"
imported() { [ "$(query "SELECT count(*) FROM Music WHERE fullpath LIKE 'C:/%'")" = 8 ]; }
wait_until 60 imported || fail "the collection's paths after the import: $(query "SELECT fullpath FROM Music" | paste -sd '|')"
wait_until 30 no_progress_window || true

#------------------------------------------------------------------------------
# 2. File > "Resolve all missing tracks...": the eight listed, the first
#    relocated through the chooser, "Yes" finds the five others of its folder.
open_resolver 8 windows_relocation_resolver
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
box_gone() { ! resolver_box_open; }
wait_until 30 box_gone || fail "the report stayed: $(box_said)"

#------------------------------------------------------------------------------
# 3. The lone track, the first of the two rows left, relocated into a
#    folder that holds no other file of the library: "Yes" finds nothing more.
settle
resolver_row_now 1 || fail "the resolver's rows left are not two"
resolver_row_now 2 && fail "the resolver lists more than the two tracks of the other folder"
relocate_first_row "$lonely"
wait_until 30 asking || fail "no question about additional relocations for the lone track: $(box_said)"
press_key Return
found_none() { box_says "No additional tracks were found."; }
wait_until 60 found_none || fail "the report after \"Yes\" for the lone track: $(box_said)"
settle
screenshot_window "$home/none.png"
keep_screenshot "$home/none.png" windows_relocation_none_found
press_key Return
wait_until 30 box_gone || fail "the report stayed: $(box_said)"
settle
resolver_row_now 0 || fail "the track whose file is nowhere is not listed"
resolver_row_now 1 && fail "the resolver lists more than the track whose file is nowhere"
press_key Escape
wait_until 30 resolver_gone || fail "the resolver stayed open after Escape"

#------------------------------------------------------------------------------
# 4. The collection file names the files here.
all_moved() { [ "$(query "SELECT count(*) FROM Music WHERE fullpath LIKE '$home/%'")" = 7 ]; }
wait_until 30 all_moved || fail "the collection's paths: $(query "SELECT fullpath FROM Music" | paste -sd '|')"
paths=$(query "SELECT replace(fullpath, '$home/', '') FROM Music ORDER BY fullpath LIKE 'C:%', fullpath" | paste -sd '|')
[ "$paths" = "From Windows/Set/A/A1 Tune.wav|From Windows/Set/A/A2 Tune.wav|From Windows/Set/A/A3 Tune.wav|From Windows/Set/B/B1 Tune.wav|From Windows/Set/B/B2 Tune.wav|From Windows/Set/B/B3 Tune.wav|Lonely/Lone Tune.wav|C:/Elsewhere/Zero Tune.wav" ] \
  || fail "the collection's paths: $paths"
assert_log_lacks "JUCE Assertion" "ThreadSanitizer" "runtime error"
stop_program
echo "a Windows library's six tracks: one relocated through the chooser, the five others found with it; a lone one found nothing more"
