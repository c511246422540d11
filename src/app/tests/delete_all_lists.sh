#!/usr/bin/env bash
# "Delete All" on the playlists root holding 20,000 lists of 3 entries
# each (2,000 tracks, their files elsewhere): from the root's menu in the
# tree, "OK" to the question. Every 2 s from then on a click on "File" in
# the menu bar opens its menu within 1 s, or, while a window of the
# deletion holds the program, the message loop shows it goes on. Within
# 10 s the collection file holds no list and no entry, every track, and
# PRAGMA integrity_check says ok; the tree shows no list. The root's menu
# then offers no "Delete All". Killed at the answer, or once the deletion's
# transaction writes its journal, the next start finds every list with its
# entries, or none, and the tree shows what the file holds.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
root=1342177280
fill_collection() {
  sqlite3 "$collection_file" <<SQL || fail "the lists could not be put into the collection"
BEGIN;
DELETE FROM PlaylistsTracks; DELETE FROM Playlists; DELETE FROM Music;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
  INSERT INTO Music (name, artist, fullpath, fileName) SELECT 'Tune ' || i, 'Artist ' || (i % 97), '/gone/tune' || i || '.mp3', 'tune' || i || '.mp3' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
  INSERT INTO Playlists (folder, parentID, name) SELECT 0, $root, printf('List %05d', i) FROM n;
WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < 2)
  INSERT INTO PlaylistsTracks (trackID, playlistID, trackNo)
  SELECT (SELECT min(id) FROM Music) + (p.id * 7 + k.j * 131) % 2000, p.id, k.j FROM Playlists p, k;
COMMIT;
SQL
}
fill_collection
lists() { collection_query "SELECT count(*) FROM Playlists"; }
entries() { collection_query "SELECT count(*) FROM PlaylistsTracks"; }
[ "$(lists)" = 20000 ] && [ "$(entries)" = 60000 ] || fail "the collection was not made as asked"

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" delete_all_lists_failure
  keep_file "$app_log" delete_all_lists_app.log
}
start_with_menu_bar
wait_until 30 tree_node_point Playlists >/dev/null || fail "the tree shows no \"Playlists\": $(tree_nodes)"
read -r px py <<<"$(tree_node_point Playlists)"
wait_until 30 tree_node_point List_00001 >/dev/null || fail "the tree does not show the lists: $(tree_nodes)"

delete_while_menu_bar_answers "$px" "$py" "Delete All" lists
[ "$gone_in" -le 10000 ] || fail "the 20,000 lists took ${gone_in} ms to go"
[ "$worst" -le 1000 ] || fail "a click on the menu bar took ${worst} ms to open its menu during the deletion"
[ "$(entries)" = 0 ] || fail "$(entries) entries of the deleted lists stayed"
[ "$(collection_query "SELECT count(*) FROM Music")" = 2000 ] || fail "tracks went with the lists: $(collection_query "SELECT count(*) FROM Music") of 2000 stayed"
[ "$(collection_query "PRAGMA integrity_check")" = ok ] || fail "the collection is not whole: $(collection_query "PRAGMA integrity_check")"
shows_none() { tree_node_point Playlists >/dev/null && ! tree_node_point List_00001 >/dev/null && ! tree_node_point List_20000 >/dev/null; }
wait_until 20 shows_none || fail "the tree shows $(tree_nodes)"
screenshot_window "$home/deleted.png" && keep_screenshot "$home/deleted.png" delete_all_lists

# Pressed again: the root holds nothing, its menu offers no "Delete All".
read -r px py <<<"$(tree_node_point Playlists)"
open_menu "$px" "$py" 3 || fail "the root's menu did not open after the deletion"
wait_until 10 is_id_shown "menu:Create_New_Playlist" || fail "the root's menu shows $(menu_items | paste -sd ',')"
! is_id_shown "menu:Delete_All" || fail "the empty root still offers \"Delete All\""
press_key Escape
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program

# Killed while "Delete All" runs, at the answer and later: the next
# opening finds every list with its entries, or none.
killed_states=""
journal="$collection_file-journal"
# writing: the deletion's transaction has put 64 KB of pages aside.
writing() { [ "$(stat -c %s "$journal" 2>/dev/null || echo 0)" -gt 65536 ]; }
for moment in answer writing; do
  fill_collection
  start_program
  wait_for_layout || fail "the skin did not fill the window"
  wait_until 30 tree_node_point Playlists >/dev/null || fail "the tree shows no \"Playlists\": $(tree_nodes)"
  read -r px py <<<"$(tree_node_point Playlists)"
  open_menu "$px" "$py" 3 || fail "the root's menu did not open"
  click_menu_entry "Delete All"
  wait_until 20 has_window_named Delete || fail "\"Delete All\" asked nothing"
  wait_for_window_drawn Delete || fail "the question is not drawn"
  press_key Return
  [ "$moment" = answer ] || wait_until 20 writing || echo "the journal never held 64 KB: killed after the deletion"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  pid=""
  start_program
  wait_for_layout || fail "the skin did not fill the window after the kill"
  wait_until 30 tree_node_point Playlists >/dev/null || fail "the tree shows no \"Playlists\" after the kill"
  state="$(lists)/$(entries)"
  case "$state" in
    20000/60000) wait_until 30 tree_node_point List_00001 >/dev/null || fail "the file holds every list, the tree none: $(tree_nodes)" ;;
    0/0) ! tree_node_point List_00001 >/dev/null || fail "the file holds no list, the tree shows some" ;;
    *) fail "killed at the $moment, the collection holds lists/entries $state" ;;
  esac
  [ "$(collection_query "SELECT count(*) FROM Music")" = 2000 ] || fail "the kill took tracks"
  [ "$(collection_query "PRAGMA integrity_check")" = ok ] || fail "the kill left the collection damaged"
  killed_states="$killed_states $moment:$state"
  stop_program
done
echo "killed during Delete All, the next starts found lists/entries:$killed_states"
echo "20,000 lists deleted in ${gone_in} ms; every click on the menu bar answered within 1 s ($menus menus opened, the slowest in ${worst} ms; $held while a window of the deletion held the program)"
