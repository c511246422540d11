#!/usr/bin/env bash
# The Info pane's sections, as a DJ uses them on one track and on several.
# One track: a remixer typed into Details with Return goes into the
# collection and the table's Remixer cell, and a new title there shows in
# the track table; "Reset Play Count" in Statistics sets a play count of 2
# back to 0. Five tracks: a
# genre and a year set in the Details of all five go in on "Apply Changes",
# and no other column of those rows (nor any other row) changes. Three
# tracks titled "Aria", "Aria" and "Bolt": the Summary counts "2 Titles" and
# lists each rating with how many tracks hold it; the higher one picked there
# and applied goes into all three and no other. A track whose file was
# deleted: its File section offers "Relocate" and not "Show in Explorer".
# A cover dropped on one track's Summary is stored; a picture file that
# does not decode is refused with "Format not supported", the cover kept.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/collection_checks.sh"
[ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"
for tool in sox lame sqlite3 convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

crate="$home/Crate" work="$home/work"
mkdir -p "$crate" "$work"
sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 2 sine 440 || fail "the tone could not be written"
# file:title, the first two with one title.
for entry in a1:Aria a2:Aria b:Bolt c:Cove d:Dune; do
  lame --quiet --tt "${entry#*:}" --ta "Mira Vell" --tl "Coastline" "$work/tone.wav" "$crate/${entry%%:*}.mp3" \
    || fail "the MP3 ${entry%%:*} could not be encoded"
done

on_failure() {
  grep -a "Assertion\|runtime error" "$app_log" | tail -n 20
  screenshot_window "$home/failed.png" && keep_screenshot "$home/failed.png" info_sections_failed
}
pane_shot() {   # name: the pane as it shows now, kept
  local px py pw ph
  read -r _ px py pw ph _ <<<"$(info_line infoPane)"
  screenshot "$home/$1.png" "$px" "$py" "$pw" "$ph" && keep_screenshot "$home/$1.png" "info_sections_$1"
}
# nth_row_point title n: "x y" in the title cell of the n-th row with that title.
nth_row_point() {
  local x y
  y=$(awk -v t="$1" -v n="$2" '$1 ~ /^trackRow:/ { split($1, f, ":"); if (f[3] == t && ++seen == n) { print $3 + int($5 / 2); exit } }' "$probe_file" 2>/dev/null)
  [ -n "$y" ] || return 1
  read -r x _ <<<"$(awk '$1 == "trackColumn:name" { print $2 + 40; exit }' "$probe_file")"
  [ -n "$x" ] || return 1
  echo "$x $y"
}
# select_rows title...: a click on the first, ctrl-clicks on the others (a
# title named twice: its second row the second time).
select_rows() {
  local x y first=1 t n
  local -A seen=()
  for t in "$@"; do
    n=$(( ${seen[$t]:-0} + 1 )); seen[$t]=$n
    read -r x y <<<"$(nth_row_point "$t" "$n")" || fail "no row \"$t\" ($n): $(probe_titles)"
    if [ $first = 1 ]; then
      click "$x" "$y" 1
      first=0
    else
      xdotool keydown ctrl; click "$x" "$y" 1; xdotool keyup ctrl
    fi
  done
}
# The columns of the rows, but for the ones named (a "|"-joined list).
columns_but() {
  local list
  list=$(collection_query "SELECT group_concat(name, ', ') FROM pragma_table_info('Music') WHERE name NOT IN ($1)")
  collection_query "SELECT $list FROM Music ORDER BY fileName" | md5sum
}

set_window_geometry 0 0 1920 1000
start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_music "$crate" 5
# Two plays of "Dune" and two ratings, set while the program is away.
stop_program
sqlite3 "$collection_file" "UPDATE Music SET counter = 2 WHERE fileName = 'd.mp3';
  UPDATE Music SET rating = 3 WHERE fileName IN ('a1.mp3', 'b.mp3'); UPDATE Music SET rating = 5 WHERE fileName = 'a2.mp3'" \
  || fail "the collection could not be prepared"
start_program
wait_for_layout || fail "the skin did not fill the window after the restart"
wait_until 30 shows_rows 5 || fail "after the restart the table shows \"$(probe_titles)\""
# The remixer's column, where the table shows what Details takes (room
# made for it beside the open pane).
hide_column Artwork artwork
hide_column Genre genre
hide_column Duration duration
show_column Remixer remixedBy

wait_until 30 info_shown "infoButton:" || fail "no Info button in the tool dock: $(grep '^info' "$probe_file" | paste -sd '|')"
if ! pane_open; then
  read -r x y <<<"$(info_point "infoButton:")"
  click "$x" "$y" 1
fi
wait_until 20 pane_open || fail "a click on Info left the pane closed: $(grep '^info' "$probe_file" | paste -sd '|')"

# One track: a remixer and a new title typed into Details.
select_rows Dune
wait_until 20 shows_field summary name Dune || fail "the Summary shows \"$(field_text summary name)\" for \"Dune\""
toggle_section summary 0 || fail "a click on the Summary title left it open"
toggle_section details 1 || fail "a click on the Details title left it closed"
remixed() { [ "$(stored d.mp3 remixedBy)" = "Lio Marsh" ]; }
for try in 1 2 3; do
  type_in_field details remixedBy "Lio Marsh" && wait_until 15 remixed && break
done
remixed || fail "the collection holds the remixer \"$(stored d.mp3 remixedBy)\" after typing \"Lio Marsh\" into Details"
wait_until 15 shows_cell Dune remixedBy Lio_Marsh \
  || fail "the table's Remixer cell of \"Dune\" shows \"$(cell_text Dune remixedBy)\" after typing \"Lio Marsh\" into Details"
screenshot_window "$home/remixer_cell.png" && keep_screenshot "$home/remixer_cell.png" info_sections_remixer_cell
retitled() { [ "$(stored d.mp3 name)" = "Dune Rise" ] && row_point Dune_Rise >/dev/null; }
for try in 1 2 3; do
  type_in_field details name "Dune Rise" && wait_until 15 retitled && break
done
retitled || fail "after typing \"Dune Rise\" into Details the collection holds \"$(stored d.mp3 name)\" and the table \"$(probe_titles)\""
wait_until 10 shows_field details remixedBy Lio_Marsh || fail "Details shows the remixer \"$(field_text details remixedBy)\""
pane_shot details

# "Reset Play Count" on the track played twice.
toggle_section details 0 || fail "a click on the Details title left it open"
toggle_section stats 1 || fail "a click on the Statistics title left it closed"
wait_until 10 shows_field stats counter 2 || fail "Statistics shows the play count \"$(field_text stats counter)\", 2 expected"
counted_zero() { [ "$(stored d.mp3 "ifnull(counter, 0)")" = 0 ]; }
for try in 1 2 3; do
  read -r x y <<<"$(info_point "infoCommand:stats:Reset_Play_Count")" || fail "no \"Reset Play Count\" in Statistics"
  click "$x" "$y" 1
  wait_until 15 counted_zero && break
done
counted_zero || fail "after \"Reset Play Count\" the collection holds the play count \"$(stored d.mp3 counter)\""
wait_until 10 shows_field stats counter 0 || fail "Statistics shows the play count \"$(field_text stats counter)\" after the reset"
toggle_section stats 0 || fail "a click on the Statistics title left it open"

# A cover dropped on the Summary's artwork goes into the collection; a
# picture file that does not decode is refused ("Format not supported") and
# the cover stays (checked once the later rating edit is stored: the
# collection's writes go in the order they were made).
convert -size 40x40 xc:red "$work/cover.png" || fail "the cover could not be written"
printf 'no picture, only a name like one' > "$work/broken.png"
toggle_section summary 1 || fail "a click on the Summary title left it closed"
wait_until 10 info_shown "infoField:summary:artwork:" || fail "the Summary of one track shows no artwork"
covered() { [ "$(stored d.mp3 "length(artwork)")" != NULL ]; }
for try in 1 2 3; do
  read -r x y <<<"$(info_point "infoField:summary:artwork:")"
  drop_files "$x" "$y" "$work/cover.png"
  wait_until 20 covered && break
done
covered || fail "a cover dropped on the Summary's artwork was not stored"
cover_before=$(stored d.mp3 "hex(artwork)" | md5sum)
read -r x y <<<"$(info_point "infoField:summary:artwork:")"
drop_files "$x" "$y" "$work/broken.png"
wait_until 20 has_window_named "Format not supported" || fail "a picture file that does not decode, dropped on the artwork, brought no \"Format not supported\""
read -r ax ay <<<"$(window_origin "Format not supported")"
read -r aw ah <<<"$(window_size "Format not supported")"
screenshot "$home/broken_cover.png" "$ax" "$ay" "$aw" "$ah" && keep_screenshot "$home/broken_cover.png" info_sections_broken_cover
answer_until_gone "Format not supported" Return
pane_shot cover_kept
toggle_section summary 0 || fail "a click on the Summary title left it open"

# Three tracks, two of one title: "2 Titles", and each rating with its count.
select_rows Aria Aria Bolt
toggle_section summary 1 || fail "a click on the Summary title left it closed"
wait_until 20 shows_field summary name 2_Titles \
  || fail "with \"Aria\" twice and \"Bolt\" selected the Summary shows \"$(field_text summary name)\", \"2 Titles\" expected"
shows_field summary artist Mira_Vell || fail "the three tracks' Summary shows the artist \"$(field_text summary artist)\""
rated() { field_text summary rating | grep -q '(2).*(1)'; }
wait_until 10 rated || fail "the three tracks' ratings show as \"$(field_text summary rating)\", two of one and one of another expected"
pane_shot batch_summary
# The higher rating picked in the list (its second row) and applied: all three hold it.
same_rating() {
  [ "$(collection_query "SELECT count(*) FROM Music WHERE fileName IN ('a1.mp3', 'a2.mp3', 'b.mp3')
    AND rating = (SELECT rating FROM Music WHERE fileName = 'a2.mp3')")" = 3 ]
}
for try in 1 2 3; do
  read -r _ x y _ _ _ <<<"$(info_line "infoField:summary:rating:")" || fail "no rating list in the Summary of three tracks"
  click $((x + 40)) $((y + 18 + 9)) 1
  wait_until 10 info_shown "infoCommand:summary:Apply_Changes" || fail "no \"Apply Changes\" in the Summary of three tracks"
  read -r x y <<<"$(info_point "infoCommand:summary:Apply_Changes")"
  click "$x" "$y" 1
  wait_until 15 same_rating && break
done
same_rating || fail "after picking the higher rating and \"Apply Changes\" the ratings are $(collection_query "SELECT rating FROM Music ORDER BY fileName" | paste -sd ' ')"
[ "$(stored d.mp3 rating)" != "$(stored a2.mp3 rating)" ] || fail "the rating applied to three tracks went into a fourth"
[ "$(stored d.mp3 "hex(artwork)" | md5sum)" = "$cover_before" ] || fail "the refused picture file changed the stored cover"

# Five tracks: a genre and a year set in Details and applied; nothing else changes.
select_rows Aria Aria Bolt Cove Dune_Rise
wait_until 20 shows_field summary name 4_Titles || fail "with five tracks selected the Summary shows \"$(field_text summary name)\""
toggle_section summary 0 || fail "a click on the Summary title left it open"
toggle_section details 1 || fail "a click on the Details title left it closed"
untouched="'genre', 'year'"
before=$(columns_but "$untouched")
year_shows() { shows_field details year 2025; }
for try in 1 2 3; do
  type_in_field details year 2025 && wait_until 10 year_shows && break
done
year_shows || fail "the Year of five tracks shows \"$(field_text details year)\" after typing 2025"
genre_shows() { shows_field details genre Dub; }
for try in 1 2 3; do
  type_in_field details genre Dub && wait_until 10 genre_shows && break
done
genre_shows || fail "the Genre of five tracks shows \"$(field_text details genre)\" after typing Dub"
[ "$(collection_query "SELECT count(*) FROM Music WHERE year = 2025 OR genre = 'Dub'")" = 0 ] \
  || fail "the genre or year went into the collection before \"Apply Changes\""
pane_shot batch_details
applied() { [ "$(collection_query "SELECT count(*) FROM Music WHERE year = 2025 AND genre = 'Dub'")" = 5 ]; }
for try in 1 2 3; do
  read -r x y <<<"$(info_point "infoCommand:details:Apply_Changes")" || fail "no \"Apply Changes\" in the Details of five tracks"
  click "$x" "$y" 1
  wait_until 15 applied && break
done
applied || fail "after \"Apply Changes\" $(collection_query "SELECT count(*) FROM Music WHERE year = 2025 AND genre = 'Dub'") tracks hold Dub and 2025, 5 expected"
[ "$(columns_but "$untouched")" = "$before" ] \
  || fail "\"Apply Changes\" changed more than the genre and the year: $(collection_query "SELECT * FROM Music ORDER BY fileName" | head -c 1500)"
toggle_section details 0 || fail "a click on the Details title left it open"
toggle_section album 1 || fail "a click on the Album title left it closed"
wait_until 10 info_shown "infoField:album:album:" || fail "the Album section of five tracks shows no album title"
pane_shot batch_album
toggle_section album 0 || fail "a click on the Album title left it open"

# The track whose file was deleted: "Relocate", not "Show in Explorer".
rm -f "$crate/c.mp3"
select_rows Cove
wait_until 20 info_shown "infoSection:file:" || fail "no File section for the track whose file is gone: $(grep '^infoSection' "$probe_file" | paste -sd '|')"
toggle_section file 1 || fail "a click on the File title left it closed"
wait_until 20 shows_field file fileName c.mp3 || fail "File shows the file name \"$(field_text file fileName)\" for the track whose file is gone"
command_state() { info_line "infoCommand:file:$1" | awk '{ print $7 }'; }
relocate_offered() { [ "$(command_state Relocate)" = 1 ] && [ "$(command_state Show_in_Explorer)" = 0 ]; }
wait_until 10 relocate_offered \
  || fail "for the missing track File has Relocate $(command_state Relocate) and Show in Explorer $(command_state Show_in_Explorer), 1 and 0 expected"
pane_shot missing_file
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
echo "one track took a remixer and a title from Details and a play count reset; five took a genre and a year on \"Apply Changes\" and nothing else; three counted \"2 Titles\" and their ratings; a deleted file offered \"Relocate\""
