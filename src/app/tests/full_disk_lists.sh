#!/usr/bin/env bash
# Changes of lists on a full disk. The collection's folder is a small
# memory disk of its own (a tmpfs mounted in a user namespace the check
# runs in), holding 500 tracks (their files elsewhere), a list "Kept" and
# a folder "Big" of 3,000 lists of 5 entries; once the program shows them,
# the disk is filled to its last byte. "Delete Folder" on "Big", "OK": one
# box ("Change Not Saved": "The disk is full: the folder was not
# deleted."), the tree still shows "Kept" and "Big", and the collection
# file is byte for byte as it was. All 500 tracks, "Add to New Playlist",
# "Refused": one box says the disk is full (the list was not made, or the
# tracks were not added to it), the file holds no entry of it, and the tree
# shows the list only when the file holds it. The 500 dragged onto "Kept":
# one box ("The disk is full: the tracks were not added to the list."),
# "Kept" shows the entries the file holds. With room again, "Delete
# Folder" on "Big" goes through.
source "$(dirname "$0")/own_mount_namespace.sh"
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
source "$(dirname "$0")/collection_checks.sh"
set_window_geometry 0 0 1280 720

disk=$(dirname "$collection_file")
mkdir -p "$disk"
mount -t tmpfs -o size=8m tmpfs "$disk" || fail "no small disk could be mounted at $disk"
start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
root=1342177280
sqlite3 "$collection_file" <<SQL || fail "the lists could not be put into the collection"
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
  INSERT INTO Music (name, artist, fullpath, fileName) SELECT 'Tune ' || i, 'Artist', '/gone/tune' || i || '.mp3', 'tune' || i || '.mp3' FROM n;
INSERT INTO Playlists (folder, parentID, name) VALUES (0, $root, 'Kept');
INSERT INTO Playlists (folder, parentID, name) VALUES (1, $root, 'Big');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
  INSERT INTO Playlists (folder, parentID, name) SELECT 0, (SELECT id FROM Playlists WHERE name = 'Big'), printf('List %05d', i) FROM n;
WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < 4)
  INSERT INTO PlaylistsTracks (trackID, playlistID, trackNo)
  SELECT (SELECT min(id) FROM Music) + (p.id * 7 + k.j * 31) % 500, p.id, k.j FROM Playlists p, k WHERE p.folder = 0;
COMMIT;
SQL
big_id=$(collection_query "SELECT id FROM Playlists WHERE name = 'Big'")
lists_in_big() { collection_query "SELECT count(*) FROM Playlists WHERE parentID = $big_id"; }
[ "$(lists_in_big)" = 3000 ] || fail "the collection was not made as asked"

on_failure() {
  keep_file "$app_log" full_disk_lists_app.log
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" full_disk_lists_failure
}
refusals() { grep -c "A change was not saved: " "$app_log"; }
boxed() { has_window_named "Change Not Saved"; }

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 30 tree_node_point Big >/dev/null || fail "the tree shows no \"Big\": $(tree_nodes)"
wait_until 30 tree_node_point Kept >/dev/null || fail "the tree shows no \"Kept\": $(tree_nodes)"
settle
free=$(df --output=avail -B1 "$disk" | tail -n 1)
fallocate -l "$free" "$disk/filler" || fail "the small disk could not be filled"
echo "left on the collection's disk: $(df --output=avail -B1 "$disk" | tail -n 1) bytes"
before=$(md5sum <"$collection_file")

# "Delete Folder" on "Big": refused, said, nothing changed.
read -r fx fy <<<"$(tree_node_point Big)"
open_menu "$fx" "$fy" 3 || fail "the folder's menu did not open"
click_menu_entry "Delete Folder"
wait_until 20 has_window_named Delete || fail "\"Delete Folder\" asked nothing"
answer_until_gone Delete Return 20 || fail "\"OK\" did not close the question"
wait_until 60 boxed || fail "the refused deletion said nothing; the log: $(grep -i 'not saved\|refused' "$app_log" | tail -n 3)"
wait_for_window_drawn "Change Not Saved" || fail "the box is not drawn"
read -r ax ay <<<"$(window_origin "Change Not Saved")"; read -r aw ah <<<"$(window_size "Change Not Saved")"
screenshot "$home/refused.png" "$ax" "$ay" "$aw" "$ah" && keep_screenshot "$home/refused.png" full_disk_lists_refused
grep -q "A change was not saved: The disk is full: the folder was not deleted\." "$app_log" \
  || fail "the box does not say the disk is full: $(grep 'A change was not saved' "$app_log")"
