#!/usr/bin/env bash
# The sound device chosen in Preferences > Audio, with a JACK dummy server of
# six playback and four capture ports at 48 kHz. The page shows the server
# ("system" under "JACK:"), only the 48000Hz rate usable and the server's
# 512-sample buffer, which the page says the server sets; "Dual Stereo" is
# picked as the routing mode; deck A's tone is heard on out_1/out_2, and on
# out_3/out_4 once Output 1 is put on the second pair. The server stops (the
# program says so) and starts again: the program opens "system" again by
# itself and says so, and picking it on the page keeps the tone. A new start
# finds the same device, mode and order. Input 1 on the second capture pair
# with both decks empty takes deck A. A start without the server says in one
# box that no device opened, which device is missing and what to do, and the
# page then has no device, no usable rate and no buffer size.
#
# The page's parts are found by their names in the program's test probe
# ("part:<name>"); pictures of the page are kept in the build's
# app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
jack_options=(-r 48000 -p 512 -P 6 -C 4)
start_dummy_jack_or_skip "${jack_options[@]}"

tone_collection

# part name: the probe's bounds of the preferences window's component of that name.
part() { skin_bounds "part:$1"; }
part_enabled() { local e; read -r _ _ _ _ _ e <<<"$(part "$1")" && [ "$e" = 1 ]; }
open_audio_page() {
  click_id preferences
  wait_for_id "part:Audio" || { screenshot "$home/no_prefs.png"; keep_screenshot "$home/no_prefs.png" audio_setup_no_window; fail "the preferences window shows no \"Audio\" button"; }
  click_id "part:Audio"
  wait_for_id "part:device" || fail "the Audio page shows no device box"
}
# choose box entry: opens the combo box of that name and picks the entry.
choose() {
  local x y w h
  wait_for_id "part:$1" || fail "no \"$1\" on the page"
  read -r x y w h _ <<<"$(part "$1")"
  open_menu $((x + w / 2)) $((y + h / 2)) || { screenshot "$home/no_list.png"; keep_screenshot "$home/no_list.png" audio_setup_no_list; fail "the \"$1\" box opened no list"; }
  click_menu_entry "$2"
  wait_until 10 has_no_menu || fail "the \"$1\" list stayed open"
}
has_no_menu() { ! has_window_named menu; }
keep_page() {
  local x y w h
  read -r x y <<<"$(window_origin "Tandro DJ Kv Preferences")"
  read -r w h <<<"$(window_size "Tandro DJ Kv Preferences")"
  [ -n "$x" ] && screenshot "$home/$1.png" "$x" "$y" "$w" "$h" && keep_screenshot "$home/$1.png" "audio_setup_$1"
}
# heard ports seconds: the tone reaches the JACK output ports matching the regex.
heard() {
  jack_tool record --seconds 0.5 --ports "$1" "$home/heard.wav" >"$home/recorder.log" 2>&1 || return 1
  audio_stats "$home/heard.wav" | awk '{ exit !($10 > 0.01) }'
}
# The toolbar's button hides the window again.
close_preferences() {
  click_id preferences
  wait_until 10 prefs_hidden || fail "the preferences window did not go"
}
prefs_hidden() { ! is_id_shown "part:Audio"; }

# dismiss title: presses the OK button of the message box with that title.
dismiss() {
  wait_for_window_drawn "$1" || return 1
  click_id "part:OK"
  wait_until 10 window_gone "$1" || fail "the box \"$1\" did not go"
}
window_gone() { [ -z "$(window_origin "$1")" ]; }
play_deck_a() {
  choose_from_first_row_menu "Load in Player A"
  wait_until 60 test -e "$home/Music/Quorvel/Peak/tone.wav.analysis" || fail "\"Load in Player A\" loaded nothing"
  click_id playPauseSlotA
}

#------------------------------------------------------------------------------
start_program
wait_for_layout || fail "the skin did not fill the window"
open_audio_page
keep_page opened
part_enabled 48000Hz || problem "48000Hz is not usable on a 48 kHz server"
for rate in 44100Hz 88200Hz 96000Hz; do part_enabled "$rate" && problem "$rate is usable on a 48 kHz server"; done
part_enabled bufferSizeSlider && problem "the buffer size of a JACK server (one size) can be changed"
is_id_shown "part:bufferSizeNote" || problem "nothing says that the JACK server sets the buffer size"
choose AudioRoutingSelector "Dual Stereo"
close_preferences

