#!/usr/bin/env bash
# The iTunes library in the browser. With an "iTunes Music Library.xml" in
# the private home's Music/iTunes folder (three generated tracks, two
# playlists named "Party", a hidden one and a folder), the node dock's
# iTunes entry shows "Music" and "Playlists" with "Party", "Party (1)" and
# the folder; "Music" shows the three tracks and "Party" its two; "Load in
# Player A" on one plays it on deck A; once a track and a playlist are added
# to the file, the header's refresh button reads it again and both show; a
# large library shows the "Loading iTunes Library." window while it is read.
# Started again without the file, the library written once the iTunes entry
# shows: its playlists come into the tree without the refresh button. Left
# half-written for good, it shows what read whole and says so in one box.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
source "$(dirname "$0")/collection_checks.sh"
source "$(dirname "$0")/hearing.sh"
kept_prefix=itunes_library
start_dummy_jack
set_window_geometry 0 0 1280 720

library="$home/Music/iTunes/iTunes Music Library.xml"
mkdir -p "$home/Music/iTunes" "$home/Songs"
write_beat_wav "$home/Songs/Tone 440.wav" 120 20 440
write_beat_wav "$home/Songs/Tone 660.wav" 120 20 660
write_beat_wav "$home/Songs/Tone 880.wav" 120 20 880

