#!/usr/bin/env bash
# A DJ's one click on a question's button acts. The tool dock's "Analyze"
# asks "Are you sure you want to launch the analysis ?": its "Cancel" is
# clicked once, five times, each time as soon as the question's window is
# on the screen (at the button's place in the window, learnt from the
# first), and the analysis is not launched; then "OK" once launches it. Four
# names typed into "Create New Playlist" are each taken by one click on its
# OK. A lost click fails: nothing is clicked twice.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
on_failure() {
  screenshot "$home/failure.png" && keep_screenshot "$home/failure.png" dialog_clicks_failure
  keep_file "$app_log" dialog_clicks_app.log
}
start_dummy_jack_or_skip

set_window_geometry 0 0 1280 720
track="$home/Music/tone.wav"
collection_holding "$track" "Tone" "Tone Artist"
mkdir -p "$home/Music"
write_tone "$track" 440 20

# button_of window text: the centre of the button with that text in the
# program's window of that name (spaces as "_"), from the probe.
button_of() {
  awk -v w="window:$1" -v t="part:$2" '
    $1 == w { inside = 1; next }
    inside && $1 ~ /^window:/ { inside = 0 }
    inside && $1 == t && $6 == 1 { print $2 + int($4 / 2), $3 + int($5 / 2); exit }' "$probe_file"
}
has_button_in() { [ -n "$(button_of "$1" "$2")" ]; }
question() { has_window_named Analyze; }
no_question() { ! question; }
question_mapped() { local x; read -r x _ <<<"$(window_origin Analyze)"; [ -n "$x" ]; }

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id Analyze || fail "the tool dock shows no \"Analyze\""
read -r row_x row_y <<<"$(first_row_point)"
[ -n "$row_y" ] || fail "the track's row did not show"
click "$row_x" "$row_y" 1
settle

# Where the buttons sit in the question's window.
click_id Analyze
wait_until 20 question || fail "\"Analyze\" asked nothing"
wait_until 10 has_button_in Analyze Cancel || fail "the question shows no \"Cancel\""
read -r wx wy _ <<<"$(awk '$1 == "window:Analyze" { print $2, $3; exit }' "$probe_file")"
read -r cx cy <<<"$(button_of Analyze Cancel)"
read -r ox oy <<<"$(button_of Analyze OK)"
click "$cx" "$cy" 1
wait_until 10 no_question || fail "one click on \"Cancel\" did not answer the question"

for round in 1 2 3 4 5; do
  click_id Analyze
  wait_until 20 question_mapped || fail "\"Analyze\" asked nothing (round $round)"
  read -r qx qy <<<"$(window_origin Analyze)"
  click $((qx + cx - wx)) $((qy + cy - wy)) 1
  wait_until 10 no_question || fail "one click on \"Cancel\", made as the question showed, did not answer it (round $round)"
done
[ "$(collection_query "SELECT analysisStatus FROM Music")" = EX ] && fail "Cancel launched the analysis"
click_id Analyze
wait_until 20 question_mapped || fail "\"Analyze\" asked nothing for OK"
read -r qx qy <<<"$(window_origin Analyze)"
click $((qx + ox - wx)) $((qy + oy - wy)) 1
wait_until 10 no_question || fail "one click on \"OK\", made as the question showed, did not answer it"
analysed() { [ "$(collection_query "SELECT analysisStatus FROM Music")" = EX ]; }
wait_until 120 analysed || fail "one click on \"OK\" did not launch the analysis"

# A name typed into "Create New Playlist", its OK clicked once.
for n in 1 2 3 4; do
  rows_menu_entry Tone "Add to New Playlist"
  wait_until 20 is_id_shown "window:Create_New_Playlist" || fail "no name window"
  type_name "List $n"
  wait_until 10 has_button_in Create_New_Playlist OK || fail "the name window shows no OK"
  read -r x y <<<"$(button_of Create_New_Playlist OK)"
  click "$x" "$y" 1
  wait_until 10 is_gone "window:Create_New_Playlist" || fail "one click on OK did not close \"Create New Playlist\" ($n)"
  made() { [ "$(collection_query "SELECT count(*) FROM Playlists WHERE name = 'List $n'")" = 1 ]; }
  wait_until 20 made || fail "one click on OK made no list \"List $n\""
done
stop_program
echo "one click answers a question and a name window, each time"
