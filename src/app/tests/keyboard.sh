#!/usr/bin/env bash
# Playing from the computer keyboard in the running program, with no setting
# of its own (the desktop layout is the one in use), heard in the program's
# JACK output. Twelve tracks of distinct tones are dropped on "Music"; with a row
# selected, shift + cursor left loads it into deck A and Return plays the
# current deck (A): its tone is heard; Return again stops it. Row 2, shift +
# cursor right loads it into deck B; from deck A, Tab makes B the current
# deck and Return plays it. Cursor up twice from deck B moves the selection
# from row 2 over the top to the last row; shift + cursor left, Tab (back to
# A) and Return then play the last row's tone on deck A. The File menu shows "ctrl + I" beside "Import File", and ctrl + I
# opens the file chooser. The keyboard controller folders exist and stay
# empty: the built-in layouts are never written.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip

collection="$home/Music/Quorvel/collection.tandrodb"
kept="${TANDRO_APP_SCREENSHOTS:-}"
tones=(330 390 450 510 570 630 690 750 810 870 930 990)

set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
files=()
for n in "${!tones[@]}"; do
  files+=("$home/Music/Tone $(printf %02d $((n + 1))).wav")
  write_tone "${files[$n]}" "${tones[$n]}" 120
done

# loudest: the tone of the tracks loudest in the last recording, and its level.
measure() {
  record_output 1.5 "$home/$1.wav"
  local levels
  levels=$(tone_levels "$home/$1.wav" 0.2 1.5 "${tones[@]}") || fail "measuring $1: $levels"
  read -r loud_hz loud_db <<<"$(awk '$1 == "tone" { if (best == "" || $3 > best) { best = $3; hz = $2 } } END { print hz, best }' <<<"$levels")"
  echo "$1: loudest $loud_hz Hz at $loud_db dB"
}
step_failed() {
  if [ -n "$kept" ]; then
    mkdir -p "$kept"
    cp "$home/$1.wav" "$kept/keyboard_$1.wav" 2>/dev/null
    cp "$app_log" "$kept/keyboard_$1.log" 2>/dev/null
    screenshot_window "$home/$1.png" && keep_screenshot "$home/$1.png" "keyboard_$1"
  fi
  fail "$2"
}
# hear name hz: until the tone of hz is heard above -40 dB (20 s at most);
# "silence" for none above -60 dB.
hears() {
  measure "$1" || return 1
  if [ "$2" = silence ]; then awk -v d="$loud_db" 'BEGIN { exit !(d < -60) }'
  else [ "$loud_hz" = "$2" ] && awk -v d="$loud_db" 'BEGIN { exit !(d > -40) }'; fi
}
hear() {
  local deadline=$((SECONDS + 20))
  until hears "$1" "$2"; do
    [ "$SECONDS" -ge "$deadline" ] && step_failed "$1" "$3 (loudest $loud_hz Hz at $loud_db dB)"
  done
}

# click_deck letter: a click on the deck's block where it has no control,
# which gives it the keyboard focus.
click_deck() {
  local id="playerDropZone$1" x y w h
  skin_bounds "$id" >/dev/null || id="waveformZone$1"
  read -r x y w h _ <<<"$(skin_bounds "$id")" || fail "no \"$id\" to click"
  click $((x + w / 2)) $((y + h / 2)) 1
}

has_no_menu() { ! has_window_named menu; }

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
# The twelve tracks, dropped on "Music" (the node tree's first node), in the
# order of their titles and tones.
wait_until 60 test -f "$collection" || fail "no collection file"
drop_files $((cx + 90)) $((cy + 35)) "${files[@]}"
all_in() { [ "$(collection_query "SELECT count(*) FROM Music")" = 12 ]; }
wait_until 60 all_in || fail "the dropped tracks did not all come in: $(collection_query "SELECT fileName FROM Music" | paste -sd '|')"
row_x=$((cx + 900)) row1_y=$((cy + 57)) row2_y=$((cy + 73))
title_shown() {
  screenshot "$home/title.png" $((row_x - 20)) $(($1 - 8)) 60 16 \
    && [ "$(convert "$home/title.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
wait_until 60 title_shown $((cy + 57 + 11 * 19)) || fail "the tracks' rows did not show"

click "$row_x" "$row1_y" 1
press_key shift+Left
press_key Return
hear deck_a "${tones[0]}" "shift + cursor left and Return did not play row 1's track on deck A"
press_key Return
hear stopped silence "Return again did not stop deck A"

# Tab moves the focus from the current deck to the other one, which then
# becomes the current deck; from the list it goes to the current deck.
click "$row_x" "$row2_y" 1
press_key shift+Right
click_deck A
press_key Tab
press_key Return
hear deck_b "${tones[1]}" "shift + cursor right, Tab and Return did not play row 2's track on deck B"
press_key Return
hear stopped_b silence "Return again did not stop deck B"

# Cursor up browses the list from the current deck (B), so that the list's
# own keys stay out of it: from row 2 to row 1, then round to the last row.
click_deck B
press_key Up
press_key Up
press_key shift+Left
press_key Tab
press_key Return
hear last_row "${tones[11]}" "cursor up twice from row 2 did not bring the last row to deck A"
press_key Return

# The menu shows the shortcut, and the shortcut works.
wait_until 20 hears silent_end silence || step_failed silent_end "Return did not stop deck A at the end"
read -r mx my mw mh _ <<<"$(skin_bounds menuBar)" || fail "no menu bar"
open_menu $((mx + 15)) $((my + mh / 2)) || fail "clicking \"File\" opened no menu"
shows_key() { menu_items | grep -qxF "Import File...  [ctrl + I]"; }
wait_until 10 shows_key || fail "File shows no \"ctrl + I\" beside \"Import File\": $(menu_items | paste -sd '|')"
press_key Escape
wait_until 10 has_no_menu || fail "the menu did not close"
click_deck A
press_key ctrl+i
wait_until 30 has_window_named "Import Files" || step_failed ctrl_i "ctrl + I opened no file chooser"
answer_until_gone "Import Files" Escape 10 || fail "the file chooser did not close"
stop_program

# The built-in layout in use was never written, and the user has no other.
folder="$XDG_CONFIG_HOME/Quorvel/Tandro DJ Kv/Controllers"
[ -d "$folder/Keyboard" ] && [ -d "$folder/Midi" ] || fail "the controller folders were not made: $(find "$home" -name Controllers)"
left=$(find "$folder/Keyboard" "$folder/Midi" -mindepth 1)
[ -z "$left" ] || fail "the controller folders are not empty: $left"
echo "the keyboard plays both decks, browses, and shows its keys in the menus"
