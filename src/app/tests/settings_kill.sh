#!/usr/bin/env bash
# A keyboard layout of the DJ's own survives a kill. With a track on deck A,
# Preferences > Keyboard: "x2" makes "PC Desktop Keyboard (1)", in use; G is
# learnt for the current deck's "Play / Pause" ("Toggler Button"); "PC Laptop
# Keyboard" is picked (the settings file soon names it) and then the copy
# again. Within 3 s the settings file names the copy, and the program is
# killed (SIGKILL): the file reads whole, the copy's file maps G. Started
# again, the Keyboard page shows the copy in use and G, pressed once, starts
# deck A (its tone in the JACK output).
source "$(dirname "$0")/app_test_lib.sh"
on_failure() {
  screenshot "$home/failure.png" 0 0 1920 1080 && keep_screenshot "$home/failure.png" settings_kill_failure
  keep_file "$app_log" settings_kill_app.log
  [ -f "$settings_file" ] && keep_file "$settings_file" settings_kill.settings
}
start_dummy_jack_or_skip

set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
write_tone "$home/Music/tone.wav" 440 120

title="Tandro DJ Kv Preferences"
probe_id="window:${title// /_}"
controllers="$XDG_CONFIG_HOME/Quorvel/Tandro DJ Kv/Controllers/Keyboard"
row_colour() {   # text id: the colour of its row, right of its labels
  local x y
  read -r x y _ <<<"$(skin_bounds "$1")"
  screenshot "$home/row.png" $((x + 2)) $((y - 6)) 4 2
  convert "$home/row.png" -resize '1x1!' -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}
selected() { awk -v a="$(row_colour "$1")" 'BEGIN { split(a, x, ","); split("240,135,48", y, ","); for (i = 1; i <= 3; i++) if (x[i] - y[i] > 12 || y[i] - x[i] > 12) exit 1 }'; }
open_keyboard_page() {
  press_key ctrl+comma
  wait_until 30 is_id_shown "$probe_id" || fail "ctrl + , opened no window \"$title\""
  wait_for_id part:Keyboard 30 || fail "the preferences show no \"Keyboard\" button"
  click_id part:Keyboard
  wait_for_id part:Controllers 30 || fail "the Keyboard page shows no \"Controllers\" list"
}
loudest() {   # name: the tone's level in a second and a half of the output
  record_output 1.5 "$home/$1.wav"
  tone_levels "$home/$1.wav" 0.2 1.5 440 | awk '$1 == "tone" { print $3 }'
}
plays() { local d; d=$(loudest "$1") && awk -v d="$d" 'BEGIN { exit !(d > -40) }'; }

start_program
wait_for_layout || fail "the skin did not fill the window"
drop_and_see_loaded A "$home/Music/tone.wav"
# The skin's view flags as the run starts (the file is written while it runs).
has_layout() { [ -n "$(setting maquillageLayout)" ]; }
wait_until 30 has_layout || echo "the settings file holds no view flags yet"
layout_at_start=$(setting maquillageLayout)
open_keyboard_page

# The DJ's own layout: a copy of the desktop one, in use.
click_id part:x2
wait_until 30 has_window_named "Controller Info" || fail "\"x2\" opened no \"Controller Info\" window"
answer_window "Controller Info" Return
wait_for_id text:PC_Desktop_Keyboard_\(1\) 30 || fail "no \"PC Desktop Keyboard (1)\" after \"x2\" and OK"
copy_file() { find "$controllers" -maxdepth 1 -regextype posix-extended -regex '.*/-?[0-9]+\.mappings' | head -n 1; }
has_copy() { [ -n "$(copy_file)" ]; }
wait_until 30 has_copy || fail "the copy has no file in $controllers"
copy=$(copy_file)
copy_id=$(basename "$copy" .mappings)

# G learnt for Play / Pause in the copy.
find_play_pause_row || fail "no node of the tree shows a \"return\" mapping for \"play pause\""
learn_toggler_key g part:return
wait_for_id part:G 20 || fail "the \"Play / Pause\" row shows no \"G\" mapping"

# The laptop layout, in the settings file once it is written, then the copy
# again: the last choice is the copy.
learnt() { grep -B2 'keys="G"' "$copy" | grep -q 'PlayPause'; }
names_copy() { grep -q "name=\"keyboardControllerMapping\".*controllerId:$copy_id\"" "$settings_file" 2>/dev/null; }
names_another() { grep -q 'name="keyboardControllerMapping"' "$settings_file" 2>/dev/null && ! names_copy; }
click_id text:PC_Laptop_Keyboard
wait_until 10 selected text:PC_Laptop_Keyboard || fail "\"PC Laptop Keyboard\" is not shown selected"
wait_until 30 names_another || fail "the settings file does not name the laptop layout: $(grep keyboardControllerMapping "$settings_file")"
click_id "text:PC_Desktop_Keyboard_(1)"
wait_until 10 selected "text:PC_Desktop_Keyboard_(1)" || fail "the copy is not shown selected again"
chosen=$(date +%s.%N)

# The files must hold the choice within the DJ's 3 s (watched, so a loaded
# machine shows how late they came); the kill follows.
wait_until 30 learnt || fail "the copy's file holds no G mapping of PlayPause"
wait_until 30 names_copy || fail "the settings file does not name the copy ($copy_id): $(grep keyboardControllerMapping "$settings_file")"
late=$(awk -v a="$chosen" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
echo "the settings file named the copy ${late} s after it was picked"
awk -v l="$late" 'BEGIN { exit !(l <= 3) }' || problem "the settings file named the copy only after ${late} s"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""
grep -q '</PROPERTIES>' "$settings_file" || fail "the settings file does not read whole after the kill"
names_copy || fail "after the kill the settings file does not name the copy"
learnt || fail "after the kill the copy's file does not map G"
echo "killed 3 s after the choice: the settings file names the copy, its file maps G"
# A key of the search typed before the field had the focus on a loaded
# machine reaches the keyboard layout, whose keys also switch views (the
# browser over the decks); the program keeps that too. The views the run
# started with are put back, so that deck A is there to be driven.
if [ -n "$layout_at_start" ] && [ "$(setting maquillageLayout)" != "$layout_at_start" ]; then
  echo "the view flags changed from $layout_at_start to $(setting maquillageLayout) during the run; put back"
  set_setting maquillageLayout "$layout_at_start"
fi

# Started again: the copy in use, and G drives deck A.
start_program
wait_for_layout || fail "the skin did not fill the window after the kill"
drop_and_see_loaded A "$home/Music/tone.wav"
open_keyboard_page
wait_for_id "text:PC_Desktop_Keyboard_(1)" 30 || fail "the restarted program lists no \"PC Desktop Keyboard (1)\""
wait_until 10 selected "text:PC_Desktop_Keyboard_(1)" || fail "the restarted program does not use the copy: $(row_colour "text:PC_Desktop_Keyboard_(1)")"
read -r x y w h _ <<<"$(skin_bounds "$probe_id")"
screenshot "$home/restarted.png" "$x" "$y" "$w" "$h"
keep_screenshot "$home/restarted.png" settings_kill_restarted
click_id "text:PC_Desktop_Keyboard_(1)"
press_key g
wait_until 20 plays after_g || fail "G did not start deck A after the restart"
echo "after the restart the copy is in use and G starts deck A"
stop_program
fail_on_problems
