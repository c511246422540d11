#!/usr/bin/env bash
# The node dock a DJ arranges, watched from outside: with four tracks in the
# collection, the playlist "Warmup" is made from the "Playlists" node's menu
# ("Create New Playlist", the name typed into the tree), dragged from the
# tree over the top quarter of the dock's second entry and joins the dock
# there as a sixth entry; a track row dragged onto its icon joins the
# playlist (the collection's PlaylistsTracks, read with sqlite3). The fixed
# "Prepare" entry dragged out of the dock hides, and the dock's menu lists it
# unticked among the fixed entries, before "Warmup". After quitting, the Docks
# table holds the playlist's Uri with flags 2 and Prepare's with flags 1.
# Started again with more lists docked than the column shows, "Warmup" is
# there, and one wheel step down over the dock moves the entries up by one
# entry within a second.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
add_silent_tracks k 4

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 30 shows_rows 4 || fail "the music list shows \"$(probe_titles)\""

# "Warmup" made from the menu of the tree's "Playlists" node: the new list
# opens its name for typing in the tree.
read -r px py <<<"$(tree_node_point Playlists)" || fail "the tree shows no \"Playlists\": $(tree_nodes)"
open_menu "$px" "$py" 3 || fail "the menu of \"Playlists\" did not open"
click_menu_entry "Create New Playlist"
typing_name() { awk '$1 ~ /^treeNameEditor:/ && $7 == 1 { found = 1 } END { exit !found }' "$probe_file"; }
wait_until 20 typing_name || fail "no name to type in the tree: $(tree_nodes)"
press_key ctrl+a
type_text "Warmup"
press_key Return
made() { [ "$(collection_query "SELECT count(*) FROM Playlists WHERE name = 'Warmup' AND parentID = 1342177280 AND folder = 0")" = 1 ]; }
wait_until 20 made || fail "no playlist \"Warmup\" under \"Playlists\": $(collection_query "SELECT group_concat(name) FROM Playlists")"
wait_until 20 tree_node_point Warmup >/dev/null || fail "the tree shows no \"Warmup\": $(tree_nodes)"

dock_entries() { awk '$1 ~ /^dockEntry:/ { split($1, f, ":"); print f[3] }' "$probe_file" | paste -sd '|'; }
dock_count() { awk '$1 ~ /^dockEntry:/' "$probe_file" | wc -l; }
# dock_entry title: "x y w h" of the entry's button.
# The title names the node's place: "Collection - Playlists/Warmup" ends in "/Warmup".
dock_entry() { awk -v t="${1// /_}" '$1 ~ /^dockEntry:/ { split($1, f, ":"); if (f[3] == t || substr(f[3], length(f[3]) - length(t)) == "/" t) { print $2, $3, $4, $5; found = 1; exit } } END { exit !found }' "$probe_file"; }
four_entries() { [ "$(dock_count)" -ge 4 ]; }
wait_until 20 four_entries || fail "the dock shows \"$(dock_entries)\""
entries_before=$(dock_count)
read -r dx dy dw dh <<<"$(awk '$1 ~ /^dockEntry:1:/ { print $2, $3, $4, $5; exit }' "$probe_file")"
[ -n "$dh" ] || fail "no second dock entry: \"$(dock_entries)\""

# "Warmup" from the tree over the top quarter of the second entry: a place
# between the first two.
read -r wx wy <<<"$(tree_node_point Warmup)" || fail "the tree shows no \"Warmup\": $(tree_nodes)"
drag_to $((dx + dw / 2)) $((dy + dh / 8)) "$wx" "$wy"
for _ in 1 2 3 4 5; do hover $((dx + dw / 2)) $((dy + dh / 8)); done
xdotool mouseup 1
nudge
docked() { [ "$(dock_count)" -eq $((entries_before + 1)) ] && dock_entry Warmup >/dev/null; }
wait_until 20 docked || { screenshot_window "$home/no_entry.png"; keep_screenshot "$home/no_entry.png" node_dock_no_entry; fail "no entry for \"Warmup\" in the dock: \"$(dock_entries)\""; }
warm_index=$(awk '$1 ~ /^dockEntry:/ { split($1, f, ":"); if (f[3] == "Collection_-_Playlists/Warmup") print f[2] }' "$probe_file")
[ "$warm_index" = 1 ] || fail "\"Warmup\" joined the dock at $warm_index, not between the first two: \"$(dock_entries)\""

