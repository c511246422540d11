#!/usr/bin/env bash
# The track menu's "Load in Player A" in the running program: a track put
# into the collection between two starts is loaded into a deck from its row's
# menu. A deck analyses a track that it loads without its analysis, so the
# load shows from outside as the track's analysis file and as the change of
# the row's analysis cell on the screen. Which deck took the track shows
# nowhere yet: the built-in skin's deck blocks draw no track, and the tracks
# table draws no status icons.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack

collection="$home/Music/Quorvel/collection.tandrodb"
track="$home/Music/tone.wav"
analysis="$home/Music/Quorvel/Peak/tone.wav.analysis"

set_window_geometry 0 0 1280 720
collection_holding "$track" Tone Tester
write_silent_wav "$track" 3

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
# An empty row holds only the edge of the column, whose spread of grey stays
# under 0.05; the title's letters spread it over 0.1.
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
read -r row_x row_y <<<"$(first_row_point)"
title_cell() { screenshot "$home/title.png" $((row_x - 20)) $((row_y - 8)) 60 16; }
analysis_cell() { screenshot "$1" $((cx + 752)) $((row_y - 8)) 38 16; }
row_shown() { title_cell && [ "$(convert "$home/title.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]; }
wait_until 60 row_shown || fail "the track's row did not show"
[ -e "$analysis" ] && fail "the track was analysed before it was loaded"
analysis_cell "$home/before.png"

choose_from_first_row_menu "Load in Player A"
wait_until 60 test -e "$analysis" || fail "\"Load in Player A\" loaded nothing: the track has no analysis"
has_window_named "Track Loading Error" && fail "the deck refused the track"
cell_changed() {   # compare answers 1 for images that differ
  analysis_cell "$home/after.png" || return 1
  compare -metric AE "$home/before.png" "$home/after.png" null: 2>/dev/null
  [ $? = 1 ]
}
wait_until 10 cell_changed || fail "the row's analysis cell did not change"
stop_program
echo "loaded from the track menu"
