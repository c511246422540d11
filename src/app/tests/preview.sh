#!/usr/bin/env bash
# Pre-listening in the running program: the tool dock beside the browser
# holds the preview panel. With "PreviewPosition" at 0.25, a 40-second track
# whose tone changes every 10 seconds (220, 440, 660, 880 Hz) is selected in
# the browser and its "ON/OFF" clicked: the headphone pair (out_3/out_4 of
# "Dual Stereo") plays the second tone, 440 Hz, and the master pair
# (out_1/out_2) stays silent; the button blinks while it plays. "Analyze",
# confirmed, analyses the selected track (its status becomes "EX"). The seek
# slider is then dragged to its middle; after a restart the settings file
# holds 0.5. The panel is kept as a picture in the build's app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip -r 44100 -p 512 -P 6 -C 4
kept_prefix=preview
source "$(dirname "$0")/hearing.sh"

set_window_geometry 0 0 1280 720
track="$home/Music/steps.wav"
collection_holding "$track" "Four Steps" "Step Artist"
write_tone_steps_wav "$track"

set_setting routingMode 1
set_setting PreviewPosition 0.25

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
for id in PreviewComponent ON/OFF seekSlider gainKnob; do
  wait_for_id "$id" || fail "the tool dock shows no \"$id\""
done
read -r row_x row_y <<<"$(first_row_point)"
[ -n "$row_y" ] || fail "the track's row did not show"

# Nothing is selected: the panel waits for a track.
panel_enabled() { local e; read -r _ _ _ _ _ e <<<"$(skin_bounds ON/OFF)" && [ "$e" = 1 ]; }
click "$row_x" "$row_y" 1
wait_until 10 panel_enabled || fail "selecting the track did not enable the preview panel"

# level port: the recording's level of the tones (dB) on the ports.
pair_level() {
  record_output 1.5 "$home/$1.wav" "$2"
  tone_levels "$home/$1.wav" 0.2 1.5 440 660 | awk '$2 == 440 { a = $3 } $2 == 660 { b = $3 } END { print a, b }'
}
click_id ON/OFF
heard_second_tone() {
  read -r t440 t660 <<<"$(pair_level cue '^TandroDeck:out_[34]$')"
  echo "headphones: 440 Hz $t440 dB, 660 Hz $t660 dB"
  awk -v a="$t440" -v b="$t660" 'BEGIN { exit !(a > -20 && b < a - 20) }'
}
wait_until 20 heard_second_tone || step_failed cue "the headphones do not play the track's second tone"
read -r m440 m660 <<<"$(pair_level master '^TandroDeck:out_[12]$')"
echo "master: 440 Hz $m440 dB"
awk -v a="$m440" 'BEGIN { exit !(a < -60) }' || step_failed master "the preview is heard on the master output ($m440 dB)"

# The button blinks while the track plays: two pictures 300 ms apart differ.
read -r bx by bw bh _ <<<"$(skin_bounds ON/OFF)"
blinks() {
  screenshot "$home/blink1.png" "$bx" "$by" "$bw" "$bh"
  let_run 0.3
  screenshot "$home/blink2.png" "$bx" "$by" "$bw" "$bh"
  compare -metric AE "$home/blink1.png" "$home/blink2.png" null: 2>/dev/null
  [ $? = 1 ]
}
wait_until 10 blinks || fail "the ON/OFF button does not blink while the preview plays"
read -r px py pw ph _ <<<"$(skin_bounds PreviewComponent)"
screenshot "$home/panel.png" "$px" "$py" "$pw" "$ph" && keep_screenshot "$home/panel.png" preview_panel

# "Analyze" beside the panel, confirmed, analyses the selected track; the
# badge shows the queue while it waits and hides once it is done.
wait_for_id Analyze || fail "the tool dock shows no \"Analyze\""
[ "$(collection_query "SELECT analysisStatus FROM Music")" = EX ] && fail "the track was analysed before \"Analyze\""
click_id Analyze
wait_until 20 has_window_named Analyze || fail "\"Analyze\" asked nothing"
answer_window Analyze Return
analysed() { [ "$(collection_query "SELECT analysisStatus FROM Music")" = EX ]; }
wait_until 120 analysed || fail "the track was not analysed after \"Analyze\""
badge_hidden() { ! is_id_shown AnalysisToolBadge; }
wait_until 10 badge_hidden || fail "the analysis badge still shows with nothing queued"

# The seek slider dragged to its middle: the start position is stored.
read -r sx sy sw sh _ <<<"$(skin_bounds seekSlider)"
drag $((sx + sw / 2)) $((sy + sh - 4)) $((sx + sw / 2)) $((sy + sh / 2))
click_id ON/OFF
stop_program
stored=$(setting PreviewPosition)
echo "stored position: $stored"
awk -v v="$stored" 'BEGIN { exit !(v > 0.4 && v < 0.6) }' || fail "the seek slider's middle was not stored (\"$stored\")"
start_program
wait_for_id ON/OFF || fail "no preview panel after the restart"
stop_program
stored=$(setting PreviewPosition)
awk -v v="$stored" 'BEGIN { exit !(v > 0.4 && v < 0.6) }' || fail "the restart lost the start position (\"$stored\")"
echo "previewed on the headphones from the stored position, which a restart keeps"
