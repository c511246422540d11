#!/usr/bin/env bash
# A bank saved while a pad holds a capture keeps the capture. Deck A plays
# its 40-second track of four tones (220, 440, 660, 880 Hz, ten seconds
# each) from 12 s with a loop set there; a click on the empty pad
# "S1P2-Pad" captures it ("Hot_Steps", 440 Hz) and the save button
# ("saveButton1") saves the pads as a new sample bank. The capture is
# written into the samples folder as "Save to disk" writes it: the bank's
# row for pad 2 is that WAV, of 440 Hz, not the deck's track. After a
# restart the bank chosen from the bank list ("01 - New Sample Bank") puts
# "Hot_Steps" back on pad 2, and the pad played sounds the capture's 440 Hz
# in the recorded JACK output, not the track's start (220 Hz). With the
# samples folder unwritable (a file in its place) the same save leaves the
# pad out of the bank and says so in one box ("Save Sample Bank": "Pad 2
# was left out of the bank."), the save button staying.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack_or_skip
kept_prefix=pad_capture_bank
source "$(dirname "$0")/hearing.sh"

track="$home/Music/steps.wav"
set_window_geometry 0 0 1280 1060
collection_holding "$track" "Steps" "Step Artist"
write_tone_steps_wav "$track"

names_capture() { [ "$(pad_name S1P2-Pad)" = "Hot_Steps" ]; }
# level file from to hz: the tone's level (dB) in that stretch of the recording.
level() { tone_levels "$1" "$2" "$3" "$4" | awk '{ print int($3) }'; }
hears_440() {   # name: records the master, true while 440 Hz leads 220 Hz by 20 dB
  record_output 1.5 "$home/$1.wav" '^TandroDeck:out_[12]$'
  local a b
  a=$(level "$home/$1.wav" 0.4 1.5 440); b=$(level "$home/$1.wav" 0.4 1.5 220)
  echo "$1: 440 Hz $a dB, 220 Hz $b dB"
  [ "$a" -gt -30 ] && [ "$b" -lt $((a - 20)) ]
}
# pad_2_file: the path of the bank's sample on pad 2.
pad_2_file() {
  collection_query "SELECT m.fullpath FROM SampleTracks s JOIN Music m ON m.id = s.trackID WHERE s.padIndex = 2" 2>/dev/null
}
stored_capture() { [ -n "$(pad_2_file)" ]; }
# capture_on_pad_2: deck A plays from 12 s with a loop there, and the empty
# pad 2 captures it; deck A pauses and the save button shows.
capture_on_pad_2() {
  load_on_deck_a
  show_samplers S1P2-Pad
  capture_deck_a_loop S1P2-Pad hears_440
  pause A
  wait_until 10 is_id_shown saveButton1 || fail "the save button did not show after the capture"
}

start_program
capture_on_pad_2
click_id saveButton1
wait_until 30 stored_capture || fail "the bank holds nothing on pad 2 after the save: $(collection_query "SELECT padIndex, trackID FROM SampleTracks" | paste -sd ' ')"
saved=$(pad_2_file)
echo "the bank's pad 2: $saved"
[ "$saved" != "$track" ] || fail "the bank stored the deck's whole track on pad 2, not the capture"
[ "$(basename "$saved")" = "Hot_Steps.wav" ] || fail "pad 2's sample is \"$saved\", not the capture's Hot_Steps.wav"
[ -f "$saved" ] || fail "the capture's file $saved is not on the disk"
samples=$(setting "User Samples Directory")
[ -z "$samples" ] || [ "$(dirname "$saved")" = "$samples" ] || fail "the capture went to $(dirname "$saved"), not the samples folder $samples"
sox "$saved" -e floating-point -b 32 "$home/saved.wav" || fail "the capture's file $saved could not be read"
a=$(level "$home/saved.wav" 0.2 1.5 440); b=$(level "$home/saved.wav" 0.2 1.5 220)
echo "the capture's file: 440 Hz $a dB, 220 Hz $b dB"
[ "$a" -gt -30 ] && [ "$b" -lt $((a - 20)) ] || fail "the capture's file does not hold the 440 Hz it captured (440 Hz $a dB, 220 Hz $b dB)"
save_gone() { ! is_id_shown saveButton1; }
wait_until 10 save_gone || fail "the save button still shows after a whole save"
has_window_named "Save Sample Bank" && fail "a save that kept every pad showed a box"
stop_program

