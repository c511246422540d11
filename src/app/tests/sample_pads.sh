#!/usr/bin/env bash
# Sample pads in the running program: a loop of 880 Hz loaded onto pad 1 of
# sampler C from its row's menu ("Load to Sampler C" > "Pad 1") sounds in
# the recorded JACK output when the pad is clicked and stops at the next
# click (toggle mode); in hold mode ("S1P1-PlayMode" twice) the tone sounds
# only while the pad is held. The sampler's control bar takes a typed tempo
# and bends it while "pitchBendUp1" is held. A sample bank of two tones needs the sample
# banks themselves and is checked with them.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip

track="$home/Music/a880.wav"
set_window_geometry 0 0 1280 800
collection_holding "$track" "Tone 880" Tester
python3 - "$track" <<'PY'
import math, struct, sys, wave
rate = 44100
frames = b"".join(struct.pack("<hh", int(0.4 * 32000 * math.sin(2 * math.pi * 880 * i / rate)), int(0.4 * 32000 * math.sin(2 * math.pi * 880 * i / rate))) for i in range(2 * rate))
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(frames)
PY

start_program
wait_for_layout || fail "the skin did not fill the window"
# View > Samplers opens the sampler lines.
kept_prefix=sample_pads
show_samplers S1P1-Pad
read -r row_x row_y <<<"$(first_row_point)"
title_shown() { screenshot "$home/title.png" $((row_x - 20)) $((row_y - 8)) 60 16 && [ "$(convert "$home/title.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]; }
wait_until 60 title_shown || fail "the track's row did not show"

screenshot_id S1P1-Pad "$home/empty.png"
pad_changed() {   # compare answers 1 for images that differ
  screenshot_id S1P1-Pad "$home/pad.png" || return 1
  compare -metric AE "$home/empty.png" "$home/pad.png" null: 2>/dev/null
  [ $? = 1 ]
}

# The row's menu: the pointer rests on "Load to Sampler C" until its pads
# show, then goes along to "Pad 1" and clicks it.
wait_for_id collection || fail "no collection panel"
click "$row_x" "$row_y" 1
load_row_onto_pad "$row_y" 1
wait_until 30 pad_changed || fail "the pad does not show the loaded sample"
has_window_named "Track Loading Error" && fail "the pad refused the track"
keep_screenshot "$home/pad.png" sample_pads_loaded
screenshot_id sampler1 "$home/sampler.png" && keep_screenshot "$home/sampler.png" sample_pads_sampler

# level seconds-from seconds-to: the 880 Hz level (dB) of the recording.
level() { tone_levels "$home/out.wav" "$1" "$2" 880 | awk '{ print int($3) }'; }
pad_point() { local x y w h; read -r x y w h _ <<<"$(skin_bounds S1P1-Pad)"; echo "$((x + w / 2)) $((y + h / 2))"; }
read -r px py <<<"$(pad_point)"

# Toggle: on at the first click, off at the second.
start_recording "$home/out.wav"
record_for 1
click "$px" "$py"
let_run 3
click "$px" "$py"
record_for 2
stop_recording
keep_file "$home/out.wav" sample_pads_toggle.wav
silent_before=$(level 0.1 0.9); playing=$(level 1.8 3.6); silent_after=$(level 5.0 5.8)
echo "toggle: before $silent_before dB, playing $playing dB, after $silent_after dB"
[ "$playing" -gt -20 ] || fail "the pad's 880 Hz did not sound after the click ($playing dB)"
[ "$silent_before" -lt -50 ] || fail "880 Hz sounded before the pad was clicked ($silent_before dB)"
[ "$silent_after" -lt -50 ] || fail "the second click did not stop the pad ($silent_after dB)"

# Hold: the tone only while the mouse button is down.
click_id S1P1-PlayMode
click_id S1P1-PlayMode
settle
start_recording "$home/out.wav"
record_for 1
xdotool mousemove "$px" "$py"
rest_pointer
xdotool mousedown 1
hold_for 2.5
xdotool mouseup 1
record_for 2
stop_recording
keep_file "$home/out.wav" sample_pads_hold.wav
held=$(level 1.8 3.2); released=$(level 4.6 5.4)
echo "hold: held $held dB, released $released dB"
[ "$held" -gt -20 ] || fail "the held pad did not sound ($held dB)"
[ "$released" -lt -50 ] || fail "the pad sounded after its release in hold mode ($released dB)"
# The control bar: a typed tempo shows in "bpmEditor1"; holding
# "pitchBendUp1" bends it and the release brings it back.
screenshot_id bpmEditor1 "$home/bpm_120.png"
click_id bpmEditor1
settle
press_key ctrl+a
type_text 128
press_key Return
# The typed text is taken with the Return: the picture after that is the
# tempo shown, not the text as it was being typed.
settle
bpm_shows() { screenshot_id bpmEditor1 "$home/bpm_now.png" && ! compare -metric AE "$1" "$home/bpm_now.png" null: 2>/dev/null; }
wait_until 10 bpm_shows "$home/bpm_120.png" || fail "the typed tempo does not show"
cp "$home/bpm_now.png" "$home/bpm_128.png"
keep_screenshot "$home/bpm_128.png" sample_pads_tempo
read -r bx by bw bh _ <<<"$(skin_bounds pitchBendUp1)"
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2))
settle
xdotool mousedown 1
wait_until 10 bpm_shows "$home/bpm_128.png" || { xdotool mouseup 1; fail "holding \"pitchBendUp1\" did not bend the tempo"; }
keep_screenshot "$home/bpm_now.png" sample_pads_bent
xdotool mouseup 1
# An idle program can leave the release in the X library's queue until
# another event wakes it: the settle reads it.
settle
same_as_128() { screenshot_id bpmEditor1 "$home/bpm_now.png" && compare -metric AE "$home/bpm_128.png" "$home/bpm_now.png" null: 2>/dev/null; }
wait_until 10 same_as_128 || fail "the tempo did not return after the bend"
stop_program
echo "the pad played its sample by its play mode; the sampler's tempo was typed and bent"
