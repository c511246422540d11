#!/usr/bin/env bash
# Track edits on a full collection disk. The collection's folder is a small
# memory disk of its own (a tmpfs mounted in a user namespace the check runs
# in); the rows of "Steps" and "Filler 1" each fill a page of the file, so
# that a longer title needs a new page. Deck A holds "Steps"
# (120 BPM, analysed by the load). With the disk full (0 bytes left) a title
# typed into the track table is refused: the program says so once ("Track
# edits not written": "The disk is full: 1 track edit waits to be
# written.") and the file keeps the old title. Three "Move Beatgrid Left"
# in deck A's grid editor are refused too: the analysis file stays as it
# was, and nothing more is said. With room again both are written without
# a word: the collection holds the new title and the analysis file the
# moved grid.
# The disk full again, another title is said again; a quit from the File
# menu while it is still full shows "Track edits not saved" naming the
# track before the window goes, and ends with code 0. The next start, with
# room, shows the title that was written, and the one said lost is not there.
source "$(dirname "$0")/own_mount_namespace.sh"
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
source "$(dirname "$0")/collection_checks.sh"
source "$(dirname "$0")/deck_checks.sh"
kept_prefix=track_edits_full_disk
for tool in sqlite3 fallocate python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
set_window_geometry 0 0 1280 800

track="$home/Music/steps.wav"
mkdir -p "$home/Music"
write_tone_steps_wav "$track" 120
disk=$(dirname "$collection_file")
mkdir -p "$disk"
mount -t tmpfs -o size=4m tmpfs "$disk" || fail "no small disk could be mounted at $disk"
collection_holding "$track" "Steps" "Step Artist"
# The rows of "Steps" and "Filler 1" each fill a page on their own (a long
# comment, as another program may write it): a longer title needs a new page.
page_filling=$(printf 'n%.0s' $(seq 1 3800))
sqlite3 "$collection_file" "UPDATE Music SET comments = '$page_filling' WHERE name = 'Steps';" || fail "the track could not be filled in"
for n in $(seq 1 11); do
  comment=$([ "$n" = 1 ] && echo "$page_filling" || echo "Filler")
  sqlite3 "$collection_file" "INSERT INTO Music (name, artist, comments, fullpath, fileName)
    VALUES ('Filler $n', 'Filler Artist', '$comment', '$home/Music/filler$n.wav', 'filler$n.wav');" \
    || fail "the filler rows could not be stored"
done

title_of() { collection_query "SELECT name FROM Music WHERE fullpath = '$track'"; }
said_waiting() { grep -c "^Track edits not written: " "$app_log"; }
told_waiting() { has_window_named "Track edits not written"; }
fill() {
  local free
  free=$(df --output=avail -B1 "$disk" | tail -n 1)
  [ "$free" -le 0 ] || fallocate -l "$free" "$disk/.filler-$1" || fail "the small disk could not be filled"
  echo "left on the collection's disk: $(df --output=avail -B1 "$disk" | tail -n 1) bytes"
}
room() { rm -f "$disk"/.filler-*; }
analysis_file() { find "$disk" -type f \( -iname '*.xml' -o -iname '*.tqa*' -o -path '*Peak*' \) ! -name '.filler*' -newer "$track" | head -n 1; }
on_failure() {
  keep_file "$app_log" track_edits_full_disk_app.log
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" track_edits_full_disk_failure
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  pid=""
  umount "$disk" 2>/dev/null || true
}
# look_at name: the box with that title kept as a picture.
look_at() {
  wait_for_window_drawn "$1" || fail "the box \"$1\" is not drawn"
  local ax ay aw ah
  read -r ax ay <<<"$(window_origin "$1")"; read -r aw ah <<<"$(window_size "$1")"
  screenshot "$home/$2.png" "$ax" "$ay" "$aw" "$ah" && keep_screenshot "$home/$2.png" "track_edits_full_disk_$2"
}

start_program
load_on_deck_a
# load_on_deck_a returns once the menu took the click: the load and its
# analysis may still run (for seconds in a sanitized build). The file is
# looked for anew at each try, and taken once the collection holds the track
# as analysed (the analysis writes its file before that).
status_of() { collection_query "SELECT analysisStatus FROM Music WHERE fullpath = '$track'"; }
analysis_written() { [ -n "$(analysis_file)" ] && [ "$(status_of)" = EX ]; }
wait_until 60 analysis_written \
  || fail "the load wrote no analysis file: $(find "$disk" -type f | paste -sd ' '); the track's analysis is \"$(status_of)\""
grid_file=$(analysis_file)
echo "the track's analysis file: $grid_file"
cp "$grid_file" "$home/grid_before"
wait_until 20 shows_rows 12 || fail "the table shows \"$(probe_titles)\""

