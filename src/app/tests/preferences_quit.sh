#!/usr/bin/env bash
# The preferences window and the quit question as a DJ meets them. The
# toolbar's "preferences" button opens a window "Tandro DJ Kv Preferences"
# with a 600 x 634 content area, centred on the main window; a second click
# hides it. Moved beside the main window, it opens there again after a
# restart; stored bounds "100 100 0 0" centre it on the main window. While
# deck A plays, File > Quit asks "Quit Tandro DJ Kv?": Escape keeps the
# program running and playing; ticking "Don't ask when Security Mode is
# disabled." and answering No keeps it running too, and the next File > Quit
# ends it at once with exit code 0, the settings file holding "Always Ask
# Before Quitting" 0 and the window's last bounds. A quit from SIGTERM asks
# nothing. The window and the question are kept as pictures in the build's
# app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720
# Without "Security Mode" the question comes from "Always Ask Before
# Quitting" alone, and offers the toggle that switches it off.
set_setting "Security Mode" 0
set_setting "Always Ask Before Quitting" 1

title="Tandro DJ Kv Preferences"
probe_id="window:${title// /_}"
shown() { is_id_shown "$probe_id"; }
hidden() { ! skin_bounds "$probe_id" >/dev/null; }
at() { [ "$(window_origin "$title")" = "$1" ]; }   # "x y"

# open_preferences: clicks the toolbar button until the window shows.
open_preferences() {
  click_id preferences
  wait_until 30 shown || fail "the \"preferences\" button opened no window \"$title\""
}

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id preferences || fail "no \"preferences\" button in the toolbar"
read -r _ _ _ _ _ enabled <<<"$(skin_bounds preferences)"
[ "$enabled" = 1 ] || fail "the \"preferences\" button is disabled"

open_preferences
[ "$(window_size "$title")" = "600 634" ] || problem "the preferences window is $(window_size "$title"), not 600 634"
# Centred on the main window (0 0 1280 720).
wait_until 10 at "340 43" || problem "the preferences window opened at $(window_origin "$title"), not centred at 340 43"
# The content area shows the settings panel: its page buttons, and a painted page.
painted() {
  is_id_shown "part:General" && is_id_shown "part:Audio" \
    && screenshot "$home/preferences.png" 340 43 600 634 && [ "$(colour_count "$home/preferences.png")" -ge 8 ]
}
wait_until 30 painted || problem "the preferences window does not show the settings panel"
keep_screenshot "$home/preferences.png" preferences_window

click_id preferences
wait_until 30 hidden || fail "a second click on \"preferences\" did not hide the window"
echo "the preferences window opens centred, 600 x 634, and a second click hides it"

# Moved beside the main window: it opens there after a restart.
open_preferences
move_window "$title" 1300 200 until at "1300 200" || fail "the preferences window did not move: $(window_origin "$title")"
# The quit stores the bounds the program has taken from the move.
settle
# A quit from SIGTERM asks nothing, though "Always Ask Before Quitting" is on.
stop_program
[ "$(setting PreferencesWindowLastBounds)" = "1300 200 600 634" ] \
  || fail "the settings file holds \"$(setting PreferencesWindowLastBounds)\" as the window's bounds"
start_program
wait_for_layout || fail "the skin did not fill the window after the restart"
open_preferences
wait_until 10 at "1300 200" || problem "the preferences window reopened at $(window_origin "$title"), not at 1300 200"
stop_program

# Stored bounds without a width: centred on the main window.
set_setting PreferencesWindowLastBounds "100 100 0 0"
mkdir -p "$home/Music"
write_beat_wav "$home/Music/kicks.wav" 120 60 440
start_program
wait_for_layout || fail "the skin did not fill the window after the second restart"
open_preferences
wait_until 10 at "340 43" || problem "with \"100 100 0 0\" stored the window opened at $(window_origin "$title")"
click_id preferences
wait_until 30 hidden || fail "the preferences window did not hide"
echo "the preferences window reopens where it was moved to, and centred for bounds without a width"

# Deck A plays.
drop_on_deck A "$home/Music/kicks.wav" || fail "deck A took no drop"
wait_until 60 test -e "$home/Music/Quorvel/Peak/kicks.wav.analysis" || fail "deck A loaded nothing"
plays() {
  record_output 0.5 "$home/playing.wav"
  audio_stats "$home/playing.wav" | awk '{ exit !($10 > 0.01) }'
}
click_id playPauseSlotA
wait_until 30 plays || fail "deck A's tone did not reach the output: $(audio_stats "$home/playing.wav")"

question="Quit Tandro DJ Kv?"
question_id="window:${question// /_}"
asked() { is_id_shown "$question_id"; }
answered() { ! skin_bounds "$question_id" >/dev/null; }
wait_for_id menuBar || fail "no menu bar shows"
read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
quit_from_menu() {
  open_menu $((mx + 15)) $((my + mh / 2)) || fail "clicking \"File\" opened no menu"
  click_menu_entry "Quit"
}

quit_from_menu
wait_until 30 asked || fail "File > Quit asked no \"$question\" while deck A played"
wait_for_window_drawn "$question" || problem "the question is not drawn"
for part in Yes No QuitWindowQueryComponentText QuitWindowQueryToggle; do
  is_id_shown "part:$part" || problem "the question shows no \"$part\""
done
read -r qx qy qw qh _ <<<"$(skin_bounds "$question_id")"
screenshot "$home/question.png" "$qx" "$qy" "$qw" "$qh"
keep_screenshot "$home/question.png" preferences_quit_question
press_key Escape
wait_until 30 answered || fail "Escape did not close the question"
has_ended "$pid" && fail "the program ended after Escape"
wait_until 30 plays || fail "deck A stopped playing after Escape: $(audio_stats "$home/playing.wav")"
echo "File > Quit asks while deck A plays, and Escape keeps it running and playing"

quit_from_menu
wait_until 30 asked || fail "the second File > Quit asked nothing"
click_id "part:QuitWindowQueryToggle"
settle
click_id "part:No"
wait_until 30 answered || fail "No did not close the question"
has_ended "$pid" && fail "the program ended after No"

# Not asked again: the program ends.
quit_from_menu
wait_until 120 has_ended "$pid" || { asked && echo "the question was asked again"; fail "File > Quit did not end the program"; }
wait "$pid"
rc=$?
pid=""
[ "$rc" = 0 ] || fail "exit code $rc"
[ "$(setting "Always Ask Before Quitting")" = 0 ] \
  || fail "the settings file holds \"$(setting "Always Ask Before Quitting")\" for \"Always Ask Before Quitting\""
[[ "$(setting PreferencesWindowLastBounds)" =~ ^-?[0-9]+\ -?[0-9]+\ [0-9]+\ [0-9]+$ ]] \
  || fail "the settings file holds \"$(setting PreferencesWindowLastBounds)\" as the window's bounds"
fail_on_problems
echo "ticked and answered No, the next File > Quit ends the program with exit code 0"
