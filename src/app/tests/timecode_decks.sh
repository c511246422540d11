#!/usr/bin/env bash
# Timecode decks on screen, over the stand-in engine (TANDRO_EXTERNAL_CONTROL
# =scope): with "Control Deck Left" and "Left Deck controls A" on, deck A's
# cover area shows the left control deck's overlay: "aDeck1" lit, "bDeck1"
# off, "qualityMeter1" and the deck view "extControlLeft" (its view
# "fullArtworkNeedledPhased" holds the phase scope). A 1 kHz tone at -6 dB,
# its right channel 90 degrees behind the left, played into in_1 and in_2
# lights "qualityMeter1" yellow (player A's colour) and draws a ring in the
# scope. A click on "bDeck1" hands the control deck to player B: deck A's
# cover area turns back to its own cover ("controlA" case "intern"), the
# overlay moves over to deck B's, and the settings file written at quit
# holds "Left Deck controls B" on. With
# "inputRoutingMode" 2 the right control deck needs six inputs: with four,
# "aDeck2" is disabled and a click on it leaves "Right Deck controls A" off.
# Pictures are kept in the build's app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip -r 48000 -p 512 -C 4 -P 2
set_window_geometry 0 0 1280 720
export TANDRO_EXTERNAL_CONTROL=scope

