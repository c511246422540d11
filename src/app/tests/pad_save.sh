#!/usr/bin/env bash
# A DJ keeps a capture and fills a hot bank: deck A plays the 440 Hz stretch
# of a tone-steps track (from 12 s) and a click on the empty pad "S1P2-Pad"
# captures it as "Hot_Steps". The pad's menu (a click on its number) lists
# "Save to disk"; choosing it writes "Hot_Steps.wav" into the folder of
# "User Samples Directory": 44100 Hz, 2 channels, 16 bits, 2.000 s (four
# beats), 440 Hz at the track's level; the collection holds it as a sample
# and the menu no longer lists the entry. Then "New Hot Chromatic Bank" from
# the bank list ("sampleBankSelector1"), and a press on the empty "S1P1-Pad"
# while deck A plays the 440 Hz stretch fills pads 1 to 8; with deck A
# paused, pad 5 plays 554.4 Hz (four semitones up). Two clicks on
# "linkButton1" while deck A stands unlink and link the sampler's clock: START
# ("startClock1") goes dark, then lights again; a later picture of the bar's
# clock meter "syncMeter1" differs from the one just after the click, and so
# does one of the beat matcher's "mainSyncMeter", which follows the sampler's
# clock while the deck stands. The pads, the menu, the bar and the meters are
# kept as pictures in the build's app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack_or_skip
kept_prefix=pad_save
source "$(dirname "$0")/hearing.sh"

track="$home/Music/steps.wav"
samples="$home/Kept Samples"
saved="$samples/Hot_Steps.wav"
set_window_geometry 0 0 1280 800
collection_holding "$track" "Steps" "Step Artist"
# Kicks at 120 BPM under the tones: the capture and the sampler's clock
# take the track's tempo.
write_tone_steps_wav "$track" 120
set_setting "User Samples Directory" "$samples"

# wav_format file: "rate channels bits frames" of a WAV file.
wav_format() {
  python3 - "$1" <<'PY'
import sys, wave
with wave.open(sys.argv[1]) as w:
    print(w.getframerate(), w.getnchannels(), 8 * w.getsampwidth(), w.getnframes())
PY
}
# tone_db file from to hz: the level of the tone in that part of a recording.
tone_db() { tone_levels "$1" "$2" "$3" "$4" | awk -v hz="$4" '$1 == "tone" && $2 == hz { print $3 }'; }
# pcm_tone_db file from to hz: the same of a 16-bit WAV file's first channel
# (dB against a full-scale sine), from its projection on the tone.
pcm_tone_db() {
  python3 - "$@" <<'PY'
import math, struct, sys, wave
path, start, end, hz = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
with wave.open(path) as w:
    rate, channels = w.getframerate(), w.getnchannels()
    w.setpos(int(start * rate))
    n = int((end - start) * rate)
    data = w.readframes(n)
frames = len(data) // (2 * channels)
if frames < rate // 10:
    sys.exit(1)
samples = struct.unpack("<%dh" % (frames * channels), data[: frames * 2 * channels])[::channels]
i = q = 0.0
for k, v in enumerate(samples):
    a = 2 * math.pi * hz * k / rate
    i += v * math.cos(a)
    q += v * math.sin(a)
amplitude = 2 * math.hypot(i, q) / frames / 32768.0
print("%.3f" % (20 * math.log10(max(amplitude, 1e-9))))
PY
}
# from_12_s: deck A goes to 12 s of its overview (the 440 Hz stretch).
from_12_s() {
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds peakviewA)"
  click $((x + w * 12 / 40)) $((y + h / 2)) 1
}
# pad_menu id: opens the pad's menu with a click on its number; true once
# its entries show.
pad_menu() {
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "$1")"
  open_menu $((x + 15)) $((y + (h - 20) / 2)) 1 && wait_until 10 is_id_shown "menu:Unload_Sample"
}
deck_in_440() {
  record_output 1.5 "$home/deck.wav" '^TandroDeck:out_[12]$'
  local a b
  a=$(tone_db "$home/deck.wav" 0.4 1.5 440) b=$(tone_db "$home/deck.wav" 0.4 1.5 660)
  echo "deck: 440 Hz $a dB, 660 Hz $b dB"
  awk -v a="$a" -v b="$b" 'BEGIN { exit !(a > -30 && b < a - 20) }'
}

