#!/usr/bin/env bash
# Missing tracks found again after the DJ moved the music folder: a folder
# Old (Album with three tracks, Other with one) is imported; between two
# starts Old moves to Backup/Old and Other's file is lost. File > "Resolve
# all missing tracks..." checks every track ("Checking Missing Collection
# Tracks..."), then the "Missing Tracks Resolver" lists the four missing
# rows. One Album row is relocated through the chooser (its new path typed
# in), "Yes" to the additional relocations finds the two other Album tracks,
# "Remove" takes Other out, and "The missing tracks have been resolved."
# closes the window. Seen from outside: the collection file's "fullpath"
# rows point into Backup/Old and Other's row is gone; after a restart the
# first row plays on deck A (JACK recording).
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
kept_prefix=missing_tracks
source "$(dirname "$0")/collection_checks.sh"
source "$(dirname "$0")/deck_checks.sh"
set_window_geometry 0 0 1280 720

old="$home/Old" backup="$home/Backup"
mkdir -p "$old/Album" "$old/Other" "$backup"
write_beat_wav "$old/Album/One Tone.wav" 120 20 440
write_beat_wav "$old/Album/Two Tone.wav" 120 20 550
write_beat_wav "$old/Album/Drei Töne.wav" 120 20 660
write_beat_wav "$old/Other/Lost.wav" 120 20 770

#------------------------------------------------------------------------------
# 1. The folder comes into the collection, then moves while the program is off.
start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_music "$old" 4
stop_program
mv "$old" "$backup/Old"
rm "$backup/Old/Other/Lost.wav"

#------------------------------------------------------------------------------
# 2. File > "Resolve all missing tracks...".
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
open_menu $((mx + 15)) $((my + mh / 2)) || fail "the File menu did not open"
checking_seen=0
click_menu_entry "Resolve all missing tracks..."
resolver_or_check() {
  has_window_named "Checking Missing Collection Tracks..." && checking_seen=1
  has_window_named "Missing Tracks Resolver"
}
wait_until 60 resolver_or_check || fail "no \"Missing Tracks Resolver\" window"
wait_for_window_drawn "Missing Tracks Resolver" || fail "the resolver was not drawn"
read -r wx wy <<<"$(window_origin "Missing Tracks Resolver")"
read -r ww wh <<<"$(window_size "Missing Tracks Resolver")"
echo "resolver at $wx $wy, $ww x $wh; the check's window seen: $checking_seen"
settle
screenshot "$home/resolver.png" "$wx" "$wy" "$ww" "$wh"
keep_screenshot "$home/resolver.png" missing_tracks_resolver
for n in 0 1 2 3; do resolver_row "$n" || fail "the resolver's row $n is empty"; done
resolver_row 4 && fail "the resolver lists a fifth row"

#------------------------------------------------------------------------------
# 3. The first row (an Album track) relocated through the chooser.
relocate_first_row "$backup/Old/Album"

# The question and the report are boxes of the resolver's name over it.
box_picture() {
  local line x y w h
  line=$(window_tree | grep '^ *0x[0-9a-f]* "Missing Tracks Resolver":' \
    | grep -v '  800x600+' | head -n 1 | sed 's/.*  \([0-9]*\)x\([0-9]*\)+\([0-9-]*\)+\([0-9-]*\)  .*/\1 \2 \3 \4/')
  read -r w h x y <<<"$line"
  [ -n "$x" ] && screenshot "$1" "$x" "$y" "$w" "$h"
}
wait_until 30 resolver_box_open || fail "no question about additional relocations"
settle
box_picture "$home/question.png" && keep_screenshot "$home/question.png" missing_tracks_question
press_key Return
box_closed() { ! resolver_box_open; }
# The report follows the question at once: a box whose picture differs.
report_shown() {
  resolver_box_open && box_picture "$home/report.png" \
    && [ "$(compare -metric AE "$home/question.png" "$home/report.png" null: 2>&1 | sed 's/ .*//')" != 0 ]
}
wait_until 60 report_shown || fail "no report of the additional relocations"
settle
box_picture "$home/report.png" && keep_screenshot "$home/report.png" missing_tracks_report
relocated() { [ "$(collection_query "SELECT count(*) FROM Music WHERE fullpath LIKE '$backup/Old/Album/%'")" = 3 ]; }
wait_until 30 relocated || fail "the Album tracks' paths: $(collection_query "SELECT fullpath FROM Music" | paste -sd '|')"
press_key Return
wait_until 30 box_closed || fail "the report stayed"

#------------------------------------------------------------------------------
# 4. The lost track is the one row left: "Remove" takes it out at once.
settle
screenshot "$home/left.png" "$wx" "$wy" "$ww" "$wh"
keep_screenshot "$home/left.png" missing_tracks_one_left
click $((wx + 100)) $((wy + 34)) 1
settle
click $((wx + 455)) $((wy + 584)) 1
wait_until 30 resolver_box_open || fail "no word that the missing tracks are resolved"
settle
box_picture "$home/resolved.png" && keep_screenshot "$home/resolved.png" missing_tracks_resolved
press_key Return
wait_until 30 resolver_gone || fail "the resolver stayed open"
gone() { [ "$(collection_query "SELECT count(*) FROM Music WHERE fileName = 'Lost.wav'")" = 0 ]; }
wait_until 30 gone || fail "the lost track is still in the collection"
stop_program
paths=$(collection_query "SELECT fullpath FROM Music ORDER BY fullpath" | sed "s|^$backup/Old/Album/||" | paste -sd '|')
[ "$paths" = "Drei Töne.wav|One Tone.wav|Two Tone.wav" ] || fail "the collection's paths after the resolution: $paths"

#------------------------------------------------------------------------------
# 5. After a restart the first row, found again, plays on deck A.
start_program
load_on_deck_a
start_recording "$home/played.wav"
start_playing A
record_for 4
stop_recording
levels=$(tone_levels "$home/played.wav" 1 3.5 440 550 660)
echo "$levels"
loudest=$(printf '%s\n' "$levels" | awk '$1 == "tone" { if (best == "" || $3 > best) best = $3 } END { print best }')
awk -v l="$loudest" 'BEGIN { exit !(l != "" && l > -30) }' || fail "deck A played none of the Album's tones: $levels"
assert_log_lacks "JUCE Assertion" "ThreadSanitizer" "runtime error"
stop_program
echo "four missing tracks: one relocated, two found again, one removed; the first row plays ($loudest dB)"