[ "$(refusals)" = 1 ] || fail "the refusal was said $(refusals) times"
answer_until_gone "Change Not Saved" Return 30 || fail "the box did not close"
[ "$(lists_in_big)" = 3000 ] || fail "the collection holds $(lists_in_big) of the folder's lists"
[ "$(md5sum <"$collection_file")" = "$before" ] || fail "the refused deletion changed the collection file"
shows_both() { tree_node_point Big >/dev/null && tree_node_point Kept >/dev/null; }
wait_until 10 shows_both || fail "the tree shows the folder gone: $(tree_nodes)"
screenshot_window "$home/kept.png" && keep_screenshot "$home/kept.png" full_disk_lists_tree

# "Add to New Playlist" of every track: refused, said once.
read -r mx my <<<"$(tree_node_point All_Music)" || fail "the tree shows no \"All Music\": $(tree_nodes)"
click "$mx" "$my" 1
wait_until 30 shows_rows_at_least 5 || fail "\"All Music\" shows \"$(probe_titles)\""
read -r x1 y1 <<<"$(row_point Tune_1)" || fail "no row \"Tune 1\": $(probe_titles)"
click "$x1" "$y1" 1
press_key ctrl+a
rows_menu_entry Tune_1 "Add to New Playlist"
name_dialog "Create New Playlist" "Refused"
wait_until 60 boxed || fail "the refused new list said nothing"
wait_for_window_drawn "Change Not Saved" || fail "the box is not drawn"
said=$(grep "A change was not saved: " "$app_log" | tail -n 1)
case "$said" in
  *"The disk is full: the list was not made."|*"The disk is full: the tracks were not added to the list.") ;;
  *) fail "the box does not say the disk is full: $said" ;;
esac
answer_until_gone "Change Not Saved" Return 30 || fail "the box did not close"
no_box() { ! boxed; }
stays_for 1 no_box || fail "a second box came"
[ "$(refusals)" = 2 ] || fail "the refused new list was said $(( $(refusals) - 1 )) times"
entries=$(collection_query "SELECT count(*) FROM PlaylistsTracks t JOIN Playlists p ON p.id = t.playlistID WHERE p.name = 'Refused'")
[ "$entries" = 0 ] || fail "the file holds $entries entries of the refused list"
made=$(collection_query "SELECT count(*) FROM Playlists WHERE name = 'Refused'")
if [ "$made" = 0 ]; then
  ! tree_node_point Refused >/dev/null || fail "the tree shows a list the file does not hold"
else
  wait_until 10 tree_node_point Refused >/dev/null || fail "the tree does not show the (empty) list the file holds"
fi
echo "$said (the list $([ "$made" = 0 ] && echo "not made" || echo "made, empty"))"

# The 500 tracks dragged onto "Kept": refused, said once, "Kept" as the
# file holds it.
kept_entries() { collection_query "SELECT count(*) FROM PlaylistsTracks t JOIN Playlists p ON p.id = t.playlistID WHERE p.name = 'Kept'"; }
had=$(kept_entries)
read -r kx ky <<<"$(tree_node_point Kept)" || fail "the tree shows no \"Kept\": $(tree_nodes)"
read -r x1 y1 <<<"$(row_point Tune_1)" || fail "no row \"Tune 1\": $(probe_titles)"
click "$x1" "$y1" 1
press_key ctrl+a
drag_to "$kx" "$ky" "$x1" "$y1"
hover "$kx" "$ky"
xdotool mouseup 1
wait_until 60 boxed || fail "the refused drop said nothing; \"Kept\" holds $(kept_entries) entries"
wait_for_window_drawn "Change Not Saved" || fail "the box is not drawn"
grep "A change was not saved: " "$app_log" | tail -n 1 | grep -q "The disk is full: the tracks were not added to the list\." \
  || fail "the box does not say the disk is full: $(grep 'A change was not saved' "$app_log" | tail -n 1)"
answer_until_gone "Change Not Saved" Return 30 || fail "the box did not close"
stays_for 1 no_box || fail "a second box came"
[ "$(refusals)" = 3 ] || fail "the refused drop was said $(( $(refusals) - 2 )) times"
[ "$(kept_entries)" = "$had" ] || fail "\"Kept\" holds $(kept_entries) entries, $had before the refused drop"
read -r kx ky <<<"$(tree_node_point Kept)"
click "$kx" "$ky" 1
wait_until 30 shows_rows "$had" || fail "\"Kept\" shows \"$(probe_titles)\", the file holds $had entries"

# With room again the folder goes.
rm -f "$disk/filler"
read -r fx fy <<<"$(tree_node_point Big)"
open_menu "$fx" "$fy" 3 || fail "the folder's menu did not open with room again"
click_menu_entry "Delete Folder"
wait_until 20 has_window_named Delete || fail "\"Delete Folder\" asked nothing"
answer_until_gone Delete Return 20 || fail "\"OK\" did not close the question"
gone() { [ "$(lists_in_big)" = 0 ] && ! tree_node_point Big >/dev/null; }
wait_until 30 gone || fail "with room again the folder stayed: $(lists_in_big) lists"
[ "$(collection_query "PRAGMA integrity_check")" = ok ] || fail "the collection is not whole"
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
