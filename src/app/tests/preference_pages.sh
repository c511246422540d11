#!/usr/bin/env bash
# The General, Display and Recording pages of the preferences as a DJ uses
# them. The window opens on "General" with the buttons General, Audio,
# Display, Recording (Keyboard shows too), and
# the quit question's row greyed while Security Mode is on. Clicking the
# Security Mode toggle enables that row; "%Y-%q" and Return in the history
# naming field store "%Y-%%"; the wheel scrolls the page's last row (Player
# B Start/Brake), below the window's bottom, into view. On "Display", switching "Show Beatgrids" off
# takes the grid lines off deck A's waveform. On "Recording", choosing
# "FLAC" and clicking "A" (Mix was on) and then recording while deck A plays
# greys the page and leaves one "... Channel A.flac" and one
# "... Master Mix.flac" in the recordings folder. After the quit the
# settings file holds "Security Mode" 0, "History Naming Pattern" "%Y-%%",
# "Show BeatGrid" 0, "recAudioFormat" 3 and "recInput" 5. The pages and the
# waveform before and after are kept as pictures in the build's
# app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack_or_skip

recordings="$home/Recordings"
set_window_geometry 0 0 1280 720
set_setting recBasePath "$recordings"
set_setting recInput 4
set_setting recAudioFormat 0
mkdir -p "$home/Music"
write_beat_wav "$home/Music/kicks.wav" 120 60 440

title="Tandro DJ Kv Preferences"
probe_id="window:${title// /_}"
shown() { is_id_shown "$probe_id"; }
enabled() {   # part: the probe says it is enabled
  local e
  read -r _ _ _ _ _ e <<<"$(skin_bounds "part:$1")" && [ "$e" = 1 ]
}
disabled() { is_id_shown "part:$1" && ! enabled "$1"; }
# page_point label dx dy: the screen point dx, dy from the page's corner,
# found from a label the page places at (10, label_y).
page_point() {
  local x y
  read -r x y _ <<<"$(skin_bounds "part:$1")"
  echo $((x - 10 + $2)) $((y - $3 + $4))
}
keep_page() {   # name: the preferences window as a picture
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "$probe_id")"
  screenshot "$home/$1.png" "$x" "$y" "$w" "$h"
  keep_screenshot "$home/$1.png" "preference_pages_$1"
}

start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_deck A "$home/Music/kicks.wav" || fail "deck A took no drop"
wait_until 60 test -e "$home/Music/Quorvel/Peak/kicks.wav.analysis" || fail "deck A's track was not analysed"
# The waveform with its grid, once the analysis reached the deck.
wait_until 60 shows_tempo bpmDisplayA || fail "deck A shows no tempo after its track was analysed"
settle
screenshot_id waveformZoneA "$home/grid_on.png"
keep_screenshot "$home/grid_on.png" preference_pages_grid_on

click_id preferences
wait_until 30 shown || fail "the \"preferences\" button opened no window \"$title\""
# Out of the main window's way, so that its record button can be clicked.
probe_moved() { local x y; read -r x y _ <<<"$(skin_bounds "$probe_id")"; [ "$x $y" = "1300 200" ]; }
move_window "$title" 1300 200 until probe_moved || fail "the preferences window did not move: $(window_origin "$title")"

#------------------------------------------------------------------------------
# General
wait_for_id part:securityModeLabel 30 || fail "the window does not open on the General page"
for page in General Audio Display Recording; do
  is_id_shown "part:$page" || problem "no \"$page\" button"
done
read -r gx _ <<<"$(skin_bounds part:General)"
read -r ax _ <<<"$(skin_bounds part:Audio)"
read -r dx _ <<<"$(skin_bounds part:Display)"
read -r rx _ <<<"$(skin_bounds part:Recording)"
[ "$gx" -lt "$ax" ] && [ "$ax" -lt "$dx" ] && [ "$dx" -lt "$rx" ] || problem "the buttons are not General, Audio, Display, Recording"
disabled askQuitLabel || fail "the quit question's row is not greyed while Security Mode is on"
keep_page general_security_on

# The Security Mode toggle stands at the row's right end (W - 30, 1 of a 600-wide page).
read -r x y <<<"$(page_point securityModeLabel 580 5 11)"
click "$x" "$y"
wait_until 10 enabled askQuitLabel || fail "turning Security Mode off did not enable the quit question's row"
echo "General: Security Mode off enables the quit question's row"

# The history naming field: 110 pixels right of its label.
read -r hx hy hw _ <<<"$(skin_bounds part:historyNodeNamePattern)"
click $((hx + hw + 55)) $((hy + 10))
settle
press_key ctrl+a
type_text "%Y-%q"
press_key Return
settle
keep_page general_after

