#!/usr/bin/env bash
# New playlists and sample banks from a selection, watched from outside:
# nine tracks in the collection; the first three rows selected, "Add to New
# Playlist" from their menu, "Warm-up" typed, Return: a Playlists row
# "Warm-up" under the playlists root holds the three in table order, and
# the tree shows it. The same name again is refused with the second prompt.
# All nine, "Add to New Sample Bank", "Pads": the bank's samples sit on pads
# 1 to 8 and none, with the default warp mode, rolling frequency and
# playback mode. A restart keeps both. In the bank's table (a taller
# window), Tone 9's pad picked as 5 from the pad list takes pad 5 from
# Tone 5, and "Speed" picked for Tone 1 stores warp mode 0; Tone 2's gain
# knob dragged upwards stores a gain above 0, and a double-click on it 0.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
for i in 1 2 3 4 5 6 7 8 9; do
  write_silent_wav "$home/Music/n$i.wav" 1
  sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName)
                              VALUES ('Tone $i', 'Tone', '$home/Music/n$i.wav', 'n$i.wav');" || fail "track $i not stored"
done

# The track menu of the rows chosen (the pointer on the first of them).
rows_menu_entry() {
  local x y
  read -r x y <<<"$(row_point "Tone_1")" || fail "no row \"Tone 1\": $(probe_titles)"
  open_menu "$x" "$y" 3 || fail "the rows' menu did not open"
  click_menu_entry "$1"
}
is_gone() { ! is_id_shown "$1"; }
# type_name text: into the window's "NameEditor", replacing what it holds.
type_name() {
  local x y w h
  wait_until 20 is_id_shown "part:NameEditor" || fail "the name window has no \"NameEditor\""
  read -r x y w h _ <<<"$(skin_bounds "part:NameEditor")"
  click $((x + w / 2)) $((y + h / 2)) 1
  press_key ctrl+a
  type_text "$1"
}
# name_dialog title text: the name window shows (the prompt under that
# title), the text replaces the proposed name, Return.
name_dialog() {
  wait_until 20 is_id_shown "window:${1// /_}" || fail "no \"$1\" window: $(awk '{print $1}' "$probe_file" | grep window: | paste -sd ' ')"
  type_name "$2"
  press_key Return
  wait_until 20 is_gone "window:${1// /_}" || fail "the \"$1\" window stayed"
}

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 30 shows_rows 9 || fail "the music list shows \"$(probe_titles)\""
read -r x1 y1 <<<"$(row_point Tone_1)"
read -r x3 y3 <<<"$(row_point Tone_3)"
click "$x1" "$y1" 1
xdotool keydown shift; click "$x3" "$y3" 1; xdotool keyup shift
rows_menu_entry "Add to New Playlist"
name_dialog "Create New Playlist" "Warm-up"
warm_up() { collection_query "SELECT group_concat(m.name) FROM (SELECT * FROM PlaylistsTracks ORDER BY trackNo) t
                              JOIN Music m ON m.id = t.trackID JOIN Playlists p ON p.id = t.playlistID
                              WHERE p.name = 'Warm-up' AND p.parentID = 1342177280 AND p.folder = 0"; }
in_list() { [ "$(warm_up)" = "Tone 1,Tone 2,Tone 3" ]; }
wait_until 20 in_list || fail "the new playlist holds \"$(warm_up)\""
screenshot_window "$home/warm_up.png"
keep_screenshot "$home/warm_up.png" new_lists_playlist

# The same name again: the second prompt; Escape makes nothing.
rows_menu_entry "Add to New Playlist"
wait_until 20 is_id_shown "window:Create_New_Playlist" || fail "no name window"
type_name "Warm-up"
press_key Return
sleep 1
is_id_shown "window:Create_New_Playlist" || fail "a taken name was accepted"
screenshot_window "$home/taken.png"
keep_screenshot "$home/taken.png" new_lists_name_taken
press_key Escape
wait_until 20 is_gone "window:Create_New_Playlist" || fail "Escape left the name window"
[ "$(collection_query "SELECT count(*) FROM Playlists WHERE name LIKE 'Warm-up%'")" = 1 ] || fail "a second list was made"

# All nine into a new sample bank.
click "$x1" "$y1" 1
press_key ctrl+a
rows_menu_entry "Add to New Sample Bank"
name_dialog "Create New Sample Bank" "Pads"
pads() { collection_query "SELECT group_concat(ifnull(padIndex, 'none') || '/' || warpMode || '/' || rollingFrequency || '/' || playbackMode)
                           FROM (SELECT s.* FROM SampleTracks s JOIN SampleBanks b ON b.id = s.sampleBankID WHERE b.name = 'Pads' ORDER BY s.id)"; }
expected="1/1/11/0,2/1/11/0,3/1/11/0,4/1/11/0,5/1/11/0,6/1/11/0,7/1/11/0,8/1/11/0,none/1/11/0"
in_bank() { [ "$(pads)" = "$expected" ]; }
wait_until 20 in_bank || fail "the bank's samples: \"$(pads)\""
stop_program

# Tall enough for the banks under the default smart playlists.
set_window_geometry 0 0 1400 1060
start_program
wait_for_layout || fail "the skin did not fill the window"
in_list || fail "after a restart the playlist holds \"$(warm_up)\""
in_bank || fail "after a restart the bank holds \"$(pads)\""

# In the bank's table the pad and the warp mode are picked from their own
# lists: Tone 9 (no pad, an empty box) put on pad 5 takes it from Tone 5;
# "Speed" (listed second) stores warp mode 0.
tree_nodes() { awk '$1 ~ /^treeNode:/ { print substr($1, 10) }' "$probe_file" | paste -sd ' '; }
shows_pads() { tree_node_point Pads >/dev/null; }
for try in 1 2 3; do
  wait_until 5 shows_pads && break
  read -r sx sy <<<"$(tree_node_point Sample_Banks)" || continue
  xdotool mousemove "$sx" "$sy"; sleep 0.3; xdotool click --repeat 2 --delay 120 1
done
shows_pads || fail "the tree shows no bank \"Pads\": $(tree_nodes)"
for try in 1 2 3; do
  read -r nx ny <<<"$(tree_node_point Pads)"
  click "$nx" "$ny" 1
  wait_until 10 shows_rows 9 && break
done
shows_rows 9 || fail "the bank shows \"$(probe_titles)\""
sample_of() {   # title property: the bank's stored value for that track
  collection_query "SELECT ifnull(s.$2, 'NULL') FROM SampleTracks s JOIN SampleBanks b ON b.id = s.sampleBankID
                    JOIN Music m ON m.id = s.trackID WHERE b.name = 'Pads' AND m.name = '$1'"
}
# pick_in_cell title property entry predicate: the cell's editor opened, its
# list opened with a click and the entry chosen, until the predicate holds.
pick_in_cell() {
  local x y try
  for try in 1 2 3; do
    wait_until 10 has_no_menu || { press_key Escape; wait_until 10 has_no_menu; }
    open_cell_editor "$1" "$2"
    read -r x y <<<"$(cell_point "$1" "$2")" || break
    if open_menu "$x" "$y"; then
      screenshot "$home/pick_$2.png" $((x - 100)) $((y - 20)) 220 260
      click_menu_entry "$3"
      wait_until 10 "$4" && return 0
    fi
    press_key Escape
  done
  return 1
}
pad_five() { [ "$(sample_of "Tone 9" padIndex)" = 5 ]; }
pick_in_cell Tone_9 padIndex 5 pad_five || fail "Tone 9's pad is \"$(sample_of "Tone 9" padIndex)\" after 5 was picked"
keep_screenshot "$home/pick_padIndex.png" new_lists_pad_editor
[ "$(sample_of "Tone 5" padIndex)" = NULL ] || fail "the former pad-5 sample keeps pad \"$(sample_of "Tone 5" padIndex)\""
speed() { [ "$(sample_of "Tone 1" warpMode)" = 0 ]; }
pick_in_cell Tone_1 warpMode Speed speed || fail "Tone 1's warp mode is \"$(sample_of "Tone 1" warpMode)\" after \"Speed\" was picked"
keep_screenshot "$home/pick_warpMode.png" new_lists_warp_editor

# The gain is a knob: dragged upwards it stores a gain above 0 dB, a
# double-click puts it back to 0.
gain_of() { collection_query "SELECT ifnull(gainDb, 'NULL') FROM Music WHERE name = '$1'"; }
knob_point() {   # title: "x y" of the knob at the left of the row's gain cell
  awk -v t="$1" '$1 == "trackColumn:gainDb" && $4 > 0 { x = $2 }
                 $1 ~ /^trackRow:/ { split($1, f, ":"); if (f[3] == t) { y = $3 + int($5 / 2); h = $5 } }
                 END { if (x == "" || y == "") exit 1; print x + int(h / 2), y }' "$probe_file"
}
turned_up() { collection_query "SELECT gainDb > 0 FROM Music WHERE name = 'Tone 2'" | grep -qx 1; }
for try in 1 2 3; do
  open_cell_editor Tone_2 gainDb
  read -r kx ky <<<"$(knob_point Tone_2)" || fail "no gain cell for Tone 2: $(probe_columns)"
  xdotool mousemove "$kx" "$ky" mousedown 1
  for step in 1 2 3 4 5 6; do xdotool mousemove "$kx" $((ky - step * 8)); sleep 0.05; done
  xdotool mouseup 1
  wait_until 10 turned_up && break
  press_key Escape
done
turned_up || fail "the gain of Tone 2 is \"$(gain_of "Tone 2")\" after the knob was turned up"
back_to_zero() { [ "$(gain_of "Tone 2")" = 0.0 ] || [ "$(gain_of "Tone 2")" = 0 ]; }
for try in 1 2 3; do
  open_cell_editor Tone_2 gainDb
  read -r kx ky <<<"$(knob_point Tone_2)"
  screenshot "$home/gain.png" $((kx - 20)) $((ky - 20)) 200 40
  xdotool mousemove "$kx" "$ky" click --repeat 2 --delay 80 1
  wait_until 10 back_to_zero && break
  press_key Escape
done
back_to_zero || fail "the gain of Tone 2 is \"$(gain_of "Tone 2")\" after a double-click on the knob"
keep_screenshot "$home/gain.png" new_lists_gain_knob
stop_program
expected="1/0/11/0,2/1/11/0,3/1/11/0,4/1/11/0,none/1/11/0,6/1/11/0,7/1/11/0,8/1/11/0,5/1/11/0"
in_bank || fail "after the pad and warp-mode picks the bank holds \"$(pads)\""
echo "new lists: a playlist of three in table order, a bank of nine on eight pads, kept across a restart; a pad and a warp mode picked in the bank's table"