start_program
load_on_deck_a
show_samplers S1P2-Pad
start_playing A
from_12_s
wait_until 20 deck_in_440 || step_failed deck "deck A does not play the 440 Hz stretch after a click at 12 s of its overview"

# The capture, then "Save to disk" from the pad's menu.
click_id S1P2-Pad
names_capture() { [ "$(pad_name S1P2-Pad)" = "Hot_Steps" ]; }
wait_until 30 names_capture || fail "the pad is named \"$(pad_name S1P2-Pad)\", not \"Hot_Steps\""
pad_menu S1P2-Pad || fail "the pad's menu did not open"
entries=$(menu_items | paste -sd '|')
echo "pad menu: $entries"
[[ "$entries" == *"Save to disk"* ]] || fail "the pad's menu of a capture lists no \"Save to disk\": $entries"
screenshot_window "$home/menu.png" && keep_screenshot "$home/menu.png" pad_save_menu
click_menu_entry "Save to disk"
is_sample() { [ "$(collection_query "SELECT isSample FROM Music WHERE fileName = 'Hot_Steps.wav';")" = 1 ]; }
wait_until 30 is_sample || fail "no sample row \"Hot_Steps.wav\" in the collection (files: $(ls "$samples" 2>&1 | paste -sd ' '))"
[ -f "$saved" ] || fail "no file $saved"
read -r rate channels bits frames <<<"$(wav_format "$saved")"
echo "saved: $rate Hz, $channels channels, $bits bits, $frames frames"
[ "$rate $channels $bits" = "44100 2 16" ] || fail "the saved file is $rate Hz, $channels channels, $bits bits"
# Four beats at the track's 120 BPM: 2.000 s within 1 ms.
[ "$frames" -ge 88156 ] && [ "$frames" -le 88244 ] || fail "the saved file lasts $frames frames, not 2.000 s"
stored=$(collection_query "SELECT fullpath FROM Music WHERE fileName = 'Hot_Steps.wav';")
[ "$stored" = "$saved" ] || fail "the sample's row names \"$stored\""
# Its sound: the track's 440 Hz at the track's level.
seconds=$(awk -v f="$frames" 'BEGIN { printf "%.3f", f / 44100 }')
kept_db=$(pcm_tone_db "$saved" 0 "$seconds" 440) || fail "the saved file could not be measured"
track_db=$(pcm_tone_db "$track" 10.5 "$(awk -v s="$seconds" 'BEGIN { print 10.5 + s }')" 440) || fail "the track could not be measured"
echo "saved 440 Hz: $kept_db dB over $seconds s; the track: $track_db dB"
awk -v a="$kept_db" -v b="$track_db" 'BEGIN { d = a - b; exit !(a != "" && b != "" && d < 0.1 && d > -0.1) }' \
  || { keep_file "$saved" pad_save_saved.wav; fail "the saved file's 440 Hz is $kept_db dB, the track's $track_db dB"; }
pad_menu S1P2-Pad || fail "the pad's menu did not open again"
entries=$(menu_items | paste -sd '|')
[[ "$entries" == *"Save to disk"* ]] && fail "the saved capture's menu still lists \"Save to disk\": $entries"
press_key Escape
menu_gone() { ! has_window_named menu; }
wait_until 10 menu_gone || fail "the pad's menu did not close on Escape"

