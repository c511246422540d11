#!/usr/bin/env bash
# A large library brought in through File > "Import Third Party Database...":
# a rekordbox XML of 30,000 tracks and 1,000 playlists of 30 entries each,
# with the browser's tree showing the collection's playlists. Every 2 s while
# the import runs, a click on "File" in the menu bar: the menu opens within
# 1.5 s (a second click closes it), or, while the import's own modal window holds
# the program, its test probe shows within the same time that the window took
# the click. The import ends with the
# 1,000 lists under "import-Rekordbox" in the collection and in the tree.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

lib="$home/Library" && mkdir -p "$lib"
write_rekordbox_library "$lib/big.xml" 30000 1000 30 || fail "the rekordbox file could not be written"

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" import_many_lists_failure
  keep_file "$app_log" import_many_lists_app.log
}
start_with_menu_bar
wait_until 60 test -f "$collection_file" || fail "no collection file"
wait_until 30 tree_node_point Playlists >/dev/null || fail "the tree shows no \"Playlists\": $(tree_nodes)"

lists_in() { collection_query "SELECT count(*) FROM Playlists p JOIN Playlists f ON p.parentID = f.id WHERE f.name = 'import-Rekordbox'" 2>/dev/null; }
import_file "$lib/big.xml"

# One click on "File" every 2 s until the lists are in. A menu that opens is
# timed and closed; while an import's modal window holds the program, the
# program must show within the same 1.5 s that the window took the click
# (a frozen message thread does neither), also when the window goes just
# after it and the click meets the import's end.
menus=0 held=0 worst=0
deadline=$((SECONDS + 240))
while [ "$(lists_in)" != 1000 ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "after 240 s the collection holds $(lists_in) of the 1000 lists"
  click_menu_bar "Importing Library" "Loading rekordbox Library..."
  [ -n "$answered" ] || fail "a click on the menu bar was not answered within 1.5 s (${took} ms) during the import; the collection holds $(lists_in) lists"
  count_menu_bar_answer
  rest_until_next_click
done
wait_until 30 tree_node_point import-Rekordbox >/dev/null || fail "the tree shows no \"import-Rekordbox\": $(tree_nodes)"
screenshot_window "$home/imported.png" && keep_screenshot "$home/imported.png" import_many_lists
[ "$(collection_query "SELECT count(*) FROM Music")" = 30000 ] || fail "the collection holds $(collection_query "SELECT count(*) FROM Music") of the 30000 tracks"
open_menu $((bx + 15)) $((by + bh / 2)) || fail "the File menu did not open after the import"
press_key Escape
stop_program
echo "30,000 tracks and 1,000 lists imported; every click on the menu bar answered within 1.5 s ($menus menus opened, the slowest in ${worst} ms; $held while the import's window held the program)"
