#!/usr/bin/env bash
# Finding the next track in the running program: twelve tracks in the
# collection, each with its title, artist, genre and tempo.
#  1. Typed into the track list's search field, "deep house" leaves, once the
#     field's delay has passed, the one track that bears both words (in any
#     of its searched columns); the header counts "12 tracks, one displayed
#     track"; "Load in Player A" of that row loads that track (its analysis
#     file appears, and no other's).
#  2. The field emptied, two clicks on the "BPM" header sort the rows by
#     tempo downwards: the 145 BPM track comes first.
#  3. The column browser opened with its header toggle: picking "Techno" in
#     its genre list leaves the four Techno tracks, still sorted by tempo,
#     and the header counts "12 tracks, 4 displayed tracks".
#  4. A title and a tempo typed into their cells are stored in the
#     collection file; the tempo moves its row to the top; the title is
#     there after a restart.
#  5. The album strip, opened with its header toggle, lists the albums of
#     the tracks; choosing one leaves its tracks; the strip's open state is
#     in the settings file.
# Rows, title and lists as the program's test probe reports them; a failure
# keeps a screenshot (track_search_*).
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack

collection="$home/Music/Quorvel/collection.tandrodb"
set_window_geometry 0 0 1600 900
start_program
stop_program
[ -f "$collection" ] || fail "no collection was made"
tracks=(
  "Morning_Run|Kai|House|124|Daylight"
  "Ocean_Floor|Deep_Crew|Techno|132|Night_Moves"
  "Night_Drive|Lena|Deep_House|120|Night_Moves"
  "Warehouse|Miro|Techno|127|Concrete"
  "Storm|Vega|Techno|145|Concrete"
  "Slow_Burn|Ana|Ambient|90|Quiet"
  "Deep_Blue|Ori|Trance|138|Night_Moves"
  "Sunrise|Kai|Disco|118|Daylight"
  "Circuit|Tomo|Techno|130|Concrete"
  "Glasshouse|Pia|Disco|110|Daylight"
  "Low_Tide|Deep_State|Ambient|100|Quiet"
  "Afterglow|Lena|Ambient|96|Quiet"
)
for entry in "${tracks[@]}"; do
  IFS='|' read -r title artist genre bpm album <<<"$entry"
  title=${title//_/ } artist=${artist//_/ } genre=${genre//_/ } album=${album//_/ }
  file="$home/Music/${title// /_}.wav"
  write_silent_wav "$file" 2
  sqlite3 "$collection" "INSERT INTO Music (name, artist, genre, bpm, album, fullpath, fileName)
                         VALUES ('$title', '$artist', '$genre', $bpm, '$album', '$file', '$(basename "$file")');" \
    || fail "the track $title could not be put into the collection"
done

on_failure() { screenshot_window "$home/failed.png" && keep_screenshot "$home/failed.png" "track_search_failed"; }
fail_kept() { on_failure; fail "$@"; }

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 60 shows_rows 12 || fail_kept "the music list does not show the twelve tracks: $(probe_titles)"

# probe_line id: the first line whose id is that, or starts so.
probe_line() { awk -v id="$1" '$1 == id { print; found = 1; exit } END { exit !found }' "$probe_file" ||
               awk -v id="$1" 'index($1, id) == 1 { print; found = 1; exit } END { exit !found }' "$probe_file"; }
title_is() { awk -v id="tracksTitle:$1" '$1 == id { found = 1 } END { exit !found }' "$probe_file"; }
middle_of() { probe_line "$1" | awk '{ print $2 + int($4 / 2), $3 + int($5 / 2) }'; }

# 1. Two words in the search field.
title_is "Tracks_(12_tracks)" || fail_kept "the header reads $(probe_line tracksTitle)"
read -r sx sy <<<"$(middle_of tracksSearch)" || fail_kept "no search field"
click "$sx" "$sy" 1
type_text "deep house"
wait_until 30 shows_titles "Night_Drive" || fail_kept "\"deep house\" shows $(probe_titles)"
wait_until 10 title_is "Tracks_(12_tracks,_one_displayed_track)" || fail_kept "the header reads $(probe_line tracksTitle)"
screenshot_window "$home/search.png" && keep_screenshot "$home/search.png" track_search_found
choose_from_first_row_menu "Load in Player A"
analysis="$home/Music/Quorvel/Peak/Night_Drive.wav.analysis"
wait_until 60 test -e "$analysis" || fail_kept "\"Load in Player A\" did not load the found track"
others=$(find "$home/Music/Quorvel/Peak" -name '*.analysis' ! -name 'Night_Drive.wav.analysis' | wc -l)
[ "$others" = 0 ] || fail "another track than the found one was loaded"

# 2. The field emptied, the rows sorted by BPM downwards.
click "$sx" "$sy" 1
press_key ctrl+a
press_key BackSpace
wait_until 30 shows_rows 12 || fail_kept "the emptied field leaves $(probe_titles)"
title_is "Tracks_(12_tracks)" || fail_kept "the header reads $(probe_line tracksTitle)"
sort_by bpm backwards
first_is() { [ "$(probe_titles | awk '{ print $1 }')" = "$1" ]; }
wait_until 10 first_is Storm || fail_kept "sorted by BPM downwards the rows are $(probe_titles)"
shows_titles "Storm Deep_Blue Ocean_Floor Circuit Warehouse Morning_Run Night_Drive Sunrise Glasshouse Low_Tide Afterglow Slow_Burn" \
  || fail_kept "sorted by BPM downwards the rows are $(probe_titles)"

# 3. The column browser: genre "Techno".
read -r tx ty <<<"$(middle_of tracksToggle:ColumnFilter:off)" || fail_kept "no column browser toggle: $(probe_line tracksToggle)"
click "$tx" "$ty" 1
wait_until 30 probe_line "columnEntry:genre:Techno" >/dev/null || fail_kept "the column browser shows no genre \"Techno\""
read -r gx gy <<<"$(middle_of "columnEntry:genre:Techno")"
click "$gx" "$gy" 1
wait_until 30 shows_titles "Storm Ocean_Floor Circuit Warehouse" || fail_kept "genre Techno shows $(probe_titles)"
wait_until 10 title_is "Tracks_(12_tracks,_4_displayed_tracks)" || fail_kept "the header reads $(probe_line tracksTitle)"
screenshot_window "$home/techno.png" && keep_screenshot "$home/techno.png" track_search_techno

# 4. Cells edited: a second click on the chosen row's cell opens the cell's
# editor; the typed text is stored in the collection once Return ends the
# edit, and the sorted rows follow. The title is there at the next start.
# edit_cell row property text stored-test screenshot-name: types the text
# into the cell (three tries) until the test holds.
edit_cell() {
  local x y try
  read -r x y <<<"$(cell_point "$1" "$2")" || fail_kept "no $2 cell of \"$1\": $(probe_titles)"
  for try in 1 2 3; do
    click "$x" "$y" 1
    past_double_click
    xdotool click 1
    settle
    press_key ctrl+a
    type_text "$3"
    settle
    screenshot_window "$home/$5.png"
    press_key Return
    wait_until 10 "$4" && break
  done
  keep_screenshot "$home/$5.png" "$5"
}
stored_title() { collection_query "SELECT name FROM Music WHERE bpm = 145"; }
title_stored() { [ "$(stored_title)" = "Thunder" ]; }
edit_cell Storm name Thunder title_stored track_search_editing
title_stored || fail_kept "the edited title is stored as \"$(stored_title)\""
wait_until 10 shows_titles "Thunder Ocean_Floor Circuit Warehouse" || fail_kept "after the edit the rows are $(probe_titles)"

# The tempo of "Warehouse" typed into its cell: sorted by BPM downwards, its
# row moves to the top.
stored_tempo() { collection_query "SELECT bpm FROM Music WHERE name = 'Warehouse'"; }
tempo_stored() { [ "$(stored_tempo | cut -d. -f1)" = 150 ]; }
edit_cell Warehouse bpm 150 tempo_stored track_search_tempo
tempo_stored || fail_kept "the edited tempo is stored as \"$(stored_tempo)\""
wait_until 10 shows_titles "Warehouse Thunder Ocean_Floor Circuit" || fail_kept "after the tempo edit the rows are $(probe_titles)"
stop_program

start_program
wait_for_layout || fail "the skin did not fill the window after the restart"
wait_until 60 shows_rows 12 || fail_kept "after the restart the music list shows $(probe_titles)"
probe_titles | grep -qw Thunder || fail_kept "after the restart the rows are $(probe_titles)"
probe_titles | grep -qw Storm && fail_kept "after the restart \"Storm\" is still listed: $(probe_titles)"

# 5. The album strip, opened with its header toggle, lists the four albums;
# choosing "Concrete" leaves its three tracks (still sorted by tempo), and
# the strip's title names the album. The strip's open state is stored.
strip_title_is() { probe_line "albumStripTitle:$1" >/dev/null; }
read -r ax ay <<<"$(middle_of tracksToggle:ArtworkFilter:off)" || fail_kept "no album browser toggle: $(probe_line tracksToggle)"
probe_line tracksToggle:ArtworkFilter:off | awk '{ exit $7 != 1 }' || fail_kept "the album browser toggle is disabled"
click "$ax" "$ay" 1
wait_until 30 strip_title_is "All_Albums_(4)" || fail_kept "the album strip reads $(probe_line albumStripTitle)"
wait_until 30 probe_line "albumTile:0:Concrete" >/dev/null || fail_kept "the strip shows no \"Concrete\": $(grep albumTile "$probe_file" | paste -sd ' ')"
read -r tx ty <<<"$(middle_of "albumTile:0:Concrete")"
click "$tx" "$ty" 1
wait_until 30 shows_titles "Warehouse Thunder Circuit" || fail_kept "the album Concrete shows $(probe_titles)"
wait_until 10 strip_title_is "Album:_Concrete" || fail_kept "the album strip reads $(probe_line albumStripTitle)"
wait_until 10 title_is "Tracks_(12_tracks,_3_displayed_tracks)" || fail_kept "the header reads $(probe_line tracksTitle)"
settle
screenshot_window "$home/album.png" && keep_screenshot "$home/album.png" track_search_album

echo "searched, sorted, browsed, cells edited and an album chosen in the strip"
stop_program
[ "$(setting AlbumBrowserOpenness-Music)" = Opened ] || fail "the settings hold AlbumBrowserOpenness-Music \"$(setting AlbumBrowserOpenness-Music)\""
