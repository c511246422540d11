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

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 30 shows_rows 9 || fail "the music list shows \"$(probe_titles)\""
read -r x1 y1 <<<"$(row_point Tone_1)"
read -r x3 y3 <<<"$(row_point Tone_3)"
click "$x1" "$y1" 1
xdotool keydown shift; click "$x3" "$y3" 1; xdotool keyup shift
rows_menu_entry Tone_1 "Add to New Playlist"
name_dialog "Create New Playlist" "Warm-up"
warm_up() { collection_query "SELECT group_concat(m.name) FROM (SELECT * FROM PlaylistsTracks ORDER BY trackNo) t
                              JOIN Music m ON m.id = t.trackID JOIN Playlists p ON p.id = t.playlistID
                              WHERE p.name = 'Warm-up' AND p.parentID = 1342177280 AND p.folder = 0"; }
in_list() { [ "$(warm_up)" = "Tone 1,Tone 2,Tone 3" ]; }
wait_until 20 in_list || fail "the new playlist holds \"$(warm_up)\""
screenshot_window "$home/warm_up.png"
keep_screenshot "$home/warm_up.png" new_lists_playlist

# The same name again: the second prompt; Escape makes nothing.
rows_menu_entry Tone_1 "Add to New Playlist"
wait_until 20 is_id_shown "window:Create_New_Playlist" || fail "no name window"
type_name "Warm-up"
press_key Return
! wait_until 1 is_gone "window:Create_New_Playlist" || fail "a taken name was accepted"
screenshot_window "$home/taken.png"
keep_screenshot "$home/taken.png" new_lists_name_taken
press_key Escape
wait_until 20 is_gone "window:Create_New_Playlist" || fail "Escape left the name window"
[ "$(collection_query "SELECT count(*) FROM Playlists WHERE name LIKE 'Warm-up%'")" = 1 ] || fail "a second list was made"

# All nine into a new sample bank.
click "$x1" "$y1" 1
press_key ctrl+a
rows_menu_entry Tone_1 "Add to New Sample Bank"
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
show_bank Pads 9
pad_five() { [ "$(sample_of Pads "Tone 9" padIndex)" = 5 ]; }
pick_in_cell Tone_9 padIndex 5 pad_five || fail "Tone 9's pad is \"$(sample_of Pads "Tone 9" padIndex)\" after 5 was picked"
keep_screenshot "$home/pick_padIndex.png" new_lists_pad_editor
[ "$(sample_of Pads "Tone 5" padIndex)" = NULL ] || fail "the former pad-5 sample keeps pad \"$(sample_of Pads "Tone 5" padIndex)\""
speed() { [ "$(sample_of Pads "Tone 1" warpMode)" = 0 ]; }
pick_in_cell Tone_1 warpMode Speed speed || fail "Tone 1's warp mode is \"$(sample_of Pads "Tone 1" warpMode)\" after \"Speed\" was picked"
keep_screenshot "$home/pick_warpMode.png" new_lists_warp_editor

# The gain is a knob: dragged upwards it stores a gain above 0 dB, a
# double-click puts it back to 0.
turn_gain_up Tone_2
reset_gain Tone_2
keep_screenshot "$home/gain.png" new_lists_gain_knob
stop_program
expected="1/0/11/0,2/1/11/0,3/1/11/0,4/1/11/0,none/1/11/0,6/1/11/0,7/1/11/0,8/1/11/0,5/1/11/0"
in_bank || fail "after the pad and warp-mode picks the bank holds \"$(pads)\""
echo "new lists: a playlist of three in table order, a bank of nine on eight pads, kept across a restart; a pad and a warp mode picked in the bank's table"
