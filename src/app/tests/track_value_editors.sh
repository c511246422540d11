#!/usr/bin/env bash
# The track tables open each cell's own value editor, as a DJ meets them:
# nine tracks dropped on "Music" of a fresh collection, all selected, "Add to
# New Sample Bank", "Pads". In the bank's table the track without a pad is
# put on pad 5 from the pad editor's list (the track that had pad 5 then has
# none) and "Speed" is picked for the pad-1 track (warp mode 0). In "Music" a
# gain knob turned up stores a gain above 0 dB and a double-click on it 0;
# "Deep House" typed into a genre box and "Am" picked from the key's list
# are stored in the row; an empty "Video Resolution" opened and Escaped
# stays empty. The open editors are kept as pictures in the app-screenshots
# folder.
source "$(dirname "$0")/app_test_lib.sh"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/collection_checks.sh"
start_dummy_jack
[ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"

crate="$home/Crate"
mkdir -p "$crate"
for i in 1 2 3 4 5 6 7 8 9; do
  write_silent_wav "$crate/Tone$i.wav" 1
done
stored() { collection_query "SELECT ifnull($2, 'NULL') FROM Music WHERE name = '$1'"; }

# Tall enough for the banks under the default smart playlists.
set_window_geometry 0 0 1400 1060
start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_music "$crate" 9

# All nine into a new sample bank: pads 1 to 8 and one without a pad.
read -r x1 y1 <<<"$(row_point "$(probe_titles | awk '{ print $1 }')")" || fail "no first row: $(probe_titles)"
click "$x1" "$y1" 1
press_key ctrl+a
rows_menu_entry "$(probe_titles | awk '{ print $1 }')" "Add to New Sample Bank"
name_dialog "Create New Sample Bank" "Pads"
on_pad() { collection_query "SELECT m.name FROM SampleTracks s JOIN SampleBanks b ON b.id = s.sampleBankID
                             JOIN Music m ON m.id = s.trackID WHERE b.name = 'Pads' AND s.padIndex ${1}"; }
banked() { [ "$(collection_query "SELECT count(*) FROM SampleTracks s JOIN SampleBanks b ON b.id = s.sampleBankID WHERE b.name = 'Pads'")" = 9 ]; }
wait_until 20 banked || fail "the bank \"Pads\" does not hold the nine tracks"
no_pad=$(on_pad "IS NULL") pad_five=$(on_pad "= 5") pad_one=$(on_pad "= 1")
[ -n "$no_pad" ] && [ -n "$pad_five" ] && [ -n "$pad_one" ] || fail "the bank's pads: $(on_pad "IS NOT NULL" | paste -sd ' '), none: $no_pad"

show_bank Pads 9
now_five() { [ "$(sample_of Pads "$no_pad" padIndex)" = 5 ]; }
pick_in_cell "$no_pad" padIndex 5 now_five || fail "$no_pad's pad is \"$(sample_of Pads "$no_pad" padIndex)\" after 5 was picked"
keep_screenshot "$home/pick_padIndex.png" track_value_editors_pad
[ "$(sample_of Pads "$pad_five" padIndex)" = NULL ] || fail "$pad_five, on pad 5 before, keeps pad \"$(sample_of Pads "$pad_five" padIndex)\""
speed() { [ "$(sample_of Pads "$pad_one" warpMode)" = 0 ]; }
pick_in_cell "$pad_one" warpMode Speed speed || fail "$pad_one's warp mode is \"$(sample_of Pads "$pad_one" warpMode)\" after \"Speed\" was picked"
keep_screenshot "$home/pick_warpMode.png" track_value_editors_warp_mode

# Back in "Music".
for try in 1 2 3; do
  read -r mx my <<<"$(tree_node_point All_Music)" || { read -r mx my <<<"$(tree_node_point Tracks)"; }
  click "$mx" "$my" 1
  wait_until 10 lacks_column padIndex && break
done
lacks_column padIndex || fail "the Music table did not come back: $(probe_columns)"
wait_until 30 shows_rows 9 || fail "the music list shows \"$(probe_titles)\""
row=$(probe_titles | awk '{ print $1 }')
# Room in the table for the edited columns.
hide_column Artwork artwork
hide_column Duration duration
hide_column Artist artist
hide_column Genre genre
shows_column gainDb || show_column Gain gainDb
turn_gain_up "$row"
reset_gain "$row"
keep_screenshot "$home/gain.png" track_value_editors_gain

hide_column Gain gainDb
hide_column BPM bpm
show_column Genre genre
show_column Key key
show_column Video_Resolution videoResolution
resolution_before=$(stored "$row" videoResolution)
escape_cell "$row" videoResolution
deep_house() { [ "$(stored "$row" genre)" = "Deep House" ]; }
type_until "$row" genre "Deep House" deep_house || fail "the genre of $row is \"$(stored "$row" genre)\" after \"Deep House\" and Return"
a_minor() { [ "$(stored "$row" key)" = Am ]; }
pick_key "$row" Am a_minor || fail "the key of $row is \"$(stored "$row" key)\" after \"Am\" was picked from its list"
[ -f "$home/key.png" ] && keep_screenshot "$home/key.png" track_value_editors_key
[ "$(stored "$row" videoResolution)" = "$resolution_before" ] \
  || fail "opening the empty resolution and Escape stored \"$(stored "$row" videoResolution)\""
keep_screenshot "$home/videoResolution.png" track_value_editors_resolution
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
echo "a pad and a warp mode picked in the bank's table, a gain knob turned and reset, a typed genre and a picked key stored; an Escaped empty resolution not"
