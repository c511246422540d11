#!/usr/bin/env bash
# Deck A's overview in the running program: a 40-second track whose tone
# changes every 10 seconds (220, 440, 660, 880 Hz) is loaded on deck A from
# its row's menu; "infoSlotA" changes from the invitation to the track's
# title, the overview "peakviewA" draws the track's peaks once its analysis
# is done, and while deck A plays, a click at three quarters of the overview
# moves it there: the master output plays the fourth tone. The overview is
# kept as a picture in the build's app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack_or_skip
kept_prefix=deck_overview
source "$(dirname "$0")/hearing.sh"

track="$home/Music/steps.wav"
set_window_geometry 0 0 1280 720
collection_holding "$track" "Four Steps" "Step Artist"
write_tone_steps_wav "$track"

start_program
wait_for_layout || fail "the skin did not fill the window"
for id in infoSlotA peakviewA; do wait_for_id "$id" || fail "the skin shows no \"$id\""; done
screenshot_id infoSlotA "$home/info_before.png"
screenshot_id peakviewA "$home/overview_empty.png"
[ "$(convert "$home/overview_empty.png" -colorspace Gray -format '%[fx:mean<0.1]' info:)" = 1 ] || fail "the empty deck's overview is drawn already"
load_on_deck_a
info_changed() { screenshot_id infoSlotA "$home/info_after.png" && differs "$home/info_before.png" "$home/info_after.png"; }
wait_until 20 info_changed || fail "deck A's title lines did not change after the load"
keep_screenshot "$home/info_after.png" deck_overview_title

# The overview draws the peaks once the analysis is done: far more of it is lit.
drawn() { screenshot_id peakviewA "$home/overview.png" && [ "$(convert "$home/overview.png" -colorspace Gray -format '%[fx:mean>0.1]' info:)" = 1 ]; }
wait_until 60 drawn || { keep_screenshot "$home/overview.png" deck_overview_unpainted; fail "the overview shows no peaks"; }
keep_screenshot "$home/overview.png" deck_overview_peaks

start_playing A
tone880() {
  record_output 1.5 "$home/master.wav" '^JUCEJack:out_[12]$'
  tone_levels "$home/master.wav" 0.2 1.5 220 880 | awk '$2 == 220 { a = $3 } $2 == 880 { b = $3 } END { print a, b }'
}
read -r x y w h _ <<<"$(skin_bounds peakviewA)"
click $((x + w * 3 / 4 + 2)) $((y + h / 2)) 1
hears_fourth() {
  read -r low high <<<"$(tone880)"
  echo "master: 220 Hz $low dB, 880 Hz $high dB"
  awk -v a="$low" -v b="$high" 'BEGIN { exit !(b > -30 && a < b - 20) }'
}
wait_until 20 hears_fourth || step_failed master "a click at three quarters of the overview did not move deck A there"
stop_program
echo "the overview shows the track and a click moves the deck"