# Started again: the bank puts the capture back on pad 2, and it plays it.
start_program
wait_for_layout || fail "the skin did not fill the window"
show_samplers S1P2-Pad
wait_for_id sampleBankSelector1 || fail "no bank selector \"sampleBankSelector1\""
read -r bx by bw bh _ <<<"$(skin_bounds sampleBankSelector1)"
open_menu $((bx + bw / 2)) $((by + bh / 2)) || fail "the bank list did not open"
wait_until 10 is_id_shown "menu:01_-_New_Sample_Bank" || fail "the bank list reads: $(menu_items | paste -sd '|')"
click_menu_entry "01 - New Sample Bank"
wait_until 30 names_capture || fail "after the restart pad 2 is named \"$(pad_name S1P2-Pad)\", not \"Hot_Steps\""
screenshot_id sampler1 "$home/reloaded.png" && keep_screenshot "$home/reloaded.png" pad_capture_bank_reloaded
read -r px py pw ph _ <<<"$(skin_bounds S1P2-Pad)"
start_recording "$home/pad.wav"
record_for 0.5
click $((px + pw / 2)) $((py + ph / 2))
let_run 1.5
click $((px + pw / 2)) $((py + ph / 2))
record_for 0.5
stop_recording
keep_recording "$home/pad.wav"
a=$(level "$home/pad.wav" 0.8 1.9 440); b=$(level "$home/pad.wav" 0.8 1.9 220)
echo "pad 2 after the restart: 440 Hz $a dB, 220 Hz $b dB"
[ "$a" -gt -30 ] || fail "pad 2 did not sound the capture's 440 Hz after the restart ($a dB)"
[ "$b" -lt $((a - 20)) ] || fail "pad 2 sounds the track's start (220 Hz $b dB against 440 Hz $a dB)"
stop_program

# The samples folder cannot be made: the pad is left out, and said.
blocked="$home/blocked"
echo x >"$blocked"
sqlite3 "$collection_file" "DELETE FROM SampleTracks; DELETE FROM SampleBanks;" || fail "the bank could not be removed"
set_setting "User Samples Directory" "$blocked"
start_program
capture_on_pad_2
click_id saveButton1
wait_until 30 has_window_named "Save Sample Bank" || fail "a capture that could not be written said nothing"
wait_for_window_drawn "Save Sample Bank" || fail "the box is not drawn"
read -r ax ay <<<"$(window_origin "Save Sample Bank")"; read -r aw ah <<<"$(window_size "Save Sample Bank")"
screenshot "$home/left_out.png" "$ax" "$ay" "$aw" "$ah" && keep_screenshot "$home/left_out.png" pad_capture_bank_left_out
# The reason goes on over the entry's next line, where the folder is named.
grep -A2 "^Save Sample Bank: Pad 2 was left out of the bank. " "$app_log" | grep -qF "$blocked" \
  || fail "the box does not name pad 2 and the folder: $(grep -A2 'Save Sample Bank' "$app_log")"
answer_until_gone "Save Sample Bank" Return 30 || fail "the box did not close"
[ "$(window_tree | grep -c '"Save Sample Bank"')" = 0 ] || fail "more than one box"
[ -z "$(pad_2_file)" ] || fail "the bank stored \"$(pad_2_file)\" on pad 2 for a capture that could not be written"
is_id_shown saveButton1 || fail "the save button went although pad 2 was left out"
[ "$(pad_name S1P2-Pad)" = "Hot_Steps" ] || fail "the pad let go of its capture"
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
echo "a bank saved with a capture kept the capture's file on its pad across a restart, and left out a pad whose capture could not be written, saying so"
