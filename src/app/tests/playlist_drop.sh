#!/usr/bin/env bash
# Tracks dragged onto a playlist in the browser's tree, watched from outside:
# four tracks in the collection and the playlists "Warm-up" and "Peak". Two
# selected rows dragged over the middle of "Warm-up": the tree outlines its
# row in the tree highlight colour while the drag is over it; let go, the
# collection's PlaylistsTracks holds the two for "Warm-up". The "Peak" node
# dragged over the top quarter of "Warm-up" shows a line there. Up on the
# tree's first row selects the last.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
add_silent_tracks d 4
for list in Warm-up Peak; do
  sqlite3 "$collection_file" "INSERT INTO Playlists (folder, parentID, name) VALUES (0, 1342177280, '$list');" \
    || fail "playlist $list not stored"
done

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 30 shows_rows 4 || fail "the music list shows \"$(probe_titles)\""

# grey_count file: its pixels in the tree's highlight colour: the widget
# library's (85, 85, 85), which the collection's look-and-feel makes
# (105, 105, 105).
grey=105
grey_count() {
  convert "$1" -fx "(abs(r*255-$grey)<1.5&&abs(g*255-$grey)<1.5&&abs(b*255-$grey)<1.5)?1:0" -format '%[fx:int(mean*w*h+0.5)]' info:
}
# The "Warm-up" row with a margin of 4 pixels round it.
read -r _ _ wy _ wh _ <<<"$(awk '$1 == "treeNode:Warm-up"' "$probe_file")"
[ -n "$wh" ] || fail "the tree shows no \"Warm-up\": $(awk '$1 ~ /^treeNode:/ { print $1 }' "$probe_file" | paste -sd ' ')"
read -r wx _ <<<"$(tree_node_point Warm-up)"
tree_left=$((wx - 40)); tree_width=480
row_picture() { screenshot "$1" "$tree_left" $((wy - 4)) "$tree_width" $((wh + 8)); }
row_picture "$home/row_before.png"
before=$(grey_count "$home/row_before.png")

# Two rows selected, dragged over the middle of "Warm-up".
read -r x1 y1 <<<"$(row_point Tone_1)" || fail "no row \"Tone 1\": $(probe_titles)"
read -r x2 y2 <<<"$(row_point Tone_2)"
click "$x1" "$y1" 1
xdotool keydown shift; click "$x2" "$y2" 1; xdotool keyup shift
outlined() {
  hover "$wx" $((wy + wh / 2))
  row_picture "$home/row_drag.png"
  [ $(($(grey_count "$home/row_drag.png") - before)) -gt $((2 * tree_width)) ]
}
drag_to "$wx" $((wy + wh / 2)) "$x1" "$y1"
wait_until 20 outlined || { screenshot_window "$home/no_outline.png"; keep_screenshot "$home/no_outline.png" playlist_drop_no_outline; keep_screenshot "$home/row_drag.png" playlist_drop_no_outline_row; xdotool mouseup 1; fail "no outline round \"Warm-up\" during the drag ($(grey_count "$home/row_drag.png") grey pixels, $before before)"; }
screenshot_window "$home/drag_onto.png"
keep_screenshot "$home/drag_onto.png" playlist_drop_onto
keep_screenshot "$home/row_drag.png" playlist_drop_onto_row
xdotool mouseup 1
nudge
warm_up() { collection_query "SELECT group_concat(m.name) FROM (SELECT * FROM PlaylistsTracks ORDER BY trackNo) t
                              JOIN Music m ON m.id = t.trackID JOIN Playlists p ON p.id = t.playlistID
                              WHERE p.name = 'Warm-up'"; }
holds_two() { [ "$(warm_up)" = "Tone 1,Tone 2" ]; }
wait_until 30 holds_two || fail "after the drop \"Warm-up\" holds \"$(warm_up)\""
[ "$(collection_query "SELECT count(*) FROM PlaylistsTracks t JOIN Playlists p ON p.id = t.playlistID WHERE p.name = 'Warm-up'")" = 2 ] \
  || fail "PlaylistsTracks holds other than two rows for \"Warm-up\""

# The "Peak" node, pressed at the top of its row, over the top quarter of
# "Warm-up": a line at its top edge (a place before it among the
# playlists), which the node's drag image, hanging below the pointer, leaves
# in view. Track rows are taken onto a playlist only, so their drag shows
# the outline there. Escape ends the drag; nothing moves.
read -r _ px py _ ph _ <<<"$(awk '$1 == "treeNode:Peak"' "$probe_file")"
[ -n "$ph" ] || fail "the tree shows no \"Peak\""
top_strip() { screenshot "$1" $((tree_left + 60)) $((wy - 2)) $((tree_width - 60)) 4; }
top_strip "$home/top_before.png"
top_before=$(grey_count "$home/top_before.png")
lined() {
  hover "$wx" $((wy + 4))
  top_strip "$home/top_drag.png"
  [ $(($(grey_count "$home/top_drag.png") - top_before)) -gt $((tree_width / 2)) ]
}
drag_to "$wx" $((wy + 4)) "$wx" $((py + 1))
wait_until 20 lined || { screenshot_window "$home/no_line.png"; keep_screenshot "$home/no_line.png" playlist_drop_no_line; xdotool mouseup 1; fail "no line at the top of \"Warm-up\" while \"Peak\" is dragged over its top quarter"; }
screenshot_window "$home/drag_before.png"
keep_screenshot "$home/drag_before.png" playlist_drop_line
press_key Escape
xdotool mouseup 1
nudge
[ "$(collection_query "SELECT count(*) FROM Playlists WHERE name IN ('Warm-up', 'Peak')")" = 2 ] || fail "a playlist went"
holds_two || fail "\"Warm-up\" now holds \"$(warm_up)\""

# Up on the first row of the tree selects its last row.
read -r tx ty <<<"$(tree_node_point Tracks)" || fail "the tree shows no \"Tracks\""
click "$tx" "$ty" 1
selected_is() { awk -v id="treeSelected:$1" '$1 == id { found = 1 } END { exit !found }' "$probe_file"; }
wait_until 20 selected_is Tracks || fail "a click on \"Tracks\" did not select it"
press_key Up
last_node() { awk '$1 ~ /^treeNode:/ { n = substr($1, 10) } END { print n }' "$probe_file"; }
last_selected() { local n; n=$(last_node); [ "$n" != Tracks ] && selected_is "$n"; }
wait_until 20 last_selected || fail "Up on the first row selected \"$(awk '$1 ~ /^treeSelected:/ { print substr($1, 14) }' "$probe_file")\", the last row is \"$(last_node)\""
screenshot_window "$home/up.png"
keep_screenshot "$home/up.png" playlist_drop_up_wraps
stop_program
echo "playlist drop: the outline in the highlight grey over \"Warm-up\", two rows in it after the drop, a line over the top quarter, Up wraps to the last row"
