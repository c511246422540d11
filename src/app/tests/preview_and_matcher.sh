#!/usr/bin/env bash
# Pre-listening and the beat matcher in one session, as a DJ prepares a mix:
# with "PreviewPosition" at 0.25, a 40-second track whose tone changes every
# 10 seconds (220, 440, 660, 880 Hz) is selected and its "ON/OFF" clicked:
# the recorded headphone pair (out_3/out_4 of "Dual Stereo") starts with the
# second tone, 440 Hz, from its first 100 ms on, and the master pair
# (out_1/out_2) stays silent. "seekSlider" dragged to its middle is 0.5 in
# the settings file after a quit, and still after a restart. Then two kick
# tracks (120 and 126 BPM) are loaded on decks A and B from their rows'
# menus, analysed by the load, and View > Beatmatcher shows both halves'
# peak bars. The pictures go to the build's app-screenshots folder
# (preview_and_matcher_*).
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip -r 44100 -p 512 -P 6 -C 4
here="$(cd "$(dirname "$0")" && pwd)"
kept_prefix=preview_and_matcher
source "$here/hearing.sh"
source "$here/deck_checks.sh"
source "$here/matcher_checks.sh"
source "$here/row_menus.sh"

write_track() { python3 "$here/cue_kicks.py" write "$@" --kick-ms 20 --no-tags || fail "writing $1 failed"; }

# The first start makes the collection; the tracks go into it before the next.
set_window_geometry 0 0 1280 720
track="$home/Music/steps.wav"
collection_holding "$track" "Four Steps" "Step Artist"
write_tone_steps_wav "$track"
write_track "$home/Music/kicks120.wav" 120 60 --side L
write_track "$home/Music/kicks126.wav" 126 60 --side R
sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES
  ('Kicks 120', 'Tester', '$home/Music/kicks120.wav', 'kicks120.wav'),
  ('Kicks 126', 'Tester', '$home/Music/kicks126.wav', 'kicks126.wav');" || fail "the tracks could not be put into the collection"
set_setting routingMode 1
set_setting PreviewPosition 0.25

on_failure() {
  screenshot_window "$home/failed.png" && keep_screenshot "$home/failed.png" preview_and_matcher_failed
  keep_file "$app_log" preview_and_matcher.log 2>/dev/null
}

start_program
wait_for_layout || fail "the skin did not fill the window"
for id in PreviewComponent ON/OFF seekSlider; do wait_for_id "$id" || fail "the tool dock shows no \"$id\""; done
table_rows

# The steps track selected and previewed: the headphones' recording, from
# the first sound on, holds the second tone.
panel_enabled() { local e; read -r _ _ _ _ _ e <<<"$(skin_bounds ON/OFF)" && [ "$e" = 1 ]; }
click "$row_x" "$(row_y 1)" 1
wait_until 10 panel_enabled || fail "selecting the track did not enable the preview panel"
start_recording "$home/cue.wav" '^TandroDeck:out_[34]$'
click_id ON/OFF
record_for 3
stop_recording
onset=$(cd "$here" && python3 -c '
import sys
from kick_timing import read_mix
values, rate = read_mix(sys.argv[1])
first = next((i for i, v in enumerate(values) if v > 0.01), None)
print("none" if first is None else "%.3f" % (first / rate))' "$home/cue.wav")
[ "$onset" != none ] || step_failed cue "the headphones stayed silent after \"ON/OFF\""
read -r first220 first440 <<<"$(tone_levels "$home/cue.wav" "$onset" "$(awk -v o="$onset" 'BEGIN { print o + 0.1 }')" 220 440 \
  | awk '$2 == 220 { a = $3 } $2 == 440 { b = $3 } END { print a, b }')"
echo "headphones from $onset s: 220 Hz $first220 dB, 440 Hz $first440 dB in the first 100 ms"
awk -v a="$first220" -v b="$first440" 'BEGIN { exit !(b > -20 && a < b - 20) }' \
  || step_failed cue "the preview does not start with the track's second tone"
record_output 1.5 "$home/master.wav" '^TandroDeck:out_[12]$'
read -r m440 <<<"$(tone_levels "$home/master.wav" 0.2 1.5 440 | awk '{ print $3 }')"
echo "master: 440 Hz $m440 dB"
awk -v a="$m440" 'BEGIN { exit !(a < -60) }' || step_failed master "the preview is heard on the master output ($m440 dB)"

# The seek slider dragged to its middle: the start position is stored and kept.
read -r sx sy sw sh _ <<<"$(skin_bounds seekSlider)"
drag $((sx + sw / 2)) $((sy + sh - 4)) $((sx + sw / 2)) $((sy + sh / 2))
click_id ON/OFF
stop_program
in_middle() { awk -v v="$(setting PreviewPosition)" 'BEGIN { exit !(v > 0.4 && v < 0.6) }'; }
in_middle || fail "the seek slider's middle was not stored (\"$(setting PreviewPosition)\")"

start_program
wait_for_layout || fail "the skin did not fill the window after the restart"
table_rows

# Decks A and B load the kick tracks; the beat matcher shows both.
load_row "$(row_y 2)" Load_in_Player_A bpmDisplayA
load_row "$(row_y 3)" Load_in_Player_B bpmDisplayB
show_beat_matcher
both_halves() {
  screenshot "$home/matcher.png" "$bx" "$by" "$bw" "$bh" \
    && [ "$(upper_peaks "$home/matcher.png")" -ge 100 ] && [ "$(lower_peaks "$home/matcher.png")" -ge 100 ]
}
wait_until 30 both_halves || fail "the beat matcher does not show both decks' peaks (upper $(upper_peaks "$home/matcher.png"), lower $(lower_peaks "$home/matcher.png") columns)"
keep_screenshot "$home/matcher.png" preview_and_matcher_matcher
stop_program
in_middle || fail "the restart lost the start position (\"$(setting PreviewPosition)\")"
echo "previewed from the stored position on the headphones, then both decks in the beat matcher"