# track id name file [rating]
track_entry() {
  cat <<TRACK
		<key>$1</key>
		<dict>
			<key>Track ID</key><integer>$1</integer>
			<key>Persistent ID</key><string>00000000000000A$1</string>
			<key>Name</key><string>$2</string>
			<key>Artist</key><string>Generator</string>
			<key>Total Time</key><integer>20000</integer>
			<key>Rating</key><integer>${4:-60}</integer>
			<key>Location</key><string>file://localhost$(echo "$home/Songs/$3" | sed 's/ /%20/g')</string>
		</dict>
TRACK
}
# playlist id name persistent parent-or-empty extra items...
playlist_entry() {
  local id=$1 name=$2 persistent=$3 parent=$4 extra=$5; shift 5
  echo "		<dict>"
  echo "			<key>Name</key><string>$name</string>"
  echo "			<key>Playlist ID</key><integer>$id</integer>"
  echo "			<key>Playlist Persistent ID</key><string>$persistent</string>"
  [ -n "$parent" ] && echo "			<key>Parent Persistent ID</key><string>$parent</string>"
  [ -n "$extra" ] && echo "			$extra"
  if [ $# -gt 0 ]; then
    echo "			<key>Playlist Items</key><array>"
    for item in "$@"; do echo "				<dict><key>Track ID</key><integer>$item</integer></dict>"; done
    echo "			</array>"
  fi
  echo "		</dict>"
}
# write_library with-extra: the library file (or the file $to), with a
# fourth track and a "Late Night" playlist when asked.
write_library() {
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">'
    echo '<plist version="1.0"><dict>'
    echo '	<key>Major Version</key><integer>1</integer>'
    echo '	<key>Tracks</key><dict>'
    track_entry 1 "Tone 440" "Tone 440.wav"
    track_entry 2 "Tone 660" "Tone 660.wav"
    track_entry 3 "Tone 880" "Tone 880.wav"
    [ "${1:-}" = extra ] && track_entry 4 "Tone 440 Again" "Tone 440.wav"
    [ "${2:-}" = large ] && python3 - <<'PY'
# Tracks enough that reading them takes a while: the loading window shows.
for i in range(1000, 61000):
    print("\t\t<key>%d</key><dict><key>Track ID</key><integer>%d</integer>"
          "<key>Name</key><string>Filler %d</string><key>Artist</key><string>Nobody</string>"
          "<key>Location</key><string>file:///nowhere/filler-%d.mp3</string></dict>" % (i, i, i, i))
PY
    echo '	</dict>'
    echo '	<key>Playlists</key><array>'
    playlist_entry 10 "Library" "10" "" "<key>Visible</key><false/>" 1 2 3
    playlist_entry 100 "Party" "A0" "" "" 1 2
    playlist_entry 200 "Party" "B0" "" "" 3
    playlist_entry 300 "Crates" "C0" "" "<key>Folder</key><true/>"
    playlist_entry 310 "Deep" "C1" "C0" "" 2
    [ "${1:-}" = extra ] && playlist_entry 400 "Late Night" "D0" "" "" 4
    echo '	</array>'
    echo '</dict></plist>'
  } > "${to:-$library}"
}
write_library

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
# The node dock's third entry, under the collection's and the File tab's.
click $((cx + 26)) $((cy + 122))
read -r row_x row_y <<<"$(first_row_point)"
# row_drawn n: the title cell of the n-th row (from 0) holds text.
row_drawn() {
  screenshot "$home/row$1.png" $((row_x - 260)) $((row_y + 19 * $1 - 8)) 120 16
  [ "$(convert "$home/row$1.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
# tree_line_drawn n: the n-th line of the tree (from 0, "Music") holds text;
# the tree starts under the header with the library file and its refresh button.
tree_line_drawn() {
  screenshot "$home/line$1.png" $((cx + 80)) $((cy + 51 + 22 * $1)) 120 16
  [ "$(convert "$home/line$1.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
three_rows() { row_drawn 0 && row_drawn 1 && row_drawn 2; }
wait_until 60 three_rows || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" itunes_no_rows; fail "Music did not show the library's three tracks"; }
row_drawn 3 && fail "Music shows a fourth row: the flac-less library has three tracks"
# "Music", "Playlists", "Party", "Crates", "Deep", "Party (1)"; the hidden
# "Library" is not among them.
for line in 0 1 2 3 4 5; do tree_line_drawn $line || fail "the tree's line $line is empty"; done
tree_line_drawn 6 && { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" itunes_seventh; keep_screenshot "$home/line6.png" itunes_line6; fail "the tree shows a seventh line: a hidden playlist shows"; }
screenshot "$home/tree.png" $((cx + 50)) $((cy + 25)) 560 180 && keep_screenshot "$home/tree.png" itunes_tree
screenshot_window "$home/window.png" && keep_screenshot "$home/window.png" itunes_window

# "Party" holds the first two tracks; back on "Music", the three.
click $((cx + 117)) $((cy + 103))
two_rows() { row_drawn 0 && row_drawn 1 && ! row_drawn 2; }
wait_until 30 two_rows || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" itunes_party; fail "the playlist Party did not show its two tracks"; }
screenshot_window "$home/party.png" && keep_screenshot "$home/party.png" itunes_party
click $((cx + 103)) $((cy + 59))
wait_until 30 three_rows || fail "Music did not show its three tracks again"

choose_from_first_row_menu "Load in Player A"
wait_for_id playPauseSlotA || fail "no play button on deck A"
imported() { [ "$(collection_query "SELECT count(*) FROM Music WHERE fullpath = '$home/Songs/Tone 440.wav';")" = 1 ]; }
wait_until 30 imported || fail "\"Load in Player A\" did not bring the iTunes track to deck A"
start_playing A
hear playing "t440 > -30" "deck A plays the iTunes library's 440 Hz track"

# A track and a playlist more in the file; the header's refresh button reads it again.
write_library extra
screenshot_window "$home/before.png" && keep_screenshot "$home/before.png" itunes_before_reload
click $((cx + 585)) $((cy + 36))
four_rows() { row_drawn 3; }
wait_until 60 four_rows || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" itunes_no_reload; fail "after the refresh Music did not show the added track"; }
# "Late Night" joins the playlists: one tree line more.
wait_until 30 tree_line_drawn 6 || fail "after the refresh the added playlist did not show"
screenshot "$home/reloaded.png" $((cx + 50)) $((cy + 25)) 560 200 && keep_screenshot "$home/reloaded.png" itunes_reloaded
# A library large enough that its reading shows "Loading iTunes Library."
# for a while; the refresh brings it up and it goes once the tracks are read.
write_library extra large
click $((cx + 585)) $((cy + 36))
loading_shown() { has_window_named "Loading iTunes Library."; }
wait_until 60 loading_shown || fail "reading a large library showed no \"Loading iTunes Library.\" window"
screenshot_window "$home/loading.png" && keep_screenshot "$home/loading.png" itunes_loading
screenshot "$home/loading_window.png" 600 400 720 280 && keep_screenshot "$home/loading_window.png" itunes_loading_window
loading_gone() { ! has_window_named "Loading iTunes Library."; }
wait_until 120 loading_gone || fail "the loading window stayed"
wait_until 30 four_rows || fail "after the large library was read Music showed no rows"
stop_program

# A library that comes after the program started: the iTunes entry shown
# while there is no file holds an empty "Playlists"; once the file is
# written its playlists come into the tree without the refresh button, and
# "Music" shows the tracks.
rm -f "$library"
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
click $((cx + 26)) $((cy + 122))
shows_node() { tree_node_point "$1" >/dev/null; }
itunes_tree() { shows_node Music && shows_node Playlists; }
wait_until 30 itunes_tree || fail "without a library file the iTunes tree shows \"$(tree_nodes)\""
shows_node Party && fail "without a library file the iTunes tree shows \"$(tree_nodes)\""
write_library
late_playlists() { shows_node Party && shows_node Crates && shows_node "Party (1)"; }
wait_until 30 late_playlists || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" itunes_late_no_playlists; fail "the playlists of a library written after the start did not show: \"$(tree_nodes)\""; }
screenshot "$home/late.png" $((cx + 50)) $((cy + 25)) 560 180 && keep_screenshot "$home/late.png" itunes_late_tree
read -r mx my <<<"$(tree_node_point Music)"
click "$mx" "$my"
wait_until 60 three_rows || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" itunes_late_no_rows; fail "Music did not show the tracks of the library written after the start"; }
read -r px py <<<"$(tree_node_point Party)"
click "$px" "$py"
wait_until 30 two_rows || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" itunes_late_party; fail "the late library's playlist Party did not show its two tracks"; }
screenshot_window "$home/late_party.png" && keep_screenshot "$home/late_party.png" itunes_late_party
stop_program

# A library written in two parts after the start, as a copy over a slow
# share writes it: first half of the file, the rest 3 s later. "Music",
# asked for while the file was missing and again while half of it was
# there, ends with its three tracks and "Party" with its two, without the
# refresh button.
rm -f "$library"
to="$home/whole.xml" write_library
whole=$(cat "$home/whole.xml")
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
click $((cx + 26)) $((cy + 122))
wait_until 30 itunes_tree || fail "without a library file the iTunes tree shows \"$(tree_nodes)\""
read -r mx my <<<"$(tree_node_point Music)"
click "$mx" "$my"
music_title() { awk '$1 ~ /^tracksTitle:/ { print substr($1, 13); exit }' "$probe_file" 2>/dev/null; }
shows_music_title() { [ -n "$(music_title)" ]; }
wait_until 30 shows_music_title || fail "Music shows no header"
half=$(( ${#whole} / 2 ))
printf '%s' "${whole:0:$half}" > "$library"
let_run 3 # the writer's pause between its two parts, part of the scenario
printf '%s\n' "${whole:$half}" >> "$library"
parts_read() { [ "$(music_title)" = "Music_(3_tracks)" ] && shows_node Party && shows_node Crates; }
wait_until 30 parts_read || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" itunes_parts; fail "the library written in two parts shows \"$(music_title)\" and the tree \"$(tree_nodes)\""; }
# The table fills a moment after its title counts the tracks (its rows come
# on the next turn of the window's queue; seconds later in a loaded checked build).
wait_until 30 three_rows || fail "Music's title counts three tracks but its table shows $(probe_titles)"
read -r px py <<<"$(tree_node_point Party)"
click "$px" "$py"
wait_until 30 two_rows || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" itunes_parts_party; fail "the playlist Party of the library written in two parts did not show its two tracks"; }
screenshot_window "$home/parts.png" && keep_screenshot "$home/parts.png" itunes_parts

# The file changed again after that reading, and left half-written: what
# was read stays, the program answers, and the file is read again once it
# changes again (with a fourth track and "Late Night").
to="$home/whole.xml" write_library extra
whole=$(cat "$home/whole.xml")
half=$(( ${#whole} / 2 ))
printf '%s' "${whole:0:$half}" > "$library"
read -r mx my <<<"$(tree_node_point Music)"
click "$mx" "$my"
wait_until 30 three_rows || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" itunes_half_written; fail "Music lost its tracks while the library file was half-written: $(probe_titles)"; }
read -r bx by _ bh _ <<<"$(skin_bounds menuBar)"
open_menu $((bx + 15)) $((by + bh / 2)) || fail "the File menu did not open while the library file stayed half-written"
press_key Escape
menu_closed() { ! has_window_named menu; }
wait_until 10 menu_closed || fail "the File menu stayed after Escape"
printf '%s\n' "${whole:$half}" >> "$library"
four_read() { [ "$(music_title)" = "Music_(4_tracks)" ] && shows_node "Late_Night"; }
wait_until 30 four_read || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" itunes_parts_changed; fail "the library changed after a reading shows \"$(music_title)\" and the tree \"$(tree_nodes)\""; }
stop_program

# A library left half-written for good: its tracks whole, its playlists cut
# in the second "Party". The iTunes entry shows the tracks and the whole
# playlists, and one box says the library could not be read whole.
to="$home/whole.xml" write_library
whole=$(cat "$home/whole.xml")
cut=${whole%%<string>B0</string>*}
printf '%s' "$cut" > "$library"
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
click $((cx + 26)) $((cy + 122))
not_whole_said() { grep -c "^text:iTunes_Library._The_iTunes_library_could_not_be_read_whole:" "$probe_file" 2>/dev/null; }
box_up() { [ "$(not_whole_said)" -ge 1 ] && has_window_named "iTunes Library"; }
wait_until 60 box_up || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" itunes_cut_no_box; fail "a library left half-written said nothing: $(grep '^text:' "$probe_file" | head -5 | paste -sd '|')"; }
settle
screenshot_window "$home/cut.png" && keep_screenshot "$home/cut.png" itunes_cut_box
press_key Return
box_closed() { ! has_window_named "iTunes Library"; }
wait_until 30 box_closed || fail "the box about the half-written library stayed"
wait_until 30 three_rows || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" itunes_cut_rows; fail "Music did not show the three tracks that read whole: $(probe_titles)"; }
shows_node Party || fail "the playlist that read whole is not in the tree: \"$(tree_nodes)\""
shows_node "Party (1)" && fail "the playlist cut off shows: \"$(tree_nodes)\""
let_run 3 # a box said again would come within the reading's look at the file
has_window_named "iTunes Library" && fail "the box about the half-written library came again"
screenshot_window "$home/cut_rows.png" && keep_screenshot "$home/cut_rows.png" itunes_cut_rows
stop_program
echo "the iTunes library shows its playlists and tracks, loads a track on deck A and reads the file again; a library written after the start shows its playlists without the refresh button, one written in two parts its tracks and lists, one changed after a reading is read again, and one left half-written shows what read whole and says so once"
