#!/usr/bin/env bash
# The menu bar's menus as a DJ opens them. A click on "File" shows its
# entries in their order: the four imports, new and open collection,
# resolving missing tracks, "Recent collections" opening a sub-menu, the
# preferences and quitting, which shows its key Alt+F4 beside it; Import
# File, the two collection entries and the preferences show the keys the
# keyboard layout in use gives them. The right
# arrow key moves on to "View", whose "Players" opens a sub-menu holding
# "Locators" and "Covers / External Control", in that order. The File menu
# and the View menu with its sub-menu are kept as pictures in the build's
# app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

start_program
wait_for_layout || fail "the skin's body does not fill the window: $(skin_bounds body || echo none)"
wait_for_id menuBar || fail "no menu bar shows"
read -r mx my mw mh _ <<<"$(skin_bounds menuBar)"

# menu_region file: a picture of the open menus' windows together (from the
# leftmost, topmost corner to the far corner of them all).
menu_region() {
  local box x y w h
  box=$(window_tree | grep '^ *0x[0-9a-f]* "menu":' \
    | sed 's/.*  \([0-9]*\)x\([0-9]*\)+\([0-9-]*\)+\([0-9-]*\)  .*/\1 \2 \3 \4/' \
    | awk '{ if (NR == 1 || $3 < x1) x1 = $3; if (NR == 1 || $4 < y1) y1 = $4
             if ($3 + $1 > x2) x2 = $3 + $1; if ($4 + $2 > y2) y2 = $4 + $2 }
           END { if (NR) print x1, y1, x2 - x1, y2 - y1 }')
  [ -n "$box" ] || return 1
  read -r x y w h <<<"$box"
  screenshot "$1" "$x" "$y" "$w" "$h" && [ "$(colour_count "$1")" -ge 2 ]
}

# "File" is the menu bar's first menu, at its left end.
open_menu $((mx + 15)) $((my + mh / 2)) || fail "clicking \"File\" in the menu bar opened no menu"
# The keyboard layout in use gives four of them their keys.
expected_file=$(printf '%s\n' "Import File...  [ctrl + I]" "Import Directory..." "Import Playlist..." \
  "Import Third Party Database..." "Create collection...  [ctrl + N]" "Open collection...  [ctrl + O]" \
  "Resolve all missing tracks..." "Recent collections >" "Preferences...  [ctrl + ,]")
# Quitting last, with Alt+F4 among the keys it shows (the framework adds its own).
file_listed() {
  [ "$(menu_items | head -n -1)" = "$expected_file" ] && menu_items | tail -n 1 | grep -Eq '^Quit  \[(.*, )?alt \+ F4(, .*)?\]$'
}
if ! wait_until 10 file_listed; then
  problem "the \"File\" menu shows: $(menu_items | paste -sd '|')"
fi
echo "the \"File\" menu: $(menu_items | paste -sd '|')"
wait_until 10 menu_region "$home/file_menu.png" || problem "the \"File\" menu is drawn in one colour"
keep_screenshot "$home/file_menu.png" menus_file_menu

# The next menu of the bar, from the keyboard.
press_key Right
view_open() { menu_items | grep -qx "Beatmatcher"; }
wait_until 10 view_open || fail "the right arrow key did not open \"View\": $(menu_items | paste -sd '|')"
expected_view=$(printf '%s\n' "Beatmatcher" "FXs" "Sync Zone" "Players >" "Samplers" "Collection View Expanded  [spacebar]" "Full Screen  [F11]")
view_listed() { [ "$(menu_items)" = "$expected_view" ]; }
wait_until 10 view_listed || problem "the \"View\" menu shows: $(menu_items | paste -sd '|')"

# "Players" opens its sub-menu under the mouse, else on a click.
players_open() { [ "$(menu_items | tail -n 2 | paste -sd '|')" = "Locators|Covers / External Control" ]; }
if bounds=$(skin_bounds "menu:Players"); then
  read -r px py pw ph _ <<<"$bounds"
  xdotool mousemove $((px + pw / 2)) $((py + ph / 2))
  wait_until 5 players_open || click $((px + pw / 2)) $((py + ph / 2))
  if wait_until 10 players_open; then
    echo "\"View\" > \"Players\": $(menu_items | tail -n 2 | paste -sd '|')"
    [ "$(menu_items | head -n 7)" = "$expected_view" ] || problem "with \"Players\" open the \"View\" menu shows: $(menu_items | paste -sd '|')"
    wait_until 10 menu_region "$home/view_menu.png" || problem "the \"View\" menu is drawn in one colour"
    keep_screenshot "$home/view_menu.png" menus_view_players
  else
    problem "\"Players\" opened no sub-menu of its two entries: $(menu_items | paste -sd '|')"
  fi
else
  problem "the \"View\" menu has no \"Players\" entry"
fi

press_key Escape
press_key Escape
no_menu() { ! has_window_named menu; }
wait_until 10 no_menu || problem "the menus did not close on Escape"

stop_program
fail_on_problems
echo "the menus show their entries"
