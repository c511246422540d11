#!/usr/bin/env bash
# A DJ brings a rekordbox collection of two libraries, one written on
# Windows (file://localhost/C:/Music/...) and one on a Mac
# (file://localhost/Users/dj/Music/...), and has since moved the files:
# the Techno folder's files went into one folder "Flat" beside those of
# nothing else, and the folder "Album B" was renamed "Album B (2019)".
# "House Intro" of the House folder shares its file name with Techno's
# intro, "A one" of Album A with Album B's first track; in Flat a FIFO
# F2.wav and a link F3.wav to /etc/passwd bear the names of two Techno
# tracks. File > "Resolve all missing tracks...": "Techno Two" relocated
# into Flat through the chooser, "Yes" to "Would you like to attempt
# additional missing tracks relocations using this folder?" finds Techno's
# intro and third track ("2 additional tracks were found."); "B two"
# relocated into "Album B (2019)", "Yes" finds B one ("One additional
# track was found."); the same for the Mac's library. Seen from outside:
# the collection file names the moved files for those tracks, and House
# Intro, A one and the tracks of the FIFO's and the link's names keep the
# locations the library wrote.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
kept_prefix=relocation_folders
start_dummy_jack
set_window_geometry 0 0 1280 720

# The files here: each library's moved folders, with the FIFO and the link.
for side in "" "Mac/"; do
  flat="$home/${side}Flat" album="$home/${side}Album B (2019)"
  mkdir -p "$flat" "$album"
  for name in "01 Intro" "T2 Tune" "T3 Tune"; do write_silent_wav "$flat/$name.wav" 1; done
  for name in "01 Track" "02 Track"; do write_silent_wav "$album/$name.wav" 1; done
  mkfifo "$flat/F2.wav"
  ln -s /etc/passwd "$flat/F3.wav"
done

# The collection: the two tracks relocated through the chooser first, in the
# order the resolver lists them, then the others.
entries="" id=20
add_entry() { # title, location below the library's Music folder, library root
  id=$((id + 1))
  entries+="    <TRACK TrackID=\"$id\" Name=\"$1\" Artist=\"DJ\" Kind=\"WAV File\" TotalTime=\"1\"
           Location=\"file://localhost/$3${2// /%20}\"/>
"
}
for root in "C:/Music/" "Users/dj/Music/"; do
  add_entry "Techno Two" "Techno/T2 Tune.wav" "$root"
  add_entry "B two" "Album B/02 Track.wav" "$root"
done
for root in "C:/Music/" "Users/dj/Music/"; do
  add_entry "House Intro" "House/01 Intro.wav" "$root"
  add_entry "Techno Intro" "Techno/01 Intro.wav" "$root"
  add_entry "Techno Three" "Techno/T3 Tune.wav" "$root"
  add_entry "Techno Fifo" "Techno/F2.wav" "$root"
  add_entry "Techno Link" "Techno/F3.wav" "$root"
  add_entry "A one" "Album A/01 Track.wav" "$root"
  add_entry "B one" "Album B/01 Track.wav" "$root"
done
write_rekordbox_tracks "$home/rekordbox.xml" 18 "$entries"

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" relocation_folders_failure
  keep_file "$app_log" relocation_folders_app.log
}
query() { collection_query "$1"; }
paths() { query "SELECT name || ' = ' || replace(fullpath, '$home/', '') FROM Music ORDER BY id" | paste -sd '|'; }
box_says() { resolver_box_says "$1"; }
box_said() { resolver_box_said; }
asking() { box_says "Would you like to attempt additional missing tracks relocations using this folder?"; }
box_gone() { ! resolver_box_open; }
report=""
reported() { box_says "$report"; }

# relocate_and_find folder report picture: the resolver's first row relocated
# into the folder, "Yes" to the question, the report read and closed.
relocate_and_find() {
  relocate_first_row "$1"
  wait_until 30 asking || fail "no question about additional relocations after $1: $(box_said)"
  press_key Return
  report="$2"
  wait_until 60 reported || fail "the report after \"Yes\" for $1: $(box_said); paths $(paths)"
  settle
  screenshot_window "$home/$3.png"
  keep_screenshot "$home/$3.png" "relocation_folders_$3"
  press_key Return
  wait_until 30 box_gone || fail "the report stayed: $(box_said)"
  settle
}

#------------------------------------------------------------------------------
# 1. The import: eighteen tracks at their Windows and Mac locations, missing here.
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 60 test -f "$collection_file" || fail "no collection file"
import_file "$home/rekordbox.xml"
imported() { [ "$(query "SELECT count(*) FROM Music WHERE fullpath LIKE 'C:/Music/%' OR fullpath LIKE '/Users/dj/Music/%'")" = 18 ]; }
wait_until 60 imported || fail "the collection's paths after the import: $(paths)"
wait_until 30 no_progress_window || true

#------------------------------------------------------------------------------
# 2. File > "Resolve all missing tracks...": each library's Techno Two and
#    B two relocated, "Yes" each time.
open_resolver 18 relocation_folders_resolver
relocate_and_find "$home/Flat" "2 additional tracks were found." windows_techno
relocate_and_find "$home/Album B (2019)" "One additional track was found." windows_album
relocate_and_find "$home/Mac/Flat" "2 additional tracks were found." mac_techno
relocate_and_find "$home/Mac/Album B (2019)" "One additional track was found." mac_album
press_key Escape
wait_until 30 resolver_gone || fail "the resolver stayed open after Escape"

#------------------------------------------------------------------------------
# 3. The collection file: each moved track names its own file here, the
#    others keep their libraries' locations.
expected=""
for side in "C:/Music/|" "/Users/dj/Music/|Mac/"; do
  root=${side%|*} here=${side#*|}
  expected+="Techno Two = ${here}Flat/T2 Tune.wav|B two = ${here}Album B (2019)/02 Track.wav|"
done
for side in "C:/Music/|" "/Users/dj/Music/|Mac/"; do
  root=${side%|*} here=${side#*|}
  expected+="House Intro = ${root}House/01 Intro.wav|Techno Intro = ${here}Flat/01 Intro.wav|Techno Three = ${here}Flat/T3 Tune.wav|"
  expected+="Techno Fifo = ${root}Techno/F2.wav|Techno Link = ${root}Techno/F3.wav|"
  expected+="A one = ${root}Album A/01 Track.wav|B one = ${here}Album B (2019)/01 Track.wav|"
done
expected=${expected%|}
written() { [ "$(paths)" = "$expected" ]; }
wait_until 30 written || fail "the collection's paths: $(paths)"
[ -p "$home/Flat/F2.wav" ] && [ -L "$home/Flat/F3.wav" ] || fail "the FIFO or the link in Flat changed"
assert_log_lacks "JUCE Assertion" "ThreadSanitizer" "runtime error"
stop_program
echo "two libraries' moved folders: each relocated track brought its own folder's tracks, House Intro, A one, the FIFO's and the link's tracks stayed missing"
