#!/usr/bin/env bash
# The Info pane in the tool dock. A click on "Info" at the browser's right
# edge opens the pane; the program remembers it ("ActiveTool" is "Info") and
# opens it again at the next start. A track selected in the list shows its
# title and artist in the pane's Summary; "Details" opened (kept in "Info
# Sections"), a new remixer typed there with Return goes into the
# collection; with both tracks selected it counts their titles ("2 Titles")
# and a year set in Details goes into both on "Apply Changes". A title tag
# rewritten outside the program comes in with the
# track menu's "Reload Tags", the tempo and album artist the collection had
# kept; "Reset Play Count" in Statistics sets a play count of 2 back to 0;
# a track whose file was deleted keeps its values and its File section
# offers "Relocate" instead of "Show in Explorer".
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/collection_checks.sh"
[ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"
for tool in sox lame python3 sqlite3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

crate="$home/Crate" work="$home/work"
mkdir -p "$crate" "$work"
sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 3 sine 550 || fail "the tone could not be written"
lame --quiet --tt "Night Drive" --ta "Mira Vell" --tl "Coastline" "$work/tone.wav" "$crate/Night.mp3" \
  || fail "the first MP3 could not be encoded"
lame --quiet --tt "Gone Soon" --ta "Ada Kern" "$work/tone.wav" "$crate/Gone.mp3" || fail "the second MP3 could not be encoded"

on_failure() {
  grep -a "INFODEBUG\|Assertion" "$app_log" | tail -n 20
  screenshot_window "$home/failed.png" && keep_screenshot "$home/failed.png" info_pane_failed
}

set_window_geometry 0 0 1920 1000
start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_music "$crate" 2

# "Info" opens the pane beside the column.
wait_until 30 info_shown "infoButton:0" || fail "no Info button in the tool dock: $(grep '^info' "$probe_file" | paste -sd '|')"
read -r x y <<<"$(info_point "infoButton:")"
click "$x" "$y" 1
wait_until 20 pane_open || fail "a click on Info left the pane closed: $(grep '^info' "$probe_file" | paste -sd '|')"
read -r _ _ _ pw _ <<<"$(info_line infoPane)"
[ "$pw" -ge 380 ] || fail "the Info pane is $pw pixels wide, 385 expected: $(grep "^info\|^toolDock\|^collection " "$probe_file" | paste -sd "|")"

# A selected track: its facts in the Summary.
read -r x y <<<"$(row_point "Night_Drive")" || fail "no row \"Night Drive\": $(probe_titles)"
click "$x" "$y" 1
wait_until 20 shows_field summary name Night_Drive \
  || fail "the Summary shows the title \"$(field_text summary name)\" for the selected track: $(grep "^info[BPSF]" "$probe_file" | head -8 | paste -sd "|")"
shows_field summary artist Mira_Vell || fail "the Summary shows the artist \"$(field_text summary artist)\", \"Mira Vell\" expected"
shows_field summary album Coastline || fail "the Summary shows the album \"$(field_text summary album)\", \"Coastline\" expected"
read -r _ px py pw ph _ <<<"$(info_line infoPane)"
screenshot "$home/summary.png" "$px" "$py" "$pw" "$ph" && keep_screenshot "$home/summary.png" info_pane_summary

# Details opened: remembered in "Info Sections".
read -r x y <<<"$(info_point "infoSection:details:")" || fail "no Details section in the pane"
click "$x" "$y" 1
wait_until 20 section_open details || fail "a click on the Details title left it closed"

# A remixer typed into Details, with Return.
read -r x y <<<"$(info_point "infoField:details:remixedBy:")" || fail "no Remixer field in Details"
remixed() { [ "$(stored Night.mp3 remixedBy)" = "Lio Marsh" ]; }
# type_at x y text: a click into the field, a moment for it to take the
# keyboard, the text typed over what it holds and Return.
type_at() {
  click "$1" "$2" 1
  settle
  press_key ctrl+a
  type_text "$3"
  press_key Return
}
for try in 1 2 3; do
  type_at "$x" "$y" "Lio Marsh"
  wait_until 15 remixed && break
done
remixed || fail "the collection holds the remixer \"$(stored Night.mp3 remixedBy)\" after typing \"Lio Marsh\" into Details"
wait_until 10 shows_field details remixedBy Lio_Marsh || fail "Details shows the remixer \"$(field_text details remixedBy)\""
read -r _ px py pw ph _ <<<"$(info_line infoPane)"
screenshot "$home/details.png" "$px" "$py" "$pw" "$ph" && keep_screenshot "$home/details.png" info_pane_details

# Both tracks: the summary counts what they do not share, and a year set
# in Details goes into both on "Apply Changes", nothing else changing.
read -r x y <<<"$(row_point "Gone_Soon")" || fail "no row \"Gone Soon\": $(probe_titles)"
xdotool keydown ctrl; click "$x" "$y" 1; xdotool keyup ctrl
wait_until 20 shows_field summary name 2_Titles || fail "with two tracks selected the Summary shows \"$(field_text summary name)\", \"2 Titles\" expected"
shows_field summary artist 2_Artists || fail "with two tracks selected the Summary shows the artist \"$(field_text summary artist)\""
read -r _ px py pw ph _ <<<"$(info_line infoPane)"
screenshot "$home/batch.png" "$px" "$py" "$pw" "$ph" && keep_screenshot "$home/batch.png" info_pane_batch
toggle_section summary 0 || fail "a click on the Summary title left it open"
read -r x y <<<"$(info_point "infoField:details:year:")" || fail "no Year field in the Details of two tracks"
type_at "$x" "$y" 2024
read -r x y <<<"$(info_point "infoCommand:details:Apply_Changes")" || fail "no \"Apply Changes\" in the Details of two tracks"
both_2024() { [ "$(collection_query "SELECT count(*) FROM Music WHERE year = 2024")" = 2 ]; }
for try in 1 2 3; do
  click "$x" "$y" 1
  wait_until 15 both_2024 && break
done
both_2024 || fail "after \"Apply Changes\" $(collection_query "SELECT count(*) FROM Music WHERE year = 2024") tracks hold the year 2024, 2 expected"
[ "$(collection_query "SELECT name FROM Music ORDER BY name" | paste -sd '|')" = "Gone Soon|Night Drive" ] \
  || fail "the titles became \"$(collection_query "SELECT name FROM Music ORDER BY name" | paste -sd '|')\" on applying a year"
toggle_section summary 1 || fail "a click on the Summary title left it closed"
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
# The settings file is written as the program ends.
[ "$(setting ActiveTool)" = Info ] || fail "\"ActiveTool\" is \"$(setting ActiveTool)\" after quitting with the pane open, \"Info\" expected"
# A text of several lines: the framework keeps it as the element's text.
info_sections() { sed -n '/<VALUE name="Info Sections"/,/<\/VALUE>/p' "$settings_file"; }
info_sections | grep -q 'OPEN id=\(&quot;\|"\)details' \
  || fail "the settings file holds \"$(info_sections | head -c 600)\" for \"Info Sections\" after quitting with Details open"

# The next start opens the pane by itself.
start_program
wait_for_layout || fail "the skin did not fill the window after the restart"
wait_until 30 pane_open || fail "after the restart the Info pane is closed: $(grep '^info' "$probe_file" | paste -sd '|')"
wait_until 30 shows_rows 2 || fail "after the restart the table shows \"$(probe_titles)\""

# A tag rewritten outside the program, then "Reload Tags" from the track menu:
# the new title comes in, the tempo and the album artist the collection had stay.
stop_program
sqlite3 "$collection_file" "UPDATE Music SET bpm = 124.5, albumArtist = 'Crew', counter = 2 WHERE fileName = 'Night.mp3'" \
  || fail "the collection could not be prepared"
lame --quiet --tt "Night Drive (Dawn)" --ta "Mira Vell" --tl "Coastline" "$work/tone.wav" "$crate/Night.mp3" \
  || fail "the MP3 could not be tagged again"
rm -f "$crate/Gone.mp3"
start_program
wait_for_layout || fail "the skin did not fill the window at the third start"
wait_until 30 shows_rows 2 || fail "at the third start the table shows \"$(probe_titles)\""
read -r x y <<<"$(row_point "Night_Drive")" || fail "no row \"Night Drive\": $(probe_titles)"
click "$x" "$y" 1
open_menu "$x" "$y" 3 || fail "the track's menu did not open"
click_menu_entry "Reload Tags"
retitled() { [ "$(stored Night.mp3 name)" = "Night Drive (Dawn)" ]; }
wait_until 30 retitled || fail "after \"Reload Tags\" the collection holds the title \"$(stored Night.mp3 name)\""
[ "$(stored Night.mp3 "round(bpm, 1)")" = 124.5 ] || fail "the reload changed the tempo to \"$(stored Night.mp3 bpm)\""
[ "$(stored Night.mp3 albumArtist)" = Crew ] || fail "the reload changed the album artist to \"$(stored Night.mp3 albumArtist)\""
wait_until 20 shows_field summary name "Night_Drive_(Dawn)" || fail "the Summary shows \"$(field_text summary name)\" after the reload"

# Statistics: "Reset Play Count" on the track played twice (Details closed
# first, so that the sections below it are in view).
toggle_section details 0 || fail "a click on the Details title left it open"
toggle_section stats 1 || fail "a click on the Statistics title left it closed"
wait_until 10 shows_field stats counter 2 || fail "Statistics shows the play count \"$(field_text stats counter)\", 2 expected"
read -r x y <<<"$(info_point "infoCommand:stats:Reset_Play_Count")" || fail "no \"Reset Play Count\" in Statistics"
click "$x" "$y" 1
counted_zero() { [ "$(stored Night.mp3 "ifnull(counter, 0)")" = 0 ]; }
wait_until 20 counted_zero || fail "after \"Reset Play Count\" the collection holds the play count \"$(stored Night.mp3 counter)\""
wait_until 10 shows_field stats counter 0 || fail "Statistics shows the play count \"$(field_text stats counter)\" after the reset"
toggle_section stats 0 || fail "a click on the Statistics title left it open"
toggle_section file 1 || fail "a click on the File title left it closed"

# The track whose file is gone: shown with its values, which stay.
read -r x y <<<"$(row_point "Gone_Soon")" || fail "no row \"Gone Soon\": $(probe_titles)"
click "$x" "$y" 1
wait_until 20 shows_field summary name Gone_Soon || fail "the Summary shows \"$(field_text summary name)\" for the track whose file is gone"
[ "$(stored Gone.mp3 artist)" = "Ada Kern" ] || fail "the missing track's artist is \"$(stored Gone.mp3 artist)\""
# Its File section offers "Relocate", not "Show in Explorer".
command_state() { info_line "infoCommand:file:$1" | awk '{ print $7 }'; }
relocate_offered() { [ "$(command_state Relocate)" = 1 ] && [ "$(command_state Show_in_Explorer)" = 0 ]; }
wait_until 10 relocate_offered \
  || fail "for the missing track File has Relocate $(command_state Relocate) and Show in Explorer $(command_state Show_in_Explorer), 1 and 0 expected"
read -r _ px py pw ph _ <<<"$(info_line infoPane)"
screenshot "$home/reloaded.png" "$px" "$py" "$pw" "$ph" && keep_screenshot "$home/reloaded.png" info_pane_reloaded
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
echo "the Info pane opened from the tool dock and again at the next start, showed the selected track's facts, took a remixer into the collection, and \"Reload Tags\" brought a new title in keeping the tempo and album artist"
