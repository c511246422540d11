#!/usr/bin/env bash
# The autoplay list's view in the running program, watched and heard from
# outside: three 12-s tones (440, 550, 660 Hz) in the collection, all three
# "Add to Autoplay" from their menu (the AutoTracks table holds them in that
# order); the node dock's Autoplay entry opens the list: the bar above it
# shows its seven buttons and "Fade Time" (screenshot of the bar). Start/stop
# is enabled while the list has tracks; dragging the fade slider to 2 shows
# "Fade Time: 2 s." and sets a 2000 ms fade. Start plays 440 Hz on deck A
# alone; 10 s in, 550 Hz comes in on deck B over 2 s, after which deck B
# plays alone; "Autoplay" on the 660 Hz row then mixes it in at once over
# 2 s (the JACK recording, each edge within 0.5 s); the first row's Status
# cell then shows the played mark. Stopped and
# emptied, the list cannot be started.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
kept_prefix=autoplay
source "$(dirname "$0")/hearing.sh"
source "$(dirname "$0")/deck_checks.sh"
# The list's tracks are steady tones: no tempo, so the decks' tempo displays
# stay as on an empty deck and only the other displays tell a loaded one.
deck_displays=(infoSlot time waveformZone)
command -v sox >/dev/null || fail "sox is missing (scripts/install-deps installs it)"
start_dummy_jack_or_skip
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
open_autoplay_list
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

# With the controller: start/stop follows the list, the slider the fade time.
wait_until 20 autoplay_button_enabled Autoplay-Play || fail "start/stop is disabled over a full list: $(bar_lines)"
set_fade_time 2
grep -q '^autoplayLabel:Fade_Time:_2_s\.' "$probe_file" || fail "the label after the drag: $(bar_lines)"
screenshot "$home/bar2.png" "$bx" "$by" "$bw" "$bh"
keep_screenshot "$home/bar2.png" autoplay_bar_fade_2

# Start: 440 Hz plays on deck A, 550 Hz comes in on deck B 10 s later over
# the 2-s fade; the 660 Hz row's "Autoplay" (the entry that stands for
# "Autoplay in Player A/B" while autoplay runs) mixes 660 Hz in at once
# (not at 550 Hz's end) on the free deck A.
# status_cell title file: a picture of the Status cell of the row with that title.
status_cell() {
  local x w y h
  read -r x w <<<"$(awk '$1 == "trackColumn:status" { print $2, $4; exit }' "$probe_file")"
  read -r y h <<<"$(awk -v t="$1" '$1 ~ /^trackRow:/ { split($1, f, ":"); if (f[3] == t) { print $3, $5; exit } }' "$probe_file")"
  [ -n "$x" ] && [ -n "$y" ] && screenshot "$2" "$x" "$y" "$w" "$h"
}
status_cell Tone_440 "$home/unplayed_status.png" || fail "no Status cell of \"Tone 440\": $(probe_columns)"
# Below its last row the list is as dark as the collection's, not white.
read -r tx tw <<<"$(awk '$1 == "trackColumn:title" { print $2, $4; exit }' "$probe_file")"
read -r ly lh <<<"$(awk '$1 ~ /^trackRow:/ { y = $3; h = $5 } END { print y, h }' "$probe_file")"
screenshot "$home/below_rows.png" "$tx" $((ly + lh + 10)) "$tw" 40 || fail "no picture below the list's rows"
[ "$(convert "$home/below_rows.png" -colorspace Gray -format '%[fx:mean<0.2]' info:)" = 1 ] \
  || { keep_screenshot "$home/below_rows.png" autoplay_below_rows; fail "the list is not dark below its rows"; }
empty_displays A
empty_displays B
start_recording "$home/list_play.wav"
read -r px py pw ph _ <<<"$(awk '$1 ~ /^autoplayButton:Autoplay-Play:/ { print $2, $3, $4, $5; exit }' "$probe_file")"
click $((px + pw / 2)) $((py + ph / 2)) 1
deck_empty() { screenshot_id "infoSlot$1" "$home/now_infoSlot$1.png" && same_picture "$home/empty_infoSlot$1.png" "$home/now_infoSlot$1.png"; }
on_a_alone() { shows_track A && deck_empty B; }
on_b_alone() { shows_track B && deck_empty A; }
wait_until 10 on_a_alone || step_failed autoplay "autoplay did not start the first track on deck A alone"
wait_until 20 on_b_alone || step_failed autoplay "after the crossfade deck B does not play alone"
keep_deck B autoplay_second
read -r x y <<<"$(row_point Tone_660)" || fail "no row \"Tone 660\": $(probe_titles)"
open_menu "$x" "$y" 3 || fail "the 660 Hz row's menu did not open"
choose_entry Autoplay
record_for 5
stop_recording
keep_recording "$home/list_play.wav"
level_table "$home/list_play.wav" 30 440 550 660 >"$home/list_play.levels"
keep_recording "$home/list_play.levels"
read -r start mix550 gone440 <<<"$(heard_edges "$home/list_play.levels" 2 3)"
read -r from550 mix660 gone550 <<<"$(heard_edges "$home/list_play.levels" 3 4 "$mix550")"
echo "440 Hz from $start s, 550 Hz in at $mix550 s, 440 Hz gone at $gone440 s; 660 Hz in at $mix660 s, 550 Hz gone at $gone550 s"
within() { [ -n "$1" ] && awk -v v="$1" -v e="$2" -v tol="$3" 'BEGIN { exit !(v >= e - tol && v <= e + tol) }'; }
after() { awk -v a="$1" -v b="$2" 'BEGIN { print a - b }'; }
within "$(after "$mix550" "$start")" 10 0.5 || step_failed autoplay "550 Hz came in $(after "$mix550" "$start") s into the 12-s first track, not at 10 s"
within "$(after "$gone440" "$mix550")" 2 0.5 || step_failed autoplay "the first crossfade lasted $(after "$gone440" "$mix550") s, not 2 s"
[ -n "$mix660" ] || step_failed autoplay "660 Hz never came in"
within "$(after "$gone550" "$mix660")" 2 0.5 || step_failed autoplay "the second crossfade lasted $(after "$gone550" "$mix660") s, not 2 s"
awk -v m="$(after "$mix660" "$start")" 'BEGIN { exit !(m < 18) }' \
  || step_failed autoplay "660 Hz came in only $(after "$mix660" "$start") s after the start, at the second track's end"
# The first track's row shows the played mark now.
status_cell Tone_440 "$home/played_status.png" && differs "$home/unplayed_status.png" "$home/played_status.png" \
  || step_failed autoplay "the first track's Status cell looks as before it was played"
keep_screenshot "$home/played_status.png" autoplay_played_mark
screenshot_window "$home/autoplay_running.png" && keep_screenshot "$home/autoplay_running.png" autoplay_running
click $((px + pw / 2)) $((py + ph / 2)) 1

# Emptied, the list cannot be started.
read -r x y <<<"$(row_point Tone_440)"
click "$x" "$y" 1
press_key ctrl+a
press_key Delete
empty() { [ "$(collection_query "SELECT count(*) FROM AutoTracks")" = 0 ]; }
wait_until 20 empty || fail "the autoplay list still holds \"$(queued)\""
play_disabled() { ! autoplay_button_enabled Autoplay-Play; }
wait_until 20 play_disabled || fail "start/stop stays enabled over an empty list: $(bar_lines)"
stop_program
echo "autoplay: the list's bar with seven buttons and Fade Time; start/stop enabled over the three tones and disabled once emptied; the slider dragged to 2 set a 2000 ms fade"
