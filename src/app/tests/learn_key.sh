#!/usr/bin/env bash
# Learning a key on Preferences > Keyboard, with a track on deck A. On a
# copy of "PC Desktop Keyboard" (made with "x2"), the "+" of the current
# deck's "Play / Pause" row opens "Keyboard control mapping for "Play /
# Pause""; pressing G there offers only the two presets of a logic control
# ("Holder Button" selected, "Toggler Button" below it: two painted rows in
# the preset list). "Toggler Button" and "OK" store the mapping: the copy's
# file holds keys "G" on PlayPause with "Toggler Button" and the "invert"
# parameters, and G, pressed with the dialog closed, starts deck A (its tone
# in the JACK output). Learning P for the same row takes P from "Pitch Mode":
# "OK" asks "Change event mapping", "Cancel" there keeps the dialog open, and
# "Cancel" in the dialog puts P back on "Pitch Mode" in the file. The dialog
# and the question are kept as pictures in the build's app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip

set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
write_tone "$home/Music/tone.wav" 440 120

dialog=$learn_dialog
controllers="$XDG_CONFIG_HOME/Quorvel/Tandro DJ Kv/Controllers/Keyboard"

keep_window() {   # window name, picture name
  local x y w h
  read -r x y <<<"$(window_origin "$1")"
  read -r w h <<<"$(window_size "$1")"
  [ -n "$x" ] || return 1
  screenshot "$home/$2.png" "$x" "$y" "$w" "$h"
  keep_screenshot "$home/$2.png" "learn_key_$2"
}

start_program
wait_for_layout || fail "the skin did not fill the window"
drop_and_see_loaded A "$home/Music/tone.wav"

# A copy of the desktop layout to learn in.
open_desktop_layout_copy
copy_file() { find "$controllers" -maxdepth 1 -regextype posix-extended -regex '.*/-?[0-9]+\.mappings' | head -n 1; }
mappings_in() { grep -o '<mapping ' "$1" | wc -l; }
holds() { local f; f=$(copy_file) && [ -n "$f" ] && [ "$(mappings_in "$f")" = "$1" ]; }
wait_until 30 holds 67 || fail "the copy's file does not hold 67 mappings"
copy=$(copy_file)

# The current deck's "Play / Pause" row, found as the keyboard page check
# finds it: by its Return mapping under the search "play pause".
find_play_pause_row || fail "no node of the tree shows a \"return\" mapping for \"play pause\""
read -r row_x row_y row_w row_h <<<"$(mapping_row_of part:return)"
[ -n "$row_x" ] || fail "the \"return\" button is in no row"

open_learn_dialog || fail "\"+\" on \"Play / Pause\" opened no \"$dialog\""
wait_until 10 has_focus_named "$dialog" || echo "the dialog did not take the focus; pressing G anyway"
wait_for_window_drawn "$dialog" || fail "the dialog is not drawn"
keep_window "$dialog" waiting

# The preset list: its rows start 25 pixels below the "Available Presets" title.
wait_for_id text:Available_Presets 10 || fail "the dialog shows no \"Available Presets\""
read -r lx ly lw _ <<<"$(skin_bounds text:Available_Presets)"
[ -z "$(preset_rows)" ] || fail "the preset list shows rows before a key was pressed: $(preset_rows)"

press_key g
two_presets() { [ "$(preset_rows)" = OW ]; }
wait_until 10 two_presets || { keep_window "$dialog" pressed; fail "after G the list does not show two presets, the first selected: \"$(preset_rows)\""; }
keep_window "$dialog" pressed
echo "G in the dialog offers two presets, the first selected"

# "Toggler Button" (the second row), then OK.
second_y=$(preset_runs | awk 'NR == 2 { print $2 }')
click $((lx + lw / 2)) "$second_y" 1
second_selected() { [ "$(preset_rows)" = WO ]; }
wait_until 10 second_selected || fail "clicking the second preset did not select it: \"$(preset_rows)\""
keep_window "$dialog" toggler
click_id part:OK
wait_until 10 learn_dialog_closed || fail "OK did not close the dialog"

learnt() { grep -A8 'keys="G"' "$copy" | grep -q 'preset name="Toggler Button"' && grep -A8 'keys="G"' "$copy" | grep -q 'object="invert"' \
           && grep -B2 'keys="G"' "$copy" | grep -q 'PlayPause'; }
wait_until 30 learnt || fail "the copy's file holds no G mapping of PlayPause with \"Toggler Button\" and \"invert\": $(grep -B2 -A8 'keys="G"' "$copy")"
[ "$(mappings_in "$copy")" = 68 ] || fail "the copy's file holds $(mappings_in "$copy") mappings, not 68"
wait_for_id part:G 20 || fail "the \"Play / Pause\" row shows no \"G\" mapping"
echo "the file maps G to PlayPause with \"Toggler Button\" (68 mappings)"

# G starts deck A (the preferences window has the focus: its keys reach
# the keyboard mapping).
loudest() {   # name: the tone's level in a second and a half of the output
  record_output 1.5 "$home/$1.wav"
  tone_levels "$home/$1.wav" 0.2 1.5 440 | awk '$1 == "tone" { print $3 }'
}
plays() { local d; d=$(loudest "$1") && awk -v d="$d" 'BEGIN { exit !(d > -40) }'; }
silent() { local d; d=$(loudest "$1") && awk -v d="$d" 'BEGIN { exit !(d < -60) }'; }
silent before_g || fail "deck A plays before G was pressed"
click_id "text:PC_Desktop_Keyboard_(1)"
press_key g
wait_until 20 plays after_g || fail "G did not start deck A"
echo "G starts deck A"
press_key g
wait_until 20 silent stopped || fail "G did not stop deck A again"

# P for the same row: it drives "Pitch Mode", so OK asks first.
read -r row_x row_y row_w row_h <<<"$(mapping_row_of part:G)"
[ -n "$row_x" ] || fail "the \"G\" button is in no row"
open_learn_dialog || fail "\"+\" on \"Play / Pause\" opened no dialog the second time"
wait_until 10 has_focus_named "$dialog" || echo "the dialog did not take the focus; pressing P anyway"
wait_for_window_drawn "$dialog" || fail "the dialog is not drawn the second time"
wait_for_id text:Available_Presets 10 || fail "the dialog shows no \"Available Presets\" the second time"
read -r lx ly lw _ <<<"$(skin_bounds text:Available_Presets)"
press_key p
wait_until 10 two_presets || fail "after P the list does not show two presets"
click_id part:OK
wait_until 20 has_window_named "Change event mapping" || { keep_window "$dialog" p_ok; fail "OK after P asked no \"Change event mapping\""; }
wait_for_window_drawn "Change event mapping" || fail "the question is not drawn"
keep_window "Change event mapping" question
answer_until_gone "Change event mapping" Escape 10 || fail "Cancel did not close the question"
has_window_named "$dialog" || fail "Cancel in the question closed the dialog"
# The question's window goes before its modal state has ended: a click in
# between is refused as one outside the question.
settle
click_id part:Cancel
wait_until 10 learn_dialog_closed || fail "Cancel did not close the dialog"
p_on_pitch_mode() { grep -B2 'keys="P"' "$copy" | grep -q 'PitchMode' && [ "$(mappings_in "$copy")" = 68 ]; }
wait_until 30 p_on_pitch_mode || fail "after Cancel the file does not map P to PitchMode: $(grep -B2 'keys="P"' "$copy")"
grep -B2 'keys="G"' "$copy" | grep -q 'PlayPause' || fail "Cancel of the second learning lost G"
echo "Cancel left P on Pitch Mode and G on Play / Pause"

stop_program
