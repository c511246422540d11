#!/usr/bin/env bash
# The node dock a DJ arranges, watched from outside: with four tracks and the
# playlist "Warmup" in the collection, "Warmup" dragged from the browser's
# tree over the top quarter of the dock's second entry joins the dock there
# as a sixth entry; a track row dragged onto its icon joins the playlist
# (the collection's PlaylistsTracks, read with sqlite3). The fixed "Prepare"
# entry dragged out of the dock hides. After quitting, the Docks table holds
# the playlist's Uri with flags 2 and Prepare's with flags 1.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
add_silent_tracks k 4
sqlite3 "$collection_file" "INSERT INTO Playlists (folder, parentID, name) VALUES (0, 1342177280, 'Warmup');" \
  || fail "the playlist was not stored"

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 30 shows_rows 4 || fail "the music list shows \"$(probe_titles)\""

dock_entries() { awk '$1 ~ /^dockEntry:/ { split($1, f, ":"); print f[3] }' "$probe_file" | paste -sd '|'; }
dock_count() { awk '$1 ~ /^dockEntry:/' "$probe_file" | wc -l; }
# dock_entry title: "x y w h" of the entry's button.
# The title names the node's place: "Collection - Playlists/Warmup" ends in "/Warmup".
dock_entry() { awk -v t="${1// /_}" '$1 ~ /^dockEntry:/ { split($1, f, ":"); if (f[3] == t || substr(f[3], length(f[3]) - length(t)) == "/" t) { print $2, $3, $4, $5; found = 1; exit } } END { exit !found }' "$probe_file"; }
wait_until 20 test "$(dock_count)" -ge 4 || fail "the dock shows \"$(dock_entries)\""
entries_before=$(dock_count)
read -r dx dy dw dh <<<"$(awk '$1 ~ /^dockEntry:1:/ { print $2, $3, $4, $5; exit }' "$probe_file")"
[ -n "$dh" ] || fail "no second dock entry: \"$(dock_entries)\""

nudge() { sleep 0.3; xdotool mousemove_relative 1 0; }

# "Warmup" from the tree over the top quarter of the second entry: a place
# between the first two.
read -r wx wy <<<"$(tree_node_point Warmup)" || fail "the tree shows no \"Warmup\""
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

stop_program
# The entry's own flags (bit 4 marks an address in the collection's own authority).
docks() { sqlite3 "$collection_file" "SELECT (flags & 3) || ' ' || address FROM Docks" | paste -sd '|'; }
docks | tr '|' '\n' | grep -q "^2 .*/Warmup$" || fail "the Docks table holds no \"Warmup\" entry with flags 2: $(docks)"
docks | tr '|' '\n' | grep -q "^1 prepare" || fail "the Docks table holds no hidden Prepare entry (flags 1): $(docks)"
echo "node dock: \"Warmup\" dragged in between the first two entries, a track dropped on its icon joins the list, Prepare dragged out hides, the Docks table keeps both"
