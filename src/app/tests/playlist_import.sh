#!/usr/bin/env bash
# Playlists as other players write them, through File > Import Playlist...
# (the file's path typed into the chooser's file box): an "#EXTM3U" list of
# three generated WAV files without "#EXTINF" lines (CR LF line ends), and a
# PLS list of the same three without Title or Length lines (paths relative to
# the list, one a file:// URI, a NumberOfEntries that lies) each make a
# playlist of the three in the list's order (the collection's
# PlaylistsTracks, read with sqlite3, and the list's rows shown), without a
# warning. An M3U list that names one file three times (One, Two, One,
# One) makes a playlist of the four, and a PLS list whose lines are File3=,
# file1=, FILE2= makes one in the order of their numbers, each without a
# warning. An M3U8 list of five
# files that do not exist makes no playlist; its "Import Playlist" warning is
# drawn and the log line behind it names the first three and "2 more".
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

songs="$home/Songs" lists="$home/Lists"
mkdir -p "$songs" "$lists"
for name in One Two Three; do write_silent_wav "$songs/Kick $name.wav" 1; done
printf '#EXTM3U\r\n%s\r\n%s\r\n%s\r\n' "$songs/Kick Three.wav" "$songs/Kick One.wav" "$songs/Kick Two.wav" >"$lists/Bare.m3u"
printf '[playlist]\nNumberOfEntries=5\nFile1=../Songs/Kick Two.wav\nFile2=../Songs/Kick Three.wav\nFile3=file://%s\nVersion=2\n' \
  "$(printf '%s' "$songs/Kick One.wav" | sed 's/ /%20/g')" >"$lists/Untimed.pls"
{ echo '#EXTM3U'; for n in 1 2 3 4 5; do echo "$home/Gone/Lost $n.wav"; done; } >"$lists/Gone.m3u8"
printf '%s\n' "$songs/Kick One.wav" "$songs/Kick Two.wav" "$songs/Kick One.wav" "$songs/Kick One.wav" >"$lists/Repeats.m3u"
printf '[playlist]\r\nFile3=../Songs/Kick One.wav\r\nfile1=../Songs/Kick Three.wav\r\nFILE2=../Songs/Kick Two.wav\r\nNumberOfEntries=3\r\n' \
  >"$lists/Numbered.pls"

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"

# import_playlist path: File > Import Playlist..., the path typed into the
# chooser's file box (its Return takes the file), then "Open".
open_enabled() { awk '$1 == "part:Open" && $7 == 1 { found = 1 } END { exit !found }' "$probe_file"; }
chooser_gone() { ! is_id_shown "part:Open"; }
import_playlist() {
  local mx my mh lx ly lw lh
  read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
  open_menu $((mx + 15)) $((my + mh / 2)) || fail "the File menu did not open"
  click_id "menu:Import_Playlist..."
  wait_for_id "part:Open" 30 || fail "File > Import Playlist... opened no chooser"
  settle
  # The file box stands right of its "file:" label.
  read -r lx ly lw lh _ <<<"$(skin_bounds "part:f")"
  [ -n "$lh" ] || fail "the chooser shows no file box: $(grep '^part:' "$probe_file" | paste -sd ' ')"
  click $((lx + lw + 150)) $((ly + lh / 2)) 1
  settle
  press_key ctrl+a
  type_text "$1"
  press_key Return
  wait_until 20 open_enabled || { screenshot_window "$home/chooser.png"; keep_screenshot "$home/chooser.png" playlist_import_chooser; fail "the chooser took no file from \"$1\""; }
  click_id "part:Open"
  wait_until 30 chooser_gone || fail "the chooser stayed after \"Open\""
}
# list_tracks name: the titles of the playlist's tracks in their order.
list_tracks() {
  collection_query "SELECT group_concat(m.name) FROM (SELECT * FROM PlaylistsTracks ORDER BY trackNo) t
                    JOIN Music m ON m.id = t.trackID JOIN Playlists p ON p.id = t.playlistID WHERE p.name = '$1'"
}
holds() { [ "$(list_tracks "$1")" = "$2" ]; }
warned() { has_window_named "Import Playlist"; }
# import_makes file name titles what: the import makes the list of that name
# of those titles (in list order), without a warning.
import_makes() {
  import_playlist "$1"
  wait_until 60 holds "$2" "$3" || fail "$4 made \"$2\" of \"$(list_tracks "$2")\""
  settle
  warned && fail "$4 brought a warning"
}
# shows_list name titles picture: the list chosen in the tree shows those
# titles ("_" for spaces) in its table; its window kept as <picture>.png.
shows_titles_of() { [ "$(probe_titles)" = "$1" ]; }
shows_list() {
  local x y
  wait_until 20 tree_node_point "$1" >/dev/null || fail "the tree shows no \"$1\": $(tree_nodes)"
  read -r x y <<<"$(tree_node_point "$1")"
  click "$x" "$y" 1
  wait_until 20 shows_titles_of "$2" || fail "\"$1\" shows \"$(probe_titles)\""
  screenshot_window "$home/$3.png"
  keep_screenshot "$home/$3.png" "$3"
}