# A hot chromatic bank: one press fills the eight pads.
read -r bx by bw bh _ <<<"$(skin_bounds sampleBankSelector1)"
open_menu $((bx + bw / 2)) $((by + bh / 2)) || fail "the bank list did not open"
wait_until 10 is_id_shown "menu:New_Hot_Bank" || fail "the bank list reads: $(menu_items | paste -sd '|')"
read -r hx hy hw hh _ <<<"$(skin_bounds "menu:New_Hot_Bank")"
xdotool mousemove $((hx + hw / 2)) $((hy + hh / 2))
wait_until 5 is_id_shown "menu:New_Hot_Chromatic_Bank" || click $((hx + hw / 2)) $((hy + hh / 2))
click_menu_entry "New Hot Chromatic Bank"
all_empty() { for p in 1 2 3 4 5 6 7 8; do [ -z "$(pad_name "S1P$p-Pad")" ] || return 1; done; }
wait_until 20 all_empty || fail "the new bank left a pad loaded: $(pad_name S1P2-Pad)"
from_12_s
wait_until 20 deck_in_440 || step_failed deck_again "deck A does not play the 440 Hz stretch again"
click_id S1P1-Pad
all_filled() { for p in 1 2 3 4 5 6 7 8; do [ "$(pad_name "S1P$p-Pad")" = "Hot_Steps" ] || return 1; done; }
wait_until 30 all_filled || { screenshot_id sampler1 "$home/s.png"; keep_screenshot "$home/s.png" pad_save_bank_not_filled; fail "the press did not fill the eight pads: $(for p in 1 2 3 4 5 6 7 8; do printf '%s,' "$(pad_name "S1P$p-Pad")"; done)"; }
screenshot_id sampler1 "$home/sampler.png" && keep_screenshot "$home/sampler.png" pad_save_hot_bank
pause A
click_id S1P5-Pad
plays_554() {
  record_output 1.5 "$home/pad5.wav" '^TandroDeck:out_[12]$'
  local a
  a=$(tone_db "$home/pad5.wav" 0.4 1.5 554.4)
  echo "pad 5: 554.4 Hz $a dB"
  awk -v a="$a" 'BEGIN { exit !(a > -30) }'
}
wait_until 20 plays_554 || step_failed pad5 "pad 5 of the hot chromatic bank does not play 554.4 Hz"
keep_recording "$home/pad5.wav"

# The bar's clock meter: linked while deck A stands, it turns with the
# clock. The hot bank's press linked the clock already (no pad played
# then): a first click unlinks it.
wait_for_id syncMeter1 || fail "the sampler bar shows no clock meter \"syncMeter1\""
screenshot_id samplerBar1 "$home/bar_linked.png" && keep_screenshot "$home/bar_linked.png" pad_save_bar_linked
# start_brightness: the mean grey of the bar's START button, lit by the
# skin's script while the sampler's clock runs.
start_brightness() { screenshot_id startClock1 "$home/start.png" && mean_colour "$home/start.png" | awk '{ print int(($1 + $2 + $3) / 3) }'; }
lit=$(start_brightness) || fail "no picture of START"
click_id linkButton1
start_dimmed() { local b; b=$(start_brightness) && [ "$b" -lt $((lit - 15)) ]; }
wait_until 10 start_dimmed || { screenshot_id samplerBar1 "$home/bar.png"; keep_screenshot "$home/bar.png" pad_save_start_lit; fail "START looks the same (mean $lit, then $(start_brightness)) once the clock is unlinked"; }
dim=$(start_brightness)
echo "START: mean $lit linked, $dim unlinked"
click_id linkButton1
screenshot_id syncMeter1 "$home/meter_a.png" || fail "no picture of the clock meter"
meter_turns() { screenshot_id syncMeter1 "$home/meter_b.png" && differs "$home/meter_a.png" "$home/meter_b.png"; }
wait_until 20 meter_turns || { screenshot_id samplerBar1 "$home/bar.png"; keep_screenshot "$home/bar.png" pad_save_meter_still; fail "the sampler's clock meter does not move once its clock is linked"; }
start_lit() { local b; b=$(start_brightness) && [ "$b" -gt $((dim + 15)) ]; }
wait_until 10 start_lit || fail "START is not lit while the linked clock runs (mean $(start_brightness), $dim unlinked)"
screenshot_id samplerBar1 "$home/bar.png" && keep_screenshot "$home/bar.png" pad_save_meter
# Deck A stands: the beat matcher's sync meter follows the sampler's clock.
screenshot_id mainSyncMeter "$home/main_a.png" || fail "no picture of the beat matcher's sync meter"
main_turns() { screenshot_id mainSyncMeter "$home/main_b.png" && differs "$home/main_a.png" "$home/main_b.png"; }
wait_until 20 main_turns || { keep_screenshot "$home/main_b.png" pad_save_main_meter_still; fail "the beat matcher's sync meter does not follow the linked sampler while deck A stands"; }
keep_screenshot "$home/main_b.png" pad_save_main_meter
screenshot_window "$home/linked.png" && keep_screenshot "$home/linked.png" pad_save_linked
stop_program
echo "the capture was saved as a sample of the collection, a hot chromatic bank filled the pads four semitones apart at pad 5, and with the clock linked START lit and the bar's and the beat matcher's clock meters turned"
