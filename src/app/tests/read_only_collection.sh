#!/usr/bin/env bash
# A collection on a volume that cannot be written (here the collection's
# folder mounted read-only, which holds for every user, root too): the start
# says "Collection opened read-only" once ("no change to it is saved"), the
# tracks are listed and a deck plays one; no refused write brings "Change not
# saved" after it (the program's own writes at the opening and at a deck's
# load, nor a title the DJ types, which shows for the session). The file's
# bytes stay as they were.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
source "$(dirname "$0")/deck_checks.sh"
kept_prefix=read_only_collection
start_dummy_jack
mkdir -p "$home/Music/tones"
write_beat_wav "$home/Music/tones/tone.wav" 120 20 440
set_window_geometry 0 0 1300 760

start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_music "$home/Music/tones" 1
stop_program

folder=$(dirname "$collection_file")
mount --bind "$folder" "$folder" 2>/dev/null && mount -o remount,ro,bind "$folder" 2>/dev/null \
  || { umount "$folder" 2>/dev/null; echo "no read-only mount can be made here"; exit 77; }
unmount() { umount -l "$folder" 2>/dev/null; }
on_failure() { screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" read_only_collection_failure; unmount; }
touch "$folder/probe" 2>/dev/null && fail "the read-only mount can be written"
before=$(md5sum <"$collection_file")

start_program
warning="Collection opened read-only"
wait_until 60 has_window_named "$warning" || fail "no \"$warning\" warning"
refused="Change not saved"
no_refusal() { ! has_window_named "$refused"; }
stays_for 2 no_refusal || fail "\"$refused\" came with the opening"
answer_until_gone "$warning" Return 30 || fail "the warning did not close"
wait_until 30 shows_rows 1 || fail "the table shows \"$(probe_titles)\", one row expected"
# What the program does by itself for some seconds: no refused write is told.
stays_for 5 no_refusal || fail "\"$refused\" came before any change"
# Loading a track on a deck and playing it changes nothing the DJ asked for.
load_on_deck_a
play A
stays_for 5 no_refusal || fail "\"$refused\" came after a deck load and play"
# A title the DJ types shows for the session (the opening said that no
# change is saved), and no refused write is told for it.
retitled() { shows_titles Renamed; }
for try in 1 2 3; do
  open_cell_editor tone name
  press_key ctrl+a
  type_text "Renamed"
  press_key Return
  wait_until 10 retitled && break
done
retitled || fail "the typed title did not show: $(probe_titles)"
# The collection's writer tries what is waiting every few seconds.
stays_for 8 no_refusal || fail "\"$refused\" came after the title"
unmount
kill -0 "$pid" || fail "the program ended"
stop_program
[ "$(md5sum <"$collection_file")" = "$before" ] || fail "the read-only collection file changed"
echo "a read-only collection is said so once, lists, plays and keeps its bytes"
