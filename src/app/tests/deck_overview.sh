#!/usr/bin/env bash
# Deck A's overview in the running program: a 40-second track whose tone
# changes every 10 seconds (220, 440, 660, 880 Hz) is loaded on deck A from
# its row's menu; "infoSlotA" changes from the invitation to the track's
# title, the overview "peakviewA" draws the track's peaks once its analysis
# is done,
# and while deck A plays, a click at three quarters of the overview moves it
# there: the master output plays the fourth tone. Then hot cue 1 set at the
# paused position ("locator1-A") shows as a marker in the overview, and a
# loop set while it plays dims the overview after the loop. The overview is
# kept as pictures in the build's app-screenshots folder. (The progress bar
# of an analysis is a unit test's: caught here between screenshots it came
# and went unseen on a loaded machine.)
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack_or_skip
kept_prefix=deck_overview
source "$(dirname "$0")/hearing.sh"

track="$home/Music/steps.wav"
set_window_geometry 0 0 1280 720
collection_holding "$track" "Four Steps" "Step Artist"
write_tone_steps_wav "$track"
# A 15-minute silent track, long enough for its analysis to be seen.
long="$home/Music/long.wav"
write_silent_wav "$long" 900
sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES ('Long Silence', 'Step Artist', '$long', 'long.wav');" \
  || fail "the long track could not be put into the collection"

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
  record_output 1.5 "$home/master.wav" '^TandroDeck:out_[12]$'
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

# Hot cue 1 at the paused position: its marker shows at the play head.
pause A
settle
screenshot_id peakviewA "$home/no_cue.png"
show_locators
click_id locator1-A
cue_drawn() { screenshot_id peakviewA "$home/cue.png" && differs "$home/no_cue.png" "$home/cue.png"; }
wait_until 20 cue_drawn || fail "hot cue 1 shows no marker in the overview"
keep_screenshot "$home/cue.png" deck_overview_hot_cue

# A loop of a second set at a quarter of the track while deck A plays: the
# overview is dimmed after the loop's end, which it was not before (the part
# still to play is the loop).
read -r x y w h _ <<<"$(skin_bounds peakviewA)"
click $((x + w / 4)) $((y + h / 2)) 1
start_playing A
after_loop() {   # file: the mean brightness from 40 pixels after a quarter to 5 pixels before the end
  convert "$1" -crop "$((w * 3 / 4 - 45))x$h+$((w / 4 + 40))+0" +repage -colorspace Gray -format '%[fx:mean]' info:
}
screenshot_id peakviewA "$home/no_loop.png"
click_id loopInA
let_run 1
click_id loopOutA
loop_dims() {
  screenshot_id peakviewA "$home/loop.png" || return 1
  awk -v a="$(after_loop "$home/no_loop.png")" -v b="$(after_loop "$home/loop.png")" 'BEGIN { exit !(b < a * 0.8) }'
}
wait_until 20 loop_dims || { keep_screenshot "$home/loop.png" deck_overview_no_loop; fail "the loop does not dim the overview after its end ($(after_loop "$home/no_loop.png") before, $(after_loop "$home/loop.png") after)"; }
keep_screenshot "$home/loop.png" deck_overview_loop

stop_program
echo "the overview shows the analysis, the track, a hot cue and a loop, and a click moves the deck"
