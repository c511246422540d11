#!/usr/bin/env bash
# Preferences > MIDI as a DJ uses it, with the program's MIDI page switched on
# (TANDRO_MIDI_SETTINGS_MODE=0). No controller yet: the page says "No MIDI
# device available", "Please connect your MIDI device" and shows the link.
# The stand-in ports "Test Knob" (a user document: a note and a Direct
# Fader/Knob) appear: within 3 s a tab "Test Knob" reads "Online"; notes
# flash its tab green, light grey again once they stop; with "MIDI IN" off
# they do not. "14 BITS" writes HiRes="on" into the knob's document and off
# again. "ALL" makes the knob take over (the document's file says
# "SetNormalTakeOver"), "NONE" undoes it. The pair "DN-SC2000" gets a second
# tab whose "14 BITS", "ALL" and "NONE" are greyed (its built-in document)
# and whose Controller box reads that document (Denon, 2.30);
# its "MIDI OUT" is switched off. The "Test Knob" input taken away turns its
# tab darker with "Offline"; "-" removes it. After the quit
# midiControllerMapping0 names the DN-SC2000 with its output off. The page is kept as pictures
# in the build's app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
export TANDRO_MIDI_SETTINGS_MODE=0
on_failure() {
  grep -i "midi\|controller" "$app_log" | tail -20
  ls -l "$home/midi/in" "$home/midi/out" 2>/dev/null
  grep "^part:\|^text:" "$probe_file" | cut -d" " -f1,6,7 | tr "\n" " " | tail -c 3000
}

midi_user_document "Test Knob" 4670 <<'XML'
      <input-mappings>
        <mapping>
          <events><midi type="Note" parameter="0x10" channel="0x1"/></events>
          <controls><control alias="fam(Player)[0x1].PlayPause"/></controls>
          <preset name="Toggler Button"><parameters/></preset>
        </mapping>
        <mapping>
          <events><midi type="CC" parameter="0x07" channel="0x1"/></events>
          <controls><control alias="fam(Mixer).VolumeA"/></controls>
          <preset name="Direct Fader/Knob"><parameters/></preset>
        </mapping>
      </input-mappings>
      <output-mappings/>
XML
knob_document="$XDG_CONFIG_HOME/Quorvel/Tandro DJ Kv/Controllers/Midi/Test Knob.mappings"

set_window_geometry 0 0 1280 720
title="Tandro DJ Kv Preferences"
probe_id="window:${title// /_}"
keep_page() {   # name: the preferences window as a picture
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "$probe_id")"
  screenshot "$home/$1.png" "$x" "$y" "$w" "$h"
  keep_screenshot "$home/$1.png" "midi_page_$1"
}
# tab_pixels id colour-test: how many pixels of the tab button pass the test
# (an fx expression on r, g, b).
tab_pixels() {
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "part:$1")" || return 1
  screenshot "$home/tab.png" "$x" "$y" "$w" "$h" || return 1
  convert "$home/tab.png" -fx "($2) ? 1 : 0" -format '%[fx:int(mean*w*h+0.5)]' info:
}
green() { [ "$(tab_pixels "$1" 'g > r + 0.2 && g > b + 0.2')" -gt 40 ]; }
not_green() { [ "$(tab_pixels "$1" 'g > r + 0.2 && g > b + 0.2')" -lt 5 ]; }
grey_near() {   # id level: most of the tab near the grey level (0..255)
  [ "$(tab_pixels "$1" "abs(r * 255 - $2) < 12 && abs(g - r) < 0.02 && abs(b - r) < 0.02")" -gt 100 ]
}

start_program
wait_for_layout || fail "the skin did not fill the window"

press_key ctrl+comma
wait_until 30 is_id_shown "$probe_id" || fail "ctrl + , opened no window \"$title\""
wait_for_id part:MIDI 30 || fail "the preferences show no \"MIDI\" button"
click_id part:MIDI
wait_for_id part:deviceLink 30 || fail "the MIDI page shows no link without a controller"
is_id_shown part:removeTabButton && fail "\"-\" shows without a controller"
is_id_shown part:addTabButton && fail "\"+\" shows"
# The two lines of text stand above the link: dark pixels there.
read -r lx ly lw lh _ <<<"$(skin_bounds part:deviceLink)"
read -r px _ pw _ _ <<<"$(skin_bounds "$probe_id")"
screenshot "$home/texts.png" "$px" $((ly - 45)) "$pw" 40
dark=$(convert "$home/texts.png" -colorspace gray -fx 'r < 0.4 ? 1 : 0' -format '%[fx:int(mean*w*h+0.5)]' info:)
[ "$dark" -gt 200 ] || fail "no text above the link ($dark dark pixels)"
keep_page empty
echo "without a controller the page shows its two lines ($dark dark pixels) and the link"

# The knob's ports appear.
knob_in="$midi/in/Test Knob" knob_out="$midi/out/Test Knob"
touch "$knob_out"
mkfifo "$knob_in"
plugged=$SECONDS
wait_until 10 is_id_shown part:Test_Knob || fail "no tab \"Test Knob\""
wait_until 10 is_id_shown text:Online || fail "the knob's tab does not read \"Online\""
[ $((SECONDS - plugged)) -le 3 ] || fail "the tab came after $((SECONDS - plugged)) s"
is_id_shown part:deviceLink && fail "the link still shows with a controller"
for part in MIDI_IN MIDI_OUT 14_BITS ALL NONE; do
  id_enabled "part:$part" || fail "\"${part//_/ }\" is greyed for a user document"
done
not_green Test_Knob || fail "the tab is green before any note"
keep_page knob
echo "the knob got its tab in $((SECONDS - plugged)) s, online, every switch enabled"