# The page's last row, Player B's Start/Brake, lies below the window's
# bottom at its first size: the wheel over the page's labels scrolls it into
# view, drawn, and the first row moves up by as much.
last_row=part:playerBStartBrakeLabel
is_id_shown "$last_row" || fail "the General page has no \"Player B Start/Brake\" row"
row_in_window() {
  local wy wh y h
  read -r _ wy _ wh _ <<<"$(skin_bounds "$probe_id")"
  read -r _ y _ h _ <<<"$(skin_bounds "$last_row")"
  [ "$y" -ge $((wy + 67)) ] && [ $((y + h)) -le $((wy + wh)) ]
}
row_in_window && fail "the last row shows before the page was scrolled: the check would prove nothing"
read -r _ top_before _ <<<"$(skin_bounds part:securityModeLabel)"
read -r lx ly _ <<<"$(skin_bounds part:bendLabel)"
xdotool mousemove $((lx + 40)) $((ly + 8))
rest_pointer
xdotool click --repeat 6 --delay 30 5
wait_until 10 row_in_window || { keep_page general_not_scrolled; fail "the wheel did not bring the last row into the window: $(skin_bounds "$last_row"), window $(skin_bounds "$probe_id")"; }
settle
read -r rx ry rw rh _ <<<"$(skin_bounds "$last_row")"
screenshot "$home/last_row.png" "$rx" "$ry" "$rw" "$rh"
assert_drawn "$home/last_row.png" "the Player B Start/Brake row"
read -r _ top_after _ <<<"$(skin_bounds part:securityModeLabel)"
[ "$top_after" -lt "$top_before" ] || fail "the first row did not move up with the scroll ($top_before, then $top_after)"
keep_page general_scrolled
echo "General: the wheel scrolls the last row, Player B Start/Brake, into the window"

#------------------------------------------------------------------------------
# Display
click_id part:Display
wait_for_id part:showBeatGridLabel 30 || fail "the Display page did not show"
is_id_shown part:languageLabel || problem "the Display page shows no language row"
keep_page display_before
# The toggle: W - 30, 51 of a 540-wide page.
read -r x y <<<"$(page_point showBeatGridLabel 520 55 61)"
click "$x" "$y"
settle
keep_page display_after
grid_gone() {
  screenshot_id waveformZoneA "$home/grid_off.png"
  [ "$(differing_pixels "$home/grid_on.png" "$home/grid_off.png")" -gt 20 ]
}
wait_until 20 grid_gone || fail "deck A's waveform did not change when \"Show Beatgrids\" was turned off"
keep_screenshot "$home/grid_off.png" preference_pages_grid_off
echo "Display: \"Show Beatgrids\" off takes the grid off deck A's waveform ($(differing_pixels "$home/grid_on.png" "$home/grid_off.png") pixels)"

#------------------------------------------------------------------------------
# Recording
click_id part:Recording
wait_for_id part:recAudioFormat 30 || fail "the Recording page did not show"
disabled part:Channel_A && fail "the input buttons are greyed before any recording"
is_id_shown part:recQuality && problem "the quality row shows for WAV"
# The format box: H wide, right-aligned at W - 10, 4 pixels above its label.
read -r x y <<<"$(page_point recAudioFormat 400 184 180)"
open_menu "$x" $((y + 10)) || fail "the format box opened no menu"
click_menu_entry FLAC
settle
click_id part:Channel_A
settle
keep_page recording_before

play A
click_id toggleRecord
locked() { disabled Channel_A && disabled recAudioFormat && disabled recBasePath; }
wait_until 10 locked || fail "the Recording page is not greyed while recording"
keep_page recording_locked
record_for 2
click_id toggleRecord
unlocked() { enabled Channel_A && enabled recAudioFormat; }
wait_until 20 unlocked || fail "the Recording page stayed greyed after the recording"
flac_files() { find "$recordings" -maxdepth 1 -name '*.flac' -printf '%f\n' 2>/dev/null | sort; }
two_stems() { [ "$(flac_files | wc -l)" = 2 ]; }
wait_until 20 two_stems || fail "the recordings folder holds: $(ls "$recordings" 2>/dev/null | tr '\n' ' ')"
flac_files | grep -q ' Channel A\.flac$' || fail "no \"... Channel A.flac\" among $(flac_files | tr '\n' ' ')"
flac_files | grep -q ' Master Mix\.flac$' || fail "no \"... Master Mix.flac\" among $(flac_files | tr '\n' ' ')"
echo "Recording: FLAC with A and Mix gives $(flac_files | tr '\n' ',' | sed 's/,$//')"

# The quit stores every setting changed, also those of the last second.
settle
stop_program
for pair in "Security Mode=0" "History Naming Pattern=%Y-%%" "Show BeatGrid=0" "recAudioFormat=3" "recInput=5"; do
  key=${pair%%=*} want=${pair#*=}
  [ "$(setting "$key")" = "$want" ] || problem "the settings file holds \"$(setting "$key")\" for \"$key\", not \"$want\""
done
fail_on_problems
echo "the settings file holds what the pages changed"
