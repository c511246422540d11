#!/usr/bin/env bash
# An empty sample pad captures deck A's loop: a 40-second track whose tone
# changes every 10 seconds (220, 440, 660, 880 Hz) is loaded on deck A from
# its row's menu and analysed by the load; it plays from 12 s (a click on
# the overview), a loop is set there ("loopInA", then "loopOutA" once the
# deck has moved on), and a click on the empty pad "S1P2-Pad" of sampler C
# captures the loop: the pad is named "Hot_Steps" and plays it. Deck A then
# stops and takes an 880 Hz track: the recorded output still carries 440 Hz,
# from the pad. In a second start with "Audio Cache Limit" 0 a press on an
# empty pad shows the window "Not enough available memory" and the pad stays
# empty. The pad and the window are kept as pictures in the build's
# app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack_or_skip
kept_prefix=pad_capture
source "$(dirname "$0")/hearing.sh"

track="$home/Music/steps.wav"
next="$home/Music/a880.wav"
set_window_geometry 0 0 1280 800
collection_holding "$track" "Steps" "Step Artist"
write_tone_steps_wav "$track"
write_tone "$next" 880 20

# levels file: "<440 Hz dB> <880 Hz dB>" of the master's last second.
levels() {
  tone_levels "$1" 0.4 1.5 440 880 | awk '$2 == 440 { a = $3 } $2 == 880 { b = $3 } END { print a, b }'
}
hears_440() {   # name: records the master, true while 440 Hz leads by 20 dB
  record_output 1.5 "$home/$1.wav" '^TandroDeck:out_[12]$'
  read -r t440 t880 <<<"$(levels "$home/$1.wav")"
  echo "$1: 440 Hz $t440 dB, 880 Hz $t880 dB"
  awk -v a="$t440" -v b="$t880" 'BEGIN { exit !(a > -30 && b < a - 20) }'
}

start_program
load_on_deck_a
show_samplers S1P2-Pad
screenshot_id S1P2-Pad "$home/pad_empty.png"
[ -z "$(pad_name S1P2-Pad)" ] || fail "the pad shows a name before the capture: $(pad_name S1P2-Pad)"

# Deck A plays from 12 s (the second tone) with a loop there, and the empty
# pad's click captures it and names the pad after the track.
capture_deck_a_loop S1P2-Pad hears_440
has_window_named "Not enough available memory" && fail "the capture was refused for want of memory"
screenshot_id S1P2-Pad "$home/pad.png"
keep_screenshot "$home/pad.png" pad_capture_pad
screenshot_id sampler1 "$home/sampler.png" && keep_screenshot "$home/sampler.png" pad_capture_sampler

# Deck A stops and takes the 880 Hz track: what sounds is the pad's 440 Hz.
pause A
drop_and_see_loaded A "$next"
wait_until 20 hears_440 pad || step_failed pad "after deck A took the next track the output does not carry the pad's 440 Hz"
keep_recording "$home/pad.wav"
stop_program

# Without room in the audio cache a press warns and loads nothing.
set_setting "Audio Cache Limit" 0
start_program
load_on_deck_a
show_samplers S1P2-Pad
start_playing A
click_id S1P3-Pad
warned() { has_window_named "Not enough available memory"; }
wait_until 30 warned || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" pad_capture_no_warning; fail "no \"Not enough available memory\" window after the press"; }
screenshot_window "$home/warning.png" && keep_screenshot "$home/warning.png" pad_capture_warning
answer_until_gone "Not enough available memory" Return || fail "the warning window did not close"
[ -z "$(pad_name S1P3-Pad)" ] || fail "the pad took a sample without room for it: $(pad_name S1P3-Pad)"
stop_program
echo "the empty pad captured deck A's loop, kept it after the deck's next load, and warned without room in the cache"
