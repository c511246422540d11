#!/usr/bin/env bash
# The "Vinyl/CD" page of the preferences as a DJ with timecode records sets
# up a control deck. Without TANDRO_EXTERNAL_CONTROL the preferences have no
# "Vinyl/CD" button. With the stand-in engine (=scope) they do: "Control
# Deck 1" switched on shows the left deck's block (and the settings file
# written at quit holds "Control Deck Left" on); its input box set to the
# card's first pair; a 1 kHz tone at -6 dB, the right channel 90 degrees
# behind the left, played into in_1 and in_2 draws a ring on the left scope
# and fills the quality gauge (pictures). Choosing "QV CD" takes the speed
# button and its "RPM" away ("Control Media Left" 1 at quit); a double-click
# on the threshold brings -25dB back to "-40dB"; "Calibrate" shows
# "Calibrating..." and then "Signal found."; with the tone stopped a second
# calibration gives "No timecode signal.". Pictures are kept in the build's
# app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip -r 48000 -p 512 -C 4 -P 2
set_window_geometry 0 0 1280 720

title="Tandro DJ Kv Preferences"
probe_id="window:${title// /_}"
prefs_shown() { is_id_shown "$probe_id"; }
keep_page() {   # name: the preferences window as a picture
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "$probe_id")"
  screenshot "$home/$1.png" "$x" "$y" "$w" "$h"
  keep_screenshot "$home/$1.png" "timecode_page_$1"
}
open_preferences() {
  click_id preferences
  wait_until 30 prefs_shown || fail "the \"preferences\" button opened no window \"$title\""
  wait_for_id part:General 30 || fail "the preferences show no \"General\" button"
}
# dark_pixels id: how many pixels of the component are near black.
dark_pixels() {
  screenshot_id "$1" "$home/$1_px.png" || { echo 0; return; }
  convert "$home/$1_px.png" -colorspace gray -threshold 25% -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}
shown_text() { is_id_shown "text:${1// /_}"; }
hidden() { ! is_id_shown "$1"; }

# Without the stand-in engine: no page.
start_program
wait_for_layout || fail "the skin did not fill the window"
open_preferences
is_id_shown part:Audio || fail "the preferences show no \"Audio\" button"
is_id_shown part:Vinyl/CD && fail "the preferences show \"Vinyl/CD\" without an external-control set-up"
keep_page without
stop_program
echo "without TANDRO_EXTERNAL_CONTROL the preferences have no \"Vinyl/CD\" page"

export TANDRO_EXTERNAL_CONTROL=scope
set_setting "Threshold Left" -25
start_program
wait_for_layout || fail "the skin did not fill the window with the stand-in engine"
open_preferences
wait_for_id part:Vinyl/CD 30 || fail "the preferences show no \"Vinyl/CD\" button with the stand-in engine"
read -r ax _ <<<"$(skin_bounds part:Audio)"
read -r vx _ <<<"$(skin_bounds part:Vinyl/CD)"
read -r dx _ <<<"$(skin_bounds part:Display)"
[ "$ax" -lt "$vx" ] && [ "$vx" -lt "$dx" ] || problem "\"Vinyl/CD\" does not stand between \"Audio\" and \"Display\""
click_id part:Vinyl/CD
wait_for_id part:controlDeck1 30 || fail "the Vinyl/CD page shows no \"Control Deck 1\""
is_id_shown part:leftDeckPrefs && problem "the left deck's block shows while \"Control Deck Left\" is off"
keep_page off

# Deck control on for the left deck.
read -r x y w h _ <<<"$(skin_bounds part:controlDeck1)"
click $((x + 12)) $((y + h / 2))
wait_for_id part:leftDeckPrefs 20 || fail "\"Control Deck 1\" did not show the left deck's block"
wait_for_id part:leftAudioInput 20 || fail "the left deck shows no input box"
is_id_shown part:rightDeckPrefs && problem "the right deck's block shows with only \"Control Deck 1\" on"
wait_for_id text:-25dB 20 || problem "the threshold label does not show the stored -25dB"