# Back to all the music (the drag selected "Warmup" in the tree), and a
# track row onto the new icon.
read -r mx my <<<"$(tree_node_point All_Music)" || fail "the tree shows no \"All Music\""
click "$mx" "$my" 1
wait_until 30 shows_rows 4 || fail "the music list shows \"$(probe_titles)\""
read -r ex ey ew eh <<<"$(dock_entry Warmup)"
read -r x1 y1 <<<"$(row_point Tone_3)" || fail "no row \"Tone 3\": $(probe_titles)"
click "$x1" "$y1" 1
drag_to $((ex + ew / 2)) $((ey + eh / 2)) "$x1" "$y1"
for _ in 1 2 3; do hover $((ex + ew / 2)) $((ey + eh / 2)); done
screenshot "$home/dock_drop.png" 0 $((ey - eh)) 400 $((eh * 3))
keep_screenshot "$home/dock_drop.png" node_dock_track_over_icon
xdotool mouseup 1
nudge
warmup() { collection_query "SELECT group_concat(m.name) FROM PlaylistsTracks t JOIN Music m ON m.id = t.trackID
                             JOIN Playlists p ON p.id = t.playlistID WHERE p.name = 'Warmup'"; }
holds_track() { [ "$(warmup)" = "Tone 3" ]; }
wait_until 30 holds_track || fail "after the drop onto its icon \"Warmup\" holds \"$(warmup)\""
read -r _ py _ ph <<<"$(awk '$1 ~ /^dockEntry:0:/ { print $2, $3, $4, $5; exit }' "$probe_file")"
screenshot "$home/dock.png" 0 $((py - 20)) 140 $((ph * 7 + 40))
keep_screenshot "$home/dock.png" node_dock_column

# The fixed Prepare entry dragged out of the dock, into the track table: it hides.
read -r qx qy qw qh <<<"$(dock_entry Prepare)" || fail "no Prepare entry: \"$(dock_entries)\""
drag_to $((qx + 400)) $((qy + qh / 2)) $((qx + qw / 2)) $((qy + qh / 2))
hover $((qx + 400)) $((qy + qh / 2))
xdotool mouseup 1
nudge
hidden() { ! dock_entry Prepare >/dev/null; }
wait_until 20 hidden || fail "Prepare still shows after being dragged out: \"$(dock_entries)\""

# The dock's menu (a right click on an entry): the fixed entries first, the
# hidden Prepare unticked and the shown ones ticked, then the DJ's own lists.
read -r fx fy fw fh <<<"$(awk '$1 ~ /^dockEntry:0:/ { print $2, $3, $4, $5; exit }' "$probe_file")"
[ -n "$fh" ] || fail "no first dock entry: \"$(dock_entries)\""
open_menu $((fx + fw / 2)) $((fy + fh / 2)) 3 || fail "a right click on the dock opened no menu"
lists_prepare() { menu_entries | grep -q 'Prepare$'; }
wait_until 10 lists_prepare || fail "the dock's menu does not list Prepare: $(menu_entries | paste -sd '|')"
menu_shot="$home/dock_menu.png"
screenshot_window "$menu_shot"
keep_screenshot "$menu_shot" node_dock_menu
prepare_text=$(menu_entries | grep -m1 'Prepare$')
! menu_ticked "$prepare_text" || fail "the dock's menu shows the hidden \"$prepare_text\" ticked"
first_fixed=$(menu_entries | head -n 1)
[ "$first_fixed" != "$prepare_text" ] || first_fixed=$(menu_entries | sed -n 2p)
menu_ticked "$first_fixed" || fail "the dock's menu shows the shown fixed entry \"$first_fixed\" unticked: $(menu_entries | paste -sd '|')"
prepare_line=$(menu_entries | grep -n -m1 'Prepare$' | cut -d: -f1)
warmup_line=$(menu_entries | grep -n -m1 'Warmup$' | cut -d: -f1)
[ -n "$warmup_line" ] && [ "$warmup_line" -gt "$prepare_line" ] \
  || fail "the dock's menu does not list \"Warmup\" after the fixed entries: $(menu_entries | paste -sd '|')"
press_key Escape
menu_closed() { ! has_window_named menu; }
wait_until 10 menu_closed || fail "the dock's menu stayed open after Escape"

stop_program
# The entry's own flags (bit 4 marks an address in the collection's own authority).
docks() { sqlite3 "$collection_file" "SELECT (flags & 3) || ' ' || address FROM Docks" | paste -sd '|'; }
docks | tr '|' '\n' | grep -q "^2 .*/Warmup$" || fail "the Docks table holds no \"Warmup\" entry with flags 2: $(docks)"
docks | tr '|' '\n' | grep -q "^1 prepare" || fail "the Docks table holds no hidden Prepare entry (flags 1): $(docks)"
# Tonight's crates docked as well, stored as "Warmup" is, so that the column
# is longer than the dock shows: "Set1" to "Set8" after it.
for n in 1 2 3 4 5 6 7 8; do
  sqlite3 "$collection_file" "INSERT INTO Playlists (folder, parentID, name) VALUES (0, 1342177280, 'Set$n');
                              INSERT INTO Docks (address, flags) SELECT replace(address, '/Warmup', '/Set$n'), flags
                              FROM Docks WHERE address LIKE '%/Warmup';" || fail "the list Set$n was not stored"
done

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 20 dock_entry Warmup >/dev/null || fail "after the restart the dock shows \"$(dock_entries)\""
# entry_y index: the top of that entry's button as the dock's view shows it.
entry_y() { awk -v id="^dockEntry:$1:" '$1 ~ id { print $3; found = 1; exit } END { exit !found }' "$probe_file"; }
read -r vx vy vw vh <<<"$(awk '$1 == "dockView" { print $2, $3, $4, $5; exit }' "$probe_file")"
[ -n "$vh" ] || fail "the probe shows no dock view"
longer() { [ "$(dock_count)" -ge 3 ] && ! dock_entry Set8 >/dev/null; }
wait_until 20 longer || fail "the whole column shows in $vh px: \"$(dock_entries)\""
# Two entries fully in view give the pitch of the column.
y2=$(entry_y 2) && y3=$(entry_y 3) || fail "no third and fourth entries: \"$(dock_entries)\""
pitch=$((y3 - y2))
[ "$pitch" -gt 0 ] || fail "the entries do not stand one below the other: $y2, $y3"
screenshot "$home/dock_before.png" 0 $((vy - 20)) 200 $((vh + 40))
xdotool mousemove $((vx + vw / 2)) $((vy + vh / 2))
pointer_on_dock() { [ "$(xdotool getmouselocation --shell | awk -F= '/^Y=/ { print $2 }')" -eq $((vy + vh / 2)) ]; }
wait_until 5 pointer_on_dock || fail "the pointer did not reach the dock"
started=$(date +%s%N)
xdotool click 5
moved_up() { [ "$(entry_y 3)" = $((y3 - pitch)) ]; }
wait_until 5 moved_up || { screenshot "$home/dock_wheel.png" 0 $((vy - 20)) 200 $((vh + 40)); keep_screenshot "$home/dock_wheel.png" node_dock_wheel_failed
                           fail "a wheel step down left the fourth entry at $(entry_y 3), not $((y3 - pitch)): \"$(dock_entries)\""; }
moved_ms=$((($(date +%s%N) - started) / 1000000))
[ "$moved_ms" -le 1000 ] || fail "the column took $moved_ms ms to move by one entry"
screenshot "$home/dock_wheel.png" 0 $((vy - 20)) 200 $((vh + 40))
keep_screenshot "$home/dock_before.png" node_dock_before_wheel
keep_screenshot "$home/dock_wheel.png" node_dock_after_wheel
stop_program

echo "node dock: \"Warmup\" made from the Playlists menu and dragged in between the first two entries, a track dropped on its icon joins the list, Prepare dragged out hides and shows unticked in the dock's menu, the Docks table keeps both; after a restart one wheel step moves the column by one entry"
