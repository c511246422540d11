#!/usr/bin/env bash
# The autoplay list's view in the running program, watched from outside:
# three 12-s tones (440, 550, 660 Hz) in the collection, all three "Add to
# Autoplay" from their menu (the AutoTracks table holds them in that order);
# the node dock's Autoplay entry opens the list: the bar above it shows its
# seven buttons and "Fade Time" (screenshot of the bar). Start/stop is
# enabled exactly while the list has tracks and an autoplay controller is
# installed; the fade slider while the controller can run: dragging it to 2
# shows "Fade Time: 2 s." and sets the controller's fade time to 2000 ms.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
command -v sox >/dev/null || fail "sox is missing (scripts/install-deps installs it)"
start_dummy_jack
set_window_geometry 0 0 1280 720

start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
for hz in 440 550 660; do
  sox -q -n -r 44100 -c 2 -b 16 "$home/Music/tone$hz.wav" synth 12 sine "$hz"
  sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName)
                              VALUES ('Tone $hz', 'Tone', '$home/Music/tone$hz.wav', 'tone$hz.wav');" || fail "tone $hz not stored"
done

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 30 shows_rows 3 || fail "the music list shows \"$(probe_titles)\""

# All three into the autoplay list, from the rows' menu.
read -r x y <<<"$(row_point Tone_440)" || fail "no row \"Tone 440\": $(probe_titles)"
click "$x" "$y" 1
press_key ctrl+a
open_menu "$x" "$y" 3 || fail "the rows' menu did not open"
click_menu_entry "Add to Autoplay"
queued() { collection_query "SELECT group_concat(m.name) FROM (SELECT * FROM AutoTracks ORDER BY trackNo) t JOIN Music m ON m.id = t.trackID"; }
in_list() { [ "$(queued)" = "Tone 440,Tone 550,Tone 660" ]; }
wait_until 20 in_list || fail "the autoplay list holds \"$(queued)\""

# The node dock's fifth entry is the autoplay list.
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
click $((cx + 26)) $((cy + 4 + 4 * 48 + 22)) 1
bar_shown() { is_id_shown autoplayBar; }
wait_until 20 bar_shown || fail "no autoplay bar: $(awk '{print $1}' "$probe_file" | paste -sd ' ')"
bar_lines() { grep '^autoplay' "$probe_file" | paste -sd '|'; }
buttons() { awk '$1 ~ /^autoplayButton:/ { split($1, f, ":"); print f[2] }' "$probe_file" | paste -sd ' '; }
[ "$(buttons)" = "Autoplay-Play Autoplay-Target Autoplay-Prev Autoplay-Next Autoplay-Repeat Autoplay-Shuffle Autoplay-Sync" ] \
  || fail "the bar's buttons: \"$(buttons)\""
wait_until 20 shows_titles "Tone_440 Tone_550 Tone_660" || fail "the autoplay list shows \"$(probe_titles)\""
grep -q '^autoplayLabel:Fade_Time' "$probe_file" || fail "no \"Fade Time\" label: $(bar_lines)"

# The bar's picture: the seven buttons and the slider drawn.
read -r bx by bw bh _ <<<"$(skin_bounds autoplayBar)"
screenshot "$home/bar.png" "$bx" "$by" "$bw" "$bh"
assert_drawn "$home/bar.png" "the autoplay bar" 8
keep_screenshot "$home/bar.png" autoplay_bar
screenshot_window "$home/autoplay.png"
keep_screenshot "$home/autoplay.png" autoplay_window

# button_enabled name: the button's line says it takes clicks.
button_enabled() { awk -v n="$1" '$1 ~ "^autoplayButton:" n ":" { found = ($7 == 1) } END { exit !found }' "$probe_file"; }
if ! grep -q '^autoplayFadeTime:' "$probe_file"; then
  # No autoplay controller installed: nothing to start, and the bar says so.
  for b in Play Target Prev Next; do
    ! button_enabled "Autoplay-$b" || fail "Autoplay-$b takes clicks without a controller: $(bar_lines)"
  done
  read -r x y <<<"$(row_point Tone_550)"
  open_menu "$x" "$y" 3 || fail "the row's menu did not open"
  entries=$(menu_entries | paste -sd '|')
  [[ "$entries" == *"Autoplay in Player A (disabled)"*"Autoplay in Player B (disabled)"* ]] \
    || fail "without a controller the menu offers \"$entries\""
  press_key Escape
  stop_program
  echo "autoplay: the list's bar with its seven buttons and Fade Time over the three queued tones; no autoplay controller is installed, so start/stop, the transport and \"Autoplay in Player A/B\" show disabled"
  exit 0
fi

# With the controller: start/stop follows the list, the slider the fade time.
wait_until 20 button_enabled Autoplay-Play || fail "start/stop is disabled over a full list: $(bar_lines)"
slider_enabled() { awk '$1 ~ /^autoplaySlider:/ && $7 == 1 { found = 1 } END { exit !found }' "$probe_file"; }
wait_until 20 slider_enabled || fail "the fade slider is disabled: $(bar_lines)"
read -r sx sy sw sh _ <<<"$(awk '$1 ~ /^autoplaySlider:/ { print $2, $3, $4, $5; exit }' "$probe_file")"
# 0 to 20 s over the slider's width: 7 s to 2 s.
drag $((sx + sw * 7 / 20)) $((sy + sh / 2)) $((sx + sw * 2 / 20 + 2)) $((sy + sh / 2))
fade_is_2() { grep -q '^autoplayFadeTime:2000 ' "$probe_file"; }
wait_until 20 fade_is_2 || fail "the fade time after the drag: $(bar_lines)"
grep -q '^autoplayLabel:Fade_Time:_2_s\.' "$probe_file" || fail "the label after the drag: $(bar_lines)"
screenshot "$home/bar2.png" "$bx" "$by" "$bw" "$bh"
keep_screenshot "$home/bar2.png" autoplay_bar_fade_2

# Emptied, the list cannot be started.
read -r x y <<<"$(row_point Tone_440)"
click "$x" "$y" 1
press_key ctrl+a
press_key Delete
empty() { [ "$(collection_query "SELECT count(*) FROM AutoTracks")" = 0 ]; }
wait_until 20 empty || fail "the autoplay list still holds \"$(queued)\""
play_disabled() { ! button_enabled Autoplay-Play; }
wait_until 20 play_disabled || fail "start/stop stays enabled over an empty list: $(bar_lines)"
stop_program
echo "autoplay: the list's bar with seven buttons and Fade Time; start/stop enabled over the three tones and disabled once emptied; the slider dragged to 2 set a 2000 ms fade"
