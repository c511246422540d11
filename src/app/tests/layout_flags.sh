#!/usr/bin/env bash
# The window comes back as the DJ left it, quantize is set from the skin, and
# the input meters show what comes in. View > "FXs" hides the effect line and
# View > Players > "Locators" shows the locator line; after a quit the
# settings file's "maquillageLayout" has bit 32 and bit 1 set, and the next
# start shows the window that way, the two menu entries ticking as the parts
# show. A click on "toggleQuantize" switches quantize off and "1/2" chosen in
# "quantizeSelector" stores size 2. A 0 dB tone played into the first
# capture pair lights "leftInputMeter"; "rightInputMeter" stays dark.
# Pictures are kept in the build's app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack -r 44100 -p 512 -C 4 -P 2
set_window_geometry 0 0 1280 720

shown() { is_id_shown "$1"; }
hidden() { ! is_id_shown "$1"; }
no_menu() { ! has_window_named menu; }
keep() { screenshot_window "$home/$1.png"; keep_screenshot "$home/$1.png" "layout_flags_$1"; }

# view_menu: opens "View" from the menu bar ("File", then the right arrow key).
view_menu() {
  local mx my mw mh
  read -r mx my mw mh _ <<<"$(skin_bounds menuBar)"
  open_menu $((mx + 15)) $((my + mh / 2)) || fail "clicking \"File\" opened no menu"
  press_key Right
  wait_until 10 menu_has "Beatmatcher" || fail "the right arrow key did not open \"View\": $(menu_items | paste -sd '|')"
}
menu_has() { menu_entries | grep -qx "$1"; }
# players_menu: "View" > "Players" open.
players_menu() {
  view_menu
  local px py pw ph
  read -r px py pw ph _ <<<"$(skin_bounds "menu:Players")" || fail "no \"Players\" entry"
  xdotool mousemove $((px + pw / 2)) $((py + ph / 2))
  wait_until 5 menu_has "Locators" || click $((px + pw / 2)) $((py + ph / 2))
  wait_until 10 menu_has "Locators" || fail "\"Players\" opened no sub-menu: $(menu_items | paste -sd '|')"
}
close_menus() { press_key Escape; press_key Escape; wait_until 10 no_menu || problem "the menus did not close"; }

start_program
wait_for_layout || fail "the skin's body does not fill the window"
wait_until 30 shown fxLine || fail "the effect line is not shown on a first start"
hidden extendedLineA || problem "the locator line shows on a first start"
keep first_start

view_menu
click_menu_entry "FXs"
wait_until 10 no_menu || close_menus
wait_until 10 hidden fxLine || fail "View > FXs did not hide the effect line"
players_menu
click_menu_entry "Locators"
wait_until 10 no_menu || close_menus
wait_until 10 shown extendedLineA || fail "View > Players > Locators did not show the locator line"
stop_program
word=$(setting maquillageLayout)
[ $((word & 32)) = 32 ] || problem "maquillageLayout $word lacks bit 32 (effect line hidden)"
[ $((word & 1)) = 1 ] || problem "maquillageLayout $word lacks bit 1 (locators shown)"

start_program
wait_for_layout || fail "the skin's body does not fill the window on the second start"
wait_until 30 shown extendedLineA || problem "the locator line is not shown again after a restart"
hidden fxLine || problem "the effect line shows again after a restart"
keep restarted
view_menu
wait_until 10 menu_has "FXs" || problem "the \"View\" menu has no \"FXs\": $(menu_items | paste -sd '|')"
menu_ticked "FXs" && problem "\"FXs\" is ticked with the effect line hidden"
menu_ticked "Beatmatcher" && problem "\"Beatmatcher\" is ticked with the beat matcher hidden"
close_menus
players_menu
menu_ticked "Locators" || problem "\"Locators\" is not ticked with the locator line shown"
close_menus

# Quantize from the skin: on by default at size "1".
wait_for_id toggleQuantize || fail "the skin shows no \"toggleQuantize\""
wait_for_id quantizeSelector || fail "the skin shows no \"quantizeSelector\""
click_id toggleQuantize
wait_until 10 grep -q 'name="quantizeActive" val="0"' "$settings_file" || true
read -r qx qy qw qh _ <<<"$(skin_bounds quantizeSelector)"
open_menu $((qx + qw / 2)) $((qy + qh / 2)) || fail "\"quantizeSelector\" opened no list"
# The list's window can show before the probe has seen all its entries.
sizes_listed() { [ "$(menu_entries | paste -sd '|')" = "1/8|1/4|1/2|1|2|4|16" ]; }
wait_until 10 sizes_listed || problem "the quantize sizes are: $(menu_entries | paste -sd '|')"
click_menu_entry "1/2"
wait_until 10 no_menu || close_menus
keep quantize
stop_program
[ "$(setting quantizeActive)" = 0 ] || problem "quantizeActive is \"$(setting quantizeActive)\" after the click, not 0"
[ "$(setting quantizeMode)" = 2 ] || problem "quantizeMode is \"$(setting quantizeMode)\" after choosing 1/2, not 2"

# The input meters: a 0 dB tone on the first capture pair's two ports (the
# program's in_1 and in_2) lights the left meter only.
start_program
wait_for_layout || fail "the skin's body does not fill the window on the third start"
wait_for_id leftInputMeter || fail "the skin shows no \"leftInputMeter\""
wait_for_id rightInputMeter || fail "the skin shows no \"rightInputMeter\""
need_jack_tool
"$TANDRO_JACK_RECORD" tone --name tandro_input --frequency 1000 --amplitude 1.0 --channels 2 >"$home/tone.log" 2>&1 &
tone_pid=$!
wait_until 30 grep -q '^playing' "$home/tone.log" || fail "the tone did not start"
for c in 1 2; do
  JACK_NO_START_SERVER=1 jack_connect "tandro_input:out_$c" "TandroDeck:in_$c" || fail "the tone could not reach in_$c"
done
# meter_lit id: its picture has a bright pixel (the lit bars; unlit is clear).
meter_lit() {
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "$1")"
  screenshot "$home/$1.png" "$x" "$y" "$w" "$h"
  [ "$(convert "$home/$1.png" -colorspace Gray -format '%[fx:int(255*maxima)]' info:)" -ge 96 ]
}
wait_until 20 meter_lit leftInputMeter || problem "the left input meter stays dark with a 0 dB tone on in_1 and in_2"
keep inputs
meter_lit rightInputMeter && problem "the right input meter lights with nothing on its input"
kill "$tone_pid" 2>/dev/null; wait "$tone_pid" 2>/dev/null
stop_program

fail_on_problems
echo "layout flags, quantize and input meters as the DJ left them"
