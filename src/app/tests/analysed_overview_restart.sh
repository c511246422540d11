#!/usr/bin/env bash
# A track analysed in an earlier run shows its overview at its next load.
# First start: the DJ loads a steady tone onto deck B; its load analyses it
# and deck B's overview shows the peaks (one grey band; the empty strip is
# near black). The program quits and starts again: the collection holds the
# analysis ("EX", its file beside the collection), the load starts no new
# analysis, and deck B's overview shows the stored peaks within 40 s of the
# load, on a deck that held nothing before and after a shorter track.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
kept_prefix=analysed_overview_restart
source "$(dirname "$0")/deck_checks.sh"
source "$(dirname "$0")/collection_checks.sh"

mkdir -p "$home/Music"
write_beat_wav "$home/Music/b660.wav" 126 240 660 0.25
write_beat_wav "$home/Music/b440.wav" 126 60 440 0.25
set_window_geometry 0 0 1280 720
collection_holding "$home/Music/b660.wav" "Tone 660" Tester
sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES
  ('Tone 440', 'Tester', '$home/Music/b440.wav', 'b440.wav');" || fail "the shorter track could not be put into the collection"

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" "${kept_prefix}_failure"
  keep_file "$app_log" "${kept_prefix}_app.log"
}

overview_b_drawn() { screenshot_id peakviewB "$home/peakviewB.png" && [ "$(convert "$home/peakviewB.png" -format '%[fx:mean>0.2]' info:)" = 1 ]; }
# overview_b_right_drawn: the right half too (a length left from a shorter
# track before would end the peaks early).
overview_b_right_drawn() {
  overview_b_drawn || return 1
  [ "$(convert "$home/peakviewB.png" -gravity East -crop 50%x100%+0+0 +repage -format '%[fx:mean>0.2]' info:)" = 1 ]
}
# started: the program is up with deck B's overview and the track list.
started() {
  start_program
  for id in peakviewB infoSlotB collection; do wait_for_id "$id" || fail "the skin shows no \"$id\"$1"; done
  read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
  row_x=$((cx + 900))
}

started ""
overview_b_drawn && fail "deck B's empty overview counts as drawn"
load_title "Tone 660" B
wait_until 60 overview_b_drawn || fail "deck B's overview showed no peaks within 60 s of the load that analysed the track"
stop_program
analysis_file=$(find "$home" -name 'b660.wav*.analysis' | head -n 1)
[ -n "$analysis_file" ] || fail "the analysis left no file: $(find "$home" -name '*.analysis' | paste -sd ' ')"
[ "$(collection_query "SELECT analysisStatus FROM Music WHERE name = 'Tone 660'")" = EX ] \
  || fail "the collection holds the status \"$(collection_query "SELECT analysisStatus FROM Music WHERE name = 'Tone 660'")\" for the analysed track"

# Second start: deck B empty, then after another track.
started " after the restart"
overview_b_drawn && fail "deck B's empty overview counts as drawn after the restart"
load_title "Tone 660" B
wait_until 40 overview_b_drawn || fail "deck B's overview showed no peaks within 40 s of loading the track analysed in the earlier run"
keep_screenshot "$home/peakviewB.png" "${kept_prefix}_peakviewB"
load_title "Tone 440" B
load_title "Tone 660" B
wait_until 40 overview_b_right_drawn || fail "deck B's overview showed no peaks within 40 s of loading the analysed track again after another one"
xdotool mousemove 5 700
screenshot_window "$home/after.png" && keep_screenshot "$home/after.png" "${kept_prefix}_window"
stop_program
echo "the overview of a track analysed in the earlier run shows its stored peaks at its load after a restart"
