#!/usr/bin/env bash
# The File tab: the computer's folders in the browser. With a music folder
# holding two subfolders, a 440 Hz track and a text file, a click on the node
# dock's File entry shows the drives with the music folder opened and its one
# track (the text file is no track); a click on the open/close box left of
# the subfolder "Zebra" shows its folder "Inner" and another hides it again;
# the row's "Load in Player A" imports
# exactly that file into the collection on its way to the deck, and deck A
# plays the tone.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
source "$(dirname "$0")/hearing.sh"
kept_prefix=file_tab
start_dummy_jack
set_window_geometry 0 0 1280 720
mkdir -p "$home/Music/Zebra/Inner" "$home/Music/apple"
track="$home/Music/tone-440.wav"
write_beat_wav "$track" 120 20 440
echo "not a track" > "$home/Music/notes.txt"

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
# The node dock's second entry, under the collection's.
click $((cx + 26)) $((cy + 74))
read -r row_x row_y <<<"$(first_row_point)"
title_cell() { screenshot "$home/title.png" $((row_x - 260)) $((row_y - 8)) 120 16; }
row_shown() { title_cell && [ "$(convert "$home/title.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]; }
wait_until 30 row_shown || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" file_tab_no_row; fail "the music folder's track did not show"; }
second_row() { screenshot "$home/second.png" $((row_x - 260)) $((row_y + 14)) 120 16; [ "$(convert "$home/second.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]; }
second_row && fail "a second row shows: the text file was taken for a track"
screenshot_window "$home/tree.png" && keep_screenshot "$home/tree.png" file_tab_tree
[ "$(collection_query "SELECT count(*) FROM Music;")" = 0 ] || fail "the collection held tracks before the load"

# The tree's open/close box sits in the indent left of an item's line.
node_line() { awk -v id="treeNode:$1" '$1 == id && $4 > 0 { print $2, $3, $4, $5; found = 1; exit } END { exit !found }' "$probe_file"; }
has_node() { node_line "$1" >/dev/null; }
lacks_node() { ! has_node "$1"; }
click_box() {
  local x y w h
  read -r x y w h <<<"$(node_line "$1")" || fail "the tree shows no \"$1\": $(grep '^treeNode:' "$probe_file" | cut -d' ' -f1 | paste -sd ' ')"
  click $((x - 12)) $((y + h / 2)) 1
}
wait_until 20 has_node Zebra || fail "the tree shows no \"Zebra\" in the music folder: $(grep '^treeNode:' "$probe_file" | cut -d' ' -f1 | paste -sd ' ')"
lacks_node Inner || fail "\"Zebra\" shows its folder before its box was clicked"
click_box Zebra
wait_until 20 has_node Inner || fail "a click on the box of \"Zebra\" did not open it"
screenshot_window "$home/opened.png" && keep_screenshot "$home/opened.png" file_tab_folder_opened
click_box Zebra
wait_until 20 lacks_node Inner || fail "a second click on the box of \"Zebra\" did not close it"

choose_from_first_row_menu "Load in Player A"
imported() { [ "$(collection_query "SELECT count(*) FROM Music WHERE fullpath = '$track';")" = 1 ]; }
wait_until 30 imported || fail "\"Load in Player A\" put no track of $track into the collection"
[ "$(collection_query "SELECT count(*) FROM Music;")" = 1 ] || fail "the load imported more than the one track"
wait_for_id playPauseSlotA || fail "no play button on deck A"
wait_until 60 shows_tempo bpmDisplayA || fail "deck A shows no tempo: the File tab's track was not loaded"
start_playing A
hear playing "t440 > -30" "deck A plays the 440 Hz track from the File tab"
stop_program
echo "the File tab shows the music folder's track, which loads and plays"