play_deck_a
wait_until 30 heard '^TandroDeck:out_[12]$' || fail "deck A's tone is not on out_1/out_2"

# The server goes and comes back: the program opens it again by itself; the
# device is chosen again on the page all the same.
kill -TERM "$jack_pid"; wait "$jack_pid" 2>/dev/null; jack_pid=""
dismiss "Tandro DJ Kv" || problem "no word that the audio device stopped"
start_dummy_jack "${jack_options[@]}"
dismiss "Tandro DJ Kv" || problem "no word that the sound is back"
wait_until 30 heard '^TandroDeck:out_[12]$' || fail "the tone did not come back with the server"
open_audio_page
choose device "system"
wait_until 30 heard '^TandroDeck:out_[12]$' || { screenshot "$home/not_again.png"; keep_screenshot "$home/not_again.png" audio_setup_not_again; fail "after choosing \"system\" again the tone is not heard"; }
keep_page chosen_again

choose outputChannelPairsDropDown1 "playback_3/playback_4"
wait_until 30 heard '^TandroDeck:out_[34]$' || fail "Output 1 on the second pair: the tone is not on out_3/out_4"
keep_page output_moved
close_preferences
stop_program
[ "$(setting routingMode)" = 1 ] || problem "routingMode is \"$(setting routingMode)\", not 1"
[ "$(setting outputChannelOrder)" = 2 ] || problem "outputChannelOrder is \"$(setting outputChannelOrder)\", not 2"
grep -q 'deviceType="JACK" audioOutputDeviceName="system"' "$settings_file" || problem "the settings do not name the JACK device \"system\""

# A new start: the same device, mode and order. With both decks empty,
# Input 2 off and Input 1 on the second capture pair.
start_program
wait_for_layout || fail "the skin did not fill the window on the second start"
open_audio_page
keep_page second_start
choose rightInputChannelPairsDropDown "-- None --"
choose leftInputChannelPairsDropDown "capture_3/capture_4"
keep_page input_chosen
close_preferences
play_deck_a
wait_until 30 heard '^TandroDeck:out_[34]$' || fail "on the second start the tone is not on out_3/out_4"
stop_program
[ "$(setting routingMode)" = 1 ] || problem "the second start lost routingMode"
[ "$(setting outputChannelOrder)" = 2 ] || problem "the second start lost outputChannelOrder"
[ "$(setting inputRoutingMode)" = 0 ] || problem "inputRoutingMode is \"$(setting inputRoutingMode)\", not 0"

# Without the server: one box says that no device opened and which one is
# missing, the page has none.
kill -TERM "$jack_pid"; wait "$jack_pid" 2>/dev/null; jack_pid=""
start_program
wait_for_window_drawn "Tandro DJ Kv" || fail "a start without the server does not tell that no device opened"
screenshot "$home/missing.png"; keep_screenshot "$home/missing.png" audio_setup_missing
# The stored device, missing for the same cause, brings no second box: the
# one box names the device and what to do (its text is in the log too).
told_in_box() { box_says "Tandro DJ Kv" "Couldn't open an output device!\n\nCan't start device.\n\nThe audio device \"system\" is missing. No audio device is open. Start or connect it: it is opened by itself as soon as it answers."; }
wait_until 10 told_in_box || problem "the box does not say which device is missing and what to do: $(grep '^text:Tandro' "$probe_file")"
dismiss "Tandro DJ Kv"
wait_for_layout || fail "the skin did not fill the window without the server"
has_window_named "Audio device" && problem "a second box tells of the missing device"
open_audio_page
is_id_shown "part:bufferSizeNote" && problem "without a device the page says the JACK server sets the buffer size"

keep_page without_server
for rate in 44100Hz 48000Hz 88200Hz 96000Hz; do part_enabled "$rate" && problem "$rate is usable without a device"; done
part outputChannelPairsDropDown1 >/dev/null && problem "an output row shows without a device"
close_preferences
stop_program
fail_on_problems
echo "the device, the routing mode and the pairs are chosen on the Audio page and kept"
