#!/usr/bin/env bash
# "Delete Folder" on a folder of 10,000 lists of 5 entries each ("Big",
# under "Playlists", opened in the tree), beside a folder "Kept" of 20 lists
# that stays: from the folder's menu in the tree, "OK" to the question. Every
# 2 s from then on a click on "File" in the menu bar opens its menu within
# 1.5 s (Escape closes it), or, while a progress window of the deletion
# holds the program, the program's message loop shows within the same time
# that it goes on. Within 10 s the collection file holds none of the
# folder's lists nor their entries, "Kept" whole, and the tree shows
# "Kept" without "Big". Then, while another library is imported, a right
# click on "Kept" does nothing behind the import's window; after it,
# "Kept" is deleted and the imported lists stay whole.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
# 2,000 tracks (their files elsewhere: shown missing), the two folders and
# their lists with their entries, in one transaction.
root=1342177280
sqlite3 "$collection_file" <<SQL || fail "the lists could not be put into the collection"
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
  INSERT INTO Music (name, artist, fullpath, fileName) SELECT 'Tune ' || i, 'Artist ' || (i % 97), '/gone/tune' || i || '.mp3', 'tune' || i || '.mp3' FROM n;
INSERT INTO Playlists (folder, parentID, name) VALUES (1, $root, 'Big');
INSERT INTO Playlists (folder, parentID, name) VALUES (1, $root, 'Kept');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)
  INSERT INTO Playlists (folder, parentID, name) SELECT 0, (SELECT id FROM Playlists WHERE name = 'Kept'), 'Keep ' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
  INSERT INTO Playlists (folder, parentID, name) SELECT 0, (SELECT id FROM Playlists WHERE name = 'Big'), printf('List %05d', i) FROM n;
WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < 4)
  INSERT INTO PlaylistsTracks (trackID, playlistID, trackNo)
  SELECT (SELECT min(id) FROM Music) + (p.id * 7 + k.j * 131) % 2000, p.id, k.j FROM Playlists p, k WHERE p.folder = 0;
COMMIT;
SQL
big_id=$(collection_query "SELECT id FROM Playlists WHERE name = 'Big'")
lists_in_big() { collection_query "SELECT count(*) FROM Playlists WHERE parentID = $big_id"; }
entries_of_big() { collection_query "SELECT count(*) FROM PlaylistsTracks t JOIN Playlists p ON p.id = t.playlistID WHERE p.parentID = $big_id"; }
kept_whole() { [ "$(collection_query "SELECT count(*) FROM PlaylistsTracks t JOIN Playlists p ON p.id = t.playlistID JOIN Playlists f ON f.id = p.parentID WHERE f.name = 'Kept'")" = 100 ]; }
[ "$(lists_in_big)" = 10000 ] && [ "$(entries_of_big)" = 50000 ] && kept_whole || fail "the collection was not made as asked"

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" delete_big_folder_failure
  keep_file "$app_log" delete_big_folder_app.log
}
start_with_menu_bar
wait_until 30 tree_node_point Big >/dev/null || fail "the tree shows no \"Big\": $(tree_nodes)"

# The folder shows open in the tree, its 10,000 lists below it.
read -r fx fy <<<"$(tree_node_point Big)"
wait_until 30 tree_node_point List_00001 >/dev/null || fail "the folder does not show its lists in the tree: $(tree_nodes)"

# While the lists go: a click on "File" every 2 s.
delete_while_menu_bar_answers "$fx" "$fy" "Delete Folder" lists_in_big
[ "$gone_in" -le 10000 ] || fail "the folder's 10,000 lists took ${gone_in} ms to go"
[ "$(collection_query "SELECT count(*) FROM Playlists WHERE id = $big_id")" = 0 ] || fail "the folder itself stayed in the collection"
[ "$(entries_of_big)" = 0 ] || fail "$(entries_of_big) entries of the folder's lists stayed"
[ "$(collection_query "SELECT count(*) FROM PlaylistsTracks WHERE playlistID NOT IN (SELECT id FROM Playlists)")" = 0 ] || fail "entries of deleted lists stayed"
kept_whole || fail "the folder beside it lost entries"
shows_result() { tree_node_point Kept >/dev/null && ! tree_node_point Big >/dev/null && ! tree_node_point List_00001 >/dev/null; }
wait_until 20 shows_result || fail "the tree shows $(tree_nodes)"
screenshot_window "$home/deleted.png" && keep_screenshot "$home/deleted.png" delete_big_folder

# While another library comes in (20,000 tracks, 1,000 lists of 10), a
# right click on "Kept" in the tree finds the import's window holding the
# program: no menu, nothing deleted. Once the import is over, "Kept" goes
# and the import's lists stay whole.
lib="$home/Library" && mkdir -p "$lib"
write_rekordbox_library "$lib/other.xml" 20000 1000 10 || fail "the rekordbox file could not be written"
import_file "$lib/other.xml"
importing() { window_mapped "Importing Library"; }
wait_until 120 importing || fail "the import's window did not show"
read -r kx ky <<<"$(tree_node_point Kept)" || fail "the tree shows no \"Kept\": $(tree_nodes)"
click "$kx" "$ky" 3
no_menu() { ! has_window_named menu; }
stays_for 1 no_menu || fail "the tree's menu opened behind the import's window"
imported_lists() { collection_query "SELECT count(*) FROM Playlists p JOIN Playlists f ON p.parentID = f.id WHERE f.name = 'import-Rekordbox'"; }
imported_whole() { [ "$(imported_lists)" = 1000 ] && [ "$(collection_query "SELECT count(*) FROM PlaylistsTracks t JOIN Playlists p ON p.id = t.playlistID JOIN Playlists f ON p.parentID = f.id WHERE f.name = 'import-Rekordbox'")" = 10000 ]; }
wait_until 240 imported_whole || fail "the import ended with $(imported_lists) of its 1000 lists"
not_importing() { ! importing; }
wait_until 60 not_importing || fail "the import's window stayed after its lists were in"
kept_whole || fail "the right click behind the import's window took entries of \"Kept\""
read -r kx ky <<<"$(tree_node_point Kept)" || fail "the tree shows no \"Kept\" after the import: $(tree_nodes)"
open_menu "$kx" "$ky" 3 || fail "the menu of \"Kept\" did not open after the import"
click_menu_entry "Delete Folder"
wait_until 20 has_window_named Delete || fail "\"Delete Folder\" asked nothing"
answer_until_gone Delete Return 20 || fail "\"OK\" did not close the question"
kept_gone() { [ "$(collection_query "SELECT count(*) FROM Playlists WHERE name = 'Kept' OR name LIKE 'Keep %'")" = 0 ]; }
wait_until 20 kept_gone || fail "\"Kept\" stayed in the collection"
imported_whole || fail "deleting \"Kept\" took lists or entries of the import"
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
echo "10,000 lists deleted in ${gone_in} ms; every click on the menu bar answered within 1.5 s ($menus menus opened, the slowest in ${worst} ms; $held while a window of the deletion held the program)"