import_makes "$lists/Bare.m3u" Bare "Kick Three,Kick One,Kick Two" "the list without #EXTINF"
import_makes "$lists/Untimed.pls" Untimed "Kick Two,Kick Three,Kick One" "the PLS list without Title and Length"
[ "$(collection_query "SELECT count(*) FROM Music")" = 3 ] || fail "the collection holds $(collection_query "SELECT count(*) FROM Music") tracks, 3 expected"
# The list shown: its rows in the PLS file's order.
shows_list Untimed "Kick_Two Kick_Three Kick_One" playlist_import_lists

# A file named again is the track again; PLS entries by their numbers.
import_makes "$lists/Repeats.m3u" Repeats "Kick One,Kick Two,Kick One,Kick One" "the list of a repeated file"
shows_list Repeats "Kick_One Kick_Two Kick_One Kick_One" playlist_import_repeats
import_makes "$lists/Numbered.pls" Numbered "Kick Three,Kick Two,Kick One" "the PLS list numbered 3, 1, 2"

# Five files that do not exist: a warning, and no list.
lists_before=$(collection_query "SELECT count(*) FROM Playlists")
import_playlist "$lists/Gone.m3u8"
wait_until 30 warned || fail "a list of files that do not exist brought no warning"
wait_for_window_drawn "Import Playlist" || fail "the \"Import Playlist\" warning was not drawn"
read -r ax ay <<<"$(window_origin "Import Playlist")"
read -r aw ah <<<"$(window_size "Import Playlist")"
screenshot "$home/gone.png" "$ax" "$ay" "$aw" "$ah"
keep_screenshot "$home/gone.png" playlist_import_gone_warning
assert_drawn "$home/gone.png" "the \"Import Playlist\" warning" 8 0.05
said="$lists/Gone.m3u8: 5 files do not exist: $home/Gone/Lost 1.wav, $home/Gone/Lost 2.wav, $home/Gone/Lost 3.wav and 2 more"
grep -qF "$said" "$app_log" || fail "the import did not say \"$said\": $(grep -F 'Playlist import' "$app_log" | head -n 3)"
grep -q "EXTINF" "$app_log" && fail "the import of missing files blamed #EXTINF"
click_id "part:OK"
not_warned() { ! warned; }
wait_until 20 not_warned || fail "the warning did not close on OK"
[ "$(collection_query "SELECT count(*) FROM Playlists WHERE name = 'Gone'")" = 0 ] || fail "a list of missing files left a playlist \"Gone\""
[ "$(collection_query "SELECT count(*) FROM Playlists")" = "$lists_before" ] || fail "the collection's lists changed with an import that brought no track"
settle
tree_node_point Gone >/dev/null && fail "the tree shows a \"Gone\" list"
stop_program
echo "playlist import: an #EXTM3U list without #EXTINF and a PLS without Title or Length each made a playlist of three in order; a repeated file stayed; a PLS took its numbers' order; a list of missing files made none and named them"