# Input L: the card's first pair.
click_id part:leftAudioInput
first_pair() { menu_entries | grep -v '^None' | grep -m 1 '1' ; }
has_first_pair() { [ -n "$(first_pair)" ]; }
wait_until 20 has_first_pair || fail "the input box lists no pair: $(menu_entries | paste -sd '|')"
pair=$(first_pair)
click_id "menu:${pair// /_}"
wait_until 20 shown_text "$pair" || problem "the input box does not show \"$pair\" after choosing it"
echo "Input L on \"$pair\""

# The timecode stand-in: 1 kHz at -6 dB, right 90 degrees behind left, into in_1 and in_2.
ring_before=$(dark_pixels part:signalDisplayL)
gauge_before=$(dark_pixels part:qualityL)
feed_timecode_tone
# A ring, not a line: dots in each of the scope's four quarters (the axes left out).
quarter_dots() {   # file x y: dark pixels of the quarter at that corner
  local s; s=$(identify -format '%w' "$1"); local q=$((s / 2 - 3))
  convert "$1" -crop "${q}x${q}+$2+$3" +repage -colorspace gray -threshold 25% -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}
ring_drawn() {
  [ $(( $(dark_pixels part:signalDisplayL) - ring_before )) -ge 30 ] || return 1
  local s; s=$(identify -format '%w' "$home/part:signalDisplayL_px.png"); local far=$((s / 2 + 2))
  local corner
  for corner in "2 2" "$far 2" "2 $far" "$far $far"; do
    [ "$(quarter_dots "$home/part:signalDisplayL_px.png" $corner)" -ge 4 ] || return 1
  done
}
wait_until 30 ring_drawn || problem "the left scope draws no ring ($ring_before dark pixels before, $(dark_pixels part:signalDisplayL) now)"
# "100%" in black has more ink than "0%".
gauge_filled() { [ $(( $(dark_pixels part:qualityL) - gauge_before )) -ge 15 ]; }
wait_until 30 gauge_filled || problem "the quality gauge does not fill ($gauge_before dark pixels before, $(dark_pixels part:qualityL) now)"
keep_page signal
screenshot_id part:signalDisplayL "$home/scope.png" && keep_screenshot "$home/scope.png" timecode_page_scope

# "QV CD": no speed.
is_id_shown part:RPMComponent || problem "the speed button is not shown for \"QV Vinyl\""
shown_text RPM || problem "\"RPM\" is not shown for \"QV Vinyl\""
click_id part:controlMediaL
wait_for_id menu:QV_CD 20 || fail "the medium box lists no \"QV CD\": $(menu_entries | paste -sd '|')"
click_id menu:QV_CD
wait_until 20 hidden part:RPMComponent || problem "the speed button stays with \"QV CD\""
wait_until 20 hidden text:RPM || problem "\"RPM\" stays with \"QV CD\""
keep_page qv_cd

# A double-click on the threshold: back to -40 dB.
read -r x y w h _ <<<"$(skin_bounds part:thresholdL)"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click --repeat 2 --delay 80 1
wait_until 20 shown_text -40dB || problem "a double-click on the threshold does not show \"-40dB\""

# Calibration with the tone on, then without.
calibrate() {
  click_id text:Calibrate
  # It lasts a second: a busy machine may show its end first.
  if wait_until 5 shown_text "Calibrating..."; then echo "the button shows \"Calibrating...\""
  else problem "the calibrate button never showed \"Calibrating...\""; fi
  wait_until 20 shown_text "$1" || problem "the calibration did not end in \"$1\""
}
calibrate "Signal found."
keep_page calibrated
kill "$tone_pid" 2>/dev/null; wait "$tone_pid" 2>/dev/null
wait_until 20 hidden text:Signal_found. || problem "\"Signal found.\" stays for more than its five seconds"
calibrate "No timecode signal."
keep_page no_signal
stop_program

[ "$(setting "Control Deck Left")" = 1 ] || problem "\"Control Deck Left\" is \"$(setting "Control Deck Left")\" after the click, not on"
[ "$(setting "Control Media Left")" = 1 ] || problem "\"Control Media Left\" is \"$(setting "Control Media Left")\" after choosing \"QV CD\", not 1"
[ "$(setting "Threshold Left")" = -40 ] || problem "\"Threshold Left\" is \"$(setting "Threshold Left")\" after the double-click, not -40"

fail_on_problems
echo "the Vinyl/CD page sets up the left control deck, shows its signal and calibrates it"