# Full: the title typed is refused and said once.
fill 1
# said text count: the text that many times, a space between.
said() { printf "$1 %.0s" $(seq 1 "$2") | sed 's/ $//'; }
new_title="Steps, $(said "the long edit of the night" 7)"
edit_cell Steps name "$new_title" told_waiting || fail "a title refused by the full disk said nothing; the collection holds \"$(title_of)\""
look_at "Track edits not written" waiting
grep -q "^Track edits not written: The disk is full: 1 track edit waits to be written\.$" "$app_log" \
  || fail "the words are: $(grep -A1 '^Track edits not written' "$app_log" | paste -sd '|')"
answer_until_gone "Track edits not written" Return 30 || fail "the box did not close"
[ "$(title_of)" = Steps ] || fail "the full disk holds the title \"$(title_of)\""

# Deck A's grid editor opened ("hideShowGridEditA"), three clicks on "Move
# Beatgrid Left" ("moveGridLeftA"): refused, kept, and nothing more said.
click_id hideShowGridEditA
wait_for_id moveGridLeftA 20 || fail "the grid editor shows no \"Move Beatgrid Left\""
for n in 1 2 3; do click_id moveGridLeftA; settle; done
screenshot_window "$home/editor.png" && keep_screenshot "$home/editor.png" track_edits_full_disk_grid_moved
stays_for 3 cmp -s "$grid_file" "$home/grid_before" || fail "the analysis file changed on the full disk"
[ "$(said_waiting)" = 1 ] || fail "the waiting edits were said $(said_waiting) times"
told_waiting && fail "a second box came for the grid moves"

# Room again: both are written, without a word.
room
title_written() { [ "$(title_of)" = "$new_title" ]; }
wait_until 60 title_written || fail "with room the collection still holds the title \"$(title_of)\""
grid_written() { ! cmp -s "$grid_file" "$home/grid_before"; }
wait_until 60 grid_written || fail "with room the analysis file still holds the old grid"
[ "$(said_waiting)" = 1 ] || fail "the waiting edits were said $(said_waiting) times"

# Full again: another title is said again, and the quit names the track.
fill 2
lost_title="Filler 1, $(said "an edit the full disk never takes" 6)"
filler_title() { collection_query "SELECT name FROM Music WHERE fileName = 'filler1.wav'"; }
edit_cell Filler_1 name "$lost_title" told_waiting || fail "the second refusal said nothing; the collection holds \"$(filler_title)\""
answer_until_gone "Track edits not written" Return 30 || fail "the second box did not close"
wait_for_id menuBar || fail "no menu bar shows"
read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
open_menu $((mx + 15)) $((my + mh / 2)) || fail "clicking \"File\" opened no menu"
click_menu_entry "Quit"
# The quit's own question first ("Always Ask Before Quitting"): Yes.
question="Quit Tandro DJ Kv?"
asked_or_told() { has_window_named "$question" || has_window_named "Track edits not saved"; }
wait_until 60 asked_or_told || fail "File > Quit showed nothing"
if has_window_named "$question"; then
  answer_until_gone "$question" Return 30 || fail "the quit's question did not close"
fi
wait_until 60 has_window_named "Track edits not saved" || fail "the quit on a full disk said nothing: $(grep 'Track edits' "$app_log" | paste -sd '|')"
look_at "Track edits not saved" not_saved
grep -q "^Track edits not saved: The disk is full: the edits of these tracks were not saved:$" "$app_log" \
  || fail "the quit's words are: $(grep -A2 '^Track edits not saved' "$app_log" | paste -sd '|')"
grep -A1 "^Track edits not saved: " "$app_log" | grep -qF "$lost_title" || fail "the quit's words do not name the track: $(grep -A2 '^Track edits not saved' "$app_log" | paste -sd '|')"
answer_until_gone "Track edits not saved" Return 30 || fail "the quit's box did not close"
wait_until 120 has_ended "$pid" || fail "the program did not end after the box"
wait "$pid"
rc=$?
pid=""
[ "$rc" = 0 ] || fail "exit code $rc"
assert_log_lacks "JUCE Assertion" "runtime error"

# The next start, with room: what was written is there; the lost edit was said.
room
[ "$(title_of)" = "$new_title" ] || fail "after the quit the collection holds the title \"$(title_of)\""
[ "$(filler_title)" = "Filler 1" ] || fail "the refused title was written after all: \"$(filler_title)\""
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_until 30 shows_rows 12 || fail "the table shows \"$(probe_titles)\""
probe_titles | tr ' ' '\n' | grep -qxF "${new_title// /_}" || fail "the table does not show the written title: $(probe_titles)"
probe_titles | tr ' ' '\n' | grep -qxF Filler_1 || fail "the table does not show the old title of the lost edit: $(probe_titles)"
screenshot_window "$home/after.png" && keep_screenshot "$home/after.png" track_edits_full_disk
grep -q "^Track edits not" "$app_log" && fail "with room the program still says: $(grep '^Track edits not' "$app_log" | head -n 1)"
stop_program
umount "$disk" 2>/dev/null || true
echo "a title and grid moves refused by the full disk were said once and written with room; a quit while full named the track whose edit was lost"