# notes_for seconds: a note every 30 ms. A note is written with a deadline:
# while the input is closed the FIFO has no reader.
notes_for() {
  local end=$((SECONDS + $1))
  while [ $SECONDS -lt $end ]; do timeout 0.5 bash -c 'printf "\x90\x20\x64" >"$1"' _ "$knob_in"; device_pace 0.03; done
}
# stays_green name seconds: green at every look for that long.
stays_green() {
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do green "$1" || return 1; done
}
# Notes every 30 ms: the tab is green while they come, grey once they stop.
notes_for 5 &
notes_pid=$!
wait_until 5 green Test_Knob || fail "the tab did not turn green while notes came"
keep_page flashing
stays_green Test_Knob 1 || fail "the tab did not stay green while notes came"
kill "$notes_pid" 2>/dev/null; wait "$notes_pid" 2>/dev/null
wait_until 5 not_green Test_Knob || fail "the tab stayed green after the notes stopped"
wait_until 5 grey_near Test_Knob 237 || fail "the tab is not light grey after the notes"
echo "the tab flashed green while the knob sent and went light grey after"

# "MIDI IN" off: the knob's notes no longer reach the program (its tab stays
# grey); on again, they do.
click_id part:MIDI_IN
settle   # the input closes on the click; notes before that would still count
notes_for 2 &
notes_pid=$!
wait_until 2 green Test_Knob && fail "the tab flashed with \"MIDI IN\" off"
wait "$notes_pid" 2>/dev/null
click_id part:MIDI_IN
notes_for 3 &
notes_pid=$!
wait_until 5 green Test_Knob || fail "the tab did not flash with \"MIDI IN\" on again"
wait "$notes_pid" 2>/dev/null
echo "\"MIDI IN\" off keeps the knob's notes out, on lets them in"

# "14 BITS" goes into the knob's document.
grep -q 'HiRes="on"' "$knob_document" && fail "the document is 14-bit before the click"
click_id part:14_BITS
wait_until 20 grep -q 'HiRes="on"' "$knob_document" || fail "\"14 BITS\" did not reach the knob's document"
click_id part:14_BITS
wait_until 20 bash -c "! grep -q 'HiRes=\"on\"' '$knob_document'" || fail "\"14 BITS\" off did not reach the knob's document"
echo "\"14 BITS\" switches the knob's document between 14 and 7 bits"

# Take-over for every knob of the document, then for none.
click_id part:ALL
wait_until 20 grep -q 'SetNormalTakeOver' "$knob_document" || fail "\"ALL\" left the document without take-over"
click_id part:NONE
wait_until 20 bash -c "! grep -q 'SetNormalTakeOver' '$knob_document'" || fail "\"NONE\" left take-over in the document"
echo "ALL and NONE switch the knob's take-over in its document"

# A pair with a built-in document.
sc_in="$midi/in/DN-SC2000" sc_out="$midi/out/DN-SC2000"
touch "$sc_out"
mkfifo "$sc_in"
wait_until 10 is_id_shown part:DN-SC2000 || fail "no tab \"DN-SC2000\""
click_id part:DN-SC2000
wait_until 10 id_disabled part:ALL || fail "\"ALL\" is not greyed for the built-in document"
id_disabled part:NONE || fail "\"NONE\" is not greyed for the built-in document"
id_disabled part:14_BITS || fail "\"14 BITS\" is not greyed for the built-in document"
id_enabled part:MIDI_IN || fail "\"MIDI IN\" is greyed for the DN-SC2000"
is_id_shown text:Online || fail "the DN-SC2000 is not online"
id_disabled part:removeTabButton || fail "\"-\" is not greyed for a controller that is there"
# Its Controller box reads its own document: maker "Denon", version "2.30".
wait_until 10 is_id_shown text:Denon \
  || fail "the DN-SC2000's Controller box does not show its document (Denon, 2.30): $(grep '^text:' "$probe_file" | cut -d' ' -f1,6 | paste -sd '|')"
is_id_shown text:2.30 || fail "the DN-SC2000's Controller box does not show its version 2.30"
keep_page builtin
# Its output switched off: stored with it when the set-up next changes.
click_id part:MIDI_OUT
echo "the DN-SC2000's tab greys 14 BITS, ALL and NONE"

# The knob goes away.
click_id part:Test_Knob
wait_until 10 id_enabled part:ALL || fail "the knob's tab did not open"
rm -f "$knob_in"
wait_until 10 is_id_shown text:Offline || fail "the knob's tab does not read \"Offline\" once it is gone"
wait_until 10 grey_near Test_Knob 200 || fail "the knob's tab is not the darker grey once it is gone"
wait_until 10 id_enabled part:removeTabButton || fail "\"-\" is greyed for a controller that is gone"
keep_page gone
click_id part:removeTabButton
wait_until 10 bash -c "! grep -q '^part:Test_Knob ' '$probe_file'" || fail "\"-\" left the knob's tab"
is_id_shown part:DN-SC2000 || fail "the DN-SC2000's tab went too"
keep_page removed
echo "the knob's tab turned grey and Offline, and \"-\" removed it"

stop_program
stored=$(setting midiControllerMapping0)
[[ "$stored" == *"in:DN-SC2000 "* ]] || fail "midiControllerMapping0 does not name the DN-SC2000: \"$stored\""
[[ "$stored" == *"useIn:1 useOut:0"* ]] || fail "midiControllerMapping0 does not keep the DN-SC2000's output off: \"$stored\""
[[ "$(setting midiControllerMapping1)" != *"Test Knob"* ]] || fail "the removed knob is still stored: \"$(setting midiControllerMapping1)\""
echo "the settings file keeps the DN-SC2000: $stored"