keep() { screenshot_window "$home/$1.png"; keep_screenshot "$home/$1.png" "timecode_decks_$1"; }
shown() { is_id_shown "$1"; }
hidden() { ! is_id_shown "$1"; }
enabled() { local b; b=$(skin_bounds "$1") && [ "$(awk '{print $6}' <<<"$b")" = 1 ]; }
# lit_like id r g b: the brightest part of the component is near that colour
# (its most saturated pixels' mean, within 40 per channel).
brightest() {
  screenshot_id "$1" "$home/$1.png" || return 1
  convert "$home/$1.png" -colorspace RGB -fx 'intensity > 0.5 ? u : 0' -fill black -opaque black \
    -format '%[fx:int(255*maxima.r+0.5)] %[fx:int(255*maxima.g+0.5)] %[fx:int(255*maxima.b+0.5)]' info:
}
near() {   # "r g b" "r g b" tolerance
  local a b; read -r -a a <<<"$1"; read -r -a b <<<"$2"
  local i; for i in 0 1 2; do [ $(( ${a[i]} - ${b[i]} )) -le "$3" ] && [ $(( ${b[i]} - ${a[i]} )) -le "$3" ] || return 1; done
}
# lit_pixels id r g b: how many pixels of the component lie within 48 of the colour.
lit_pixels() {
  screenshot_id "$1" "$home/$1_px.png" || { echo 0; return; }
  convert "$home/$1_px.png" -fuzz 19% -fill white -opaque "rgb($2,$3,$4)" -fill black +opaque white \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
meter_yellow() { [ "$(lit_pixels qualityMeter1 240 200 48)" -ge 20 ]; }
scope_ring() { [ "$(lit_pixels extControlLeft 240 200 48)" -ge "${1:-150}" ]; }

set_setting "Control Deck Left" 1
set_setting "Left Deck controls A" 1
set_setting "Left Deck View" fullArtworkNeedledPhased
start_program
wait_for_layout || fail "the skin's body does not fill the window"
wait_for_id controlDeckA 30 || fail "deck A shows no cover area (\"controlDeckA\")"
wait_for_id extControlLeft 30 || fail "deck A's cover area shows no \"extControlLeft\" with the left control deck driving A"
for id in aDeck1 bDeck1 qualityMeter1; do
  shown "$id" || problem "the left control deck's \"$id\" is not shown"
done
keep overlay
enabled aDeck1 || problem "\"aDeck1\" is disabled with four inputs and routing mode 0"
[ "$(lit_pixels aDeck1 240 200 48)" -ge 40 ] || problem "\"aDeck1\" is not lit yellow while \"Left Deck controls A\" is on"
[ "$(lit_pixels bDeck1 240 70 48)" -lt 5 ] || problem "\"bDeck1\" is lit while \"Left Deck controls B\" is off"
ring_before=$(lit_pixels extControlLeft 240 200 48)

# The timecode stand-in: 1 kHz at -6 dB, right 90 degrees behind left, into in_1 and in_2.
feed_timecode_tone
wait_until 30 meter_yellow || problem "\"qualityMeter1\" does not light yellow with the signal on in_1 and in_2"
ring_drawn() { [ $(( $(lit_pixels extControlLeft 240 200 48) - ring_before )) -ge 40 ]; }
wait_until 30 ring_drawn || problem "the phase scope of \"extControlLeft\" draws no ring ($ring_before yellow pixels before, $(lit_pixels extControlLeft 240 200 48) now)"
keep signal
# A control signal drives a deck; it is not heard.
record_output 2 "$home/out.wav"
level=$(tone_levels "$home/out.wav" 0 2 1000 | awk '{print $3}')
awk -v l="$level" 'BEGIN { exit !(l < -60) }' || problem "the control signal reaches the output at $level dB"
kill "$tone_pid" 2>/dev/null; wait "$tone_pid" 2>/dev/null

# The left control deck hands over to player B: deck A shows its own cover
# again, and the overlay goes over to deck B's cover area.
click_id bDeck1
wait_until 20 shown coverAreaA || problem "deck A's own cover (\"controlA\" case \"intern\") does not come back after \"bDeck1\" was clicked"
on_deck_b() { local x; shown extControlLeft && read -r x _ <<<"$(skin_bounds extControlLeft)" && [ "$x" -gt 640 ]; }
wait_until 20 on_deck_b || problem "the left control deck's overlay is not in deck B's area while it drives B: $(skin_bounds extControlLeft)"
keep player_b
stop_program
[ "$(setting "Left Deck controls B")" = 1 ] || problem "\"Left Deck controls B\" is \"$(setting "Left Deck controls B")\" after the click, not on"
[ "$(setting "Left Deck controls A")" = 1 ] && problem "\"Left Deck controls A\" stays on beside \"Left Deck controls B\""
# The engine let go of the deck views at quit: the stored view stays.
[ "$(setting "Left Deck View")" = fullArtworkNeedledPhased ] || problem "\"Left Deck View\" is \"$(setting "Left Deck View")\" after the quit, not \"fullArtworkNeedledPhased\""

# Routing mode 2: the right control deck needs six inputs; the card has four.
set_setting inputRoutingMode 2
set_setting "Control Deck Left" 0
set_setting "Left Deck controls B" 0
set_setting "Control Deck Right" 1
set_setting "Right Deck controls A" 0
set_setting "Right Deck controls B" 1
start_program
wait_for_layout || fail "the skin's body does not fill the window on the second start"
wait_for_id controlDeckB 30 || fail "deck B shows no cover area (\"controlDeckB\")"
wait_for_id aDeck2 30 || fail "deck B's cover area shows no \"aDeck2\" with the right control deck driving B"
enabled aDeck2 && problem "\"aDeck2\" is enabled with four inputs under routing mode 2"
enabled bDeck2 && problem "\"bDeck2\" is enabled with four inputs under routing mode 2"
read -r x y w h _ <<<"$(skin_bounds aDeck2)"
click $((x + w / 2)) $((y + h / 2))
keep mode2
stop_program
[ "$(setting "Right Deck controls A")" = 1 ] && problem "a click on the disabled \"aDeck2\" switched \"Right Deck controls A\" on"
[ "$(setting "Right Deck controls B")" = 1 ] || problem "\"Right Deck controls B\" is \"$(setting "Right Deck controls B")\", not on"

fail_on_problems
echo "the control decks show their players, signal and scope, and switch players with a click"
