#!/usr/bin/env bash
# The main window a DJ sees, at 1280 by 720: the built-in skin places both
# decks (play, cue, sync, pitch slider, time and tempo displays, waveform
# area), the mixer (two channel faders, the EQ knobs of deck A, the
# crossfader), the effect line, the toolbar and the menu bar, each shown
# with a size and wholly inside the window; the start runs every view script
# without a ReferenceError; "File" in the menu bar opens its menu. The window
# and the menu are kept as pictures in the build's app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

problems=()
problem() { echo "problem: $*"; problems+=("$*"); }

start_program
wait_for_geometry "0 0 1280 720" || fail "the main window is not at 0 0 1280 720: $(geometry)"
# The program's test probe names the skin's body once the layout is loaded.
wait_for_layout || fail "the skin's body does not fill the window: $(skin_bounds body || echo none)"

ids=(session toolbar menuBar fxLine crossfader faderA faderB trebleKnobA midKnobA bassKnobA)
for deck in A B; do
  ids+=("playPauseSlot$deck" "cuePauseSlot$deck" "sync$deck" "pitchSlider$deck" "time$deck" "bpmDisplay$deck"
        "waveformZone$deck")
done
all_shown() { local id; for id in "${ids[@]}"; do is_id_shown "$id" || return 1; done; }
# Every part is laid out with the body; a part that is missing stays missing.
wait_until 20 all_shown
for id in "${ids[@]}"; do
  if ! bounds=$(skin_bounds "$id"); then
    problem "the skin places no \"$id\""
  elif ! is_id_shown "$id"; then
    problem "\"$id\" is hidden or has no size: $bounds"
  elif ! id_inside_window "$id"; then
    problem "\"$id\" crosses the window's edge: $bounds"
  fi
done

# The toolbar's native parts are placed; its Preferences button takes clicks
# (preferences_quit.sh opens the window with it), its full-screen button works.
for id in limiter digitalClock preferences fullscreen; do is_id_shown "$id" || problem "the toolbar shows no \"$id\""; done
read -r _ _ _ _ _ enabled <<<"$(skin_bounds preferences)"
[ "$enabled" = 1 ] || problem "the Preferences button shows disabled"
read -r _ _ _ _ _ enabled <<<"$(skin_bounds fullscreen)"
[ "$enabled" = 1 ] || problem "the full-screen button shows disabled"

# The whole window, once drawn: a skin of many parts has many colours.
window_drawn() { screenshot_window "$home/main_window.png" && [ "$(colour_count "$home/main_window.png")" -ge 16 ]; }
wait_until 30 window_drawn || problem "the main window shows $(colour_count "$home/main_window.png") colours"
keep_screenshot "$home/main_window.png" main_window

# "File" is the menu bar's first menu, at its left end.
if bounds=$(skin_bounds menuBar) && is_id_shown menuBar; then
  read -r mx my mw mh _ <<<"$bounds"
  if open_menu $((mx + 15)) $((my + mh / 2)); then
    read -r px py <<<"$(window_origin menu)"
    read -r pw ph <<<"$(window_size menu)"
    menu_drawn() { screenshot "$home/file_menu.png" "$px" "$py" "$pw" "$ph" && [ "$(colour_count "$home/file_menu.png")" -ge 2 ]; }
    wait_until 10 menu_drawn || problem "the \"File\" menu is drawn in one colour"
    keep_screenshot "$home/file_menu.png" main_window_file_menu
    # Its ten entries: the four imports, new and open collection, resolving
    # missing tracks, the recent collections, the preferences and quitting.
    has_entries() { [ "$(menu_entries | wc -l)" -ge 10 ]; }
    wait_until 10 has_entries || problem "the \"File\" menu has $(menu_entries | wc -l) entries, 10 expected"
    menu_entries | grep -qx "Recent collections" || problem "the \"File\" menu has no \"Recent collections\""
    echo "the \"File\" menu: $(menu_entries | paste -sd '|')"
    press_key Escape
    no_menu() { ! has_window_named menu; }
    wait_until 10 no_menu || problem "the menu did not close on Escape"
  else
    problem "clicking \"File\" in the menu bar opened no menu"
  fi
else
  problem "no menu bar to click \"File\" in"
fi

stop_program
if grep -q "ReferenceError" "$app_log"; then
  problem "the start printed: $(grep "ReferenceError" "$app_log" | head -n 3 | paste -sd '|')"
fi
[ ${#problems[@]} = 0 ] || fail "${#problems[@]} problems: $(printf '%s; ' "${problems[@]}")"
echo "the main window shows the skin"
