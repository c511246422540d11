#!/usr/bin/env bash
# A DJ edits a track's values in place in the track table: a slow second
# click on a cell opens the editor of the cell's type. Three generated
# tracks dropped on "Music", the "Released", "Sample", "Comments", "BPM" and
# "Rating" columns shown from the header's menu ("Artwork", "Genre" and
# "Duration" hidden to make room). On the first row: the
# release date's editor opens a calendar (kept as a screenshot of the open
# popup over the table) and the 15th of the shown month is picked: the
# collection's dateReleased holds that day at 12:00 local time in ms; the
# fourth star of the rating editor gives rating 204; a typed comment and
# Return is stored; "abc" typed under "BPM" and Return leaves bpm as it
# was; Escape during a comment edit stores nothing; "Yes" chosen in the
# Yes/No box of "Sample" gives isSample 1; the row's cells then show the
# comment, "Yes" and the picked day. Then, with "Genre" and "Key"
# shown, "Deep House" typed into the genre's box and Return, and "Am" picked
# from the key's list (kept as a screenshot of the open list), are stored; an empty "Video Resolution" opened and Escaped
# stays empty.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/collection_checks.sh"
[ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"
for tool in sox sqlite3 import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

crate="$home/Crate"
mkdir -p "$crate"
for name in Alpha Bravo Charlie; do
  sox -q -n -r 44100 -c 2 -b 16 "$crate/$name.flac" synth 2 sine 440 || fail "the track $name could not be written"
done

stored() { collection_query "SELECT ifnull($2, 'NULL') FROM Music WHERE fileName = '$1'"; }

set_window_geometry 0 0 1920 1000
start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_music "$crate" 3
# Room in the table for the edited columns.
hide_column Artwork artwork
hide_column Genre genre
hide_column Duration duration
show_column Released dateReleased
show_column Sample isSample
show_column Comments comments
show_column BPM bpm
show_column Rating rating

row1=$(probe_titles | awk '{ print $1 }')
[ -n "$row1" ] || fail "the table shows no rows"
file1="$row1.flac"
[ "$(stored "$file1" isSample)" = 0 ] || fail "$file1 is stored as a sample before the edit: \"$(stored "$file1" isSample)\""
bpm_before=$(stored "$file1" bpm)
others_state() { collection_query "SELECT fileName, ifnull(dateReleased, 'NULL'), isSample, ifnull(comments, 'NULL'), ifnull(rating, 'NULL') FROM Music WHERE fileName <> '$file1' ORDER BY fileName"; }
others_before=$(others_state)

# The release date: the calendar opens on the month of today (no date is
# stored yet); the 15th of it is picked.
fifteenth=$(date +%Y-%m-15)
want_ms=$(($(date -d "$fifteenth 12:00" +%s) * 1000))
day_point() { awk -v id="calendarDay:$1" '$1 == id && $6 == 1 { print $2 + int($4 / 2), $3 + int($5 / 2); found = 1; exit } END { exit !found }' "$probe_file"; }
shows_day() { day_point "$1" >/dev/null; }
released_set() { [ "$(stored "$file1" dateReleased)" = "$want_ms" ]; }
picked=0
for try in 1 2 3; do
  wait_until 10 has_no_menu || { press_key Escape; wait_until 10 has_no_menu; }
  open_cell_editor "$row1" dateReleased
  read -r cx cy <<<"$(cell_point "$row1" dateReleased)"
  # A click on the date editor opens its calendar.
  click "$cx" "$cy" 1
  if wait_until 10 shows_day "$fifteenth"; then
    read -r mx my <<<"$(window_origin menu)"
    read -r mw mh <<<"$(window_size menu)"
    left=$((cx - 80 < mx ? cx - 80 : mx)) top=$((cy - 20 < my ? cy - 20 : my))
    right=$((mx + mw > cx + 80 ? mx + mw : cx + 80)) bottom=$((my + mh > cy + 20 ? my + mh : cy + 20))
    screenshot "$home/calendar.png" "$left" "$top" $((right - left)) $((bottom - top))
    read -r dx dy <<<"$(day_point "$fifteenth")"
    click "$dx" "$dy" 1
    if wait_until 10 released_set; then picked=1; break; fi
  fi
  press_key Escape
done
[ "$picked" = 1 ] || fail "dateReleased of $file1 is \"$(stored "$file1" dateReleased)\" after the 15th was picked, $want_ms expected"
keep_screenshot "$home/calendar.png" track_cell_editing_calendar
assert_drawn "$home/calendar.png" "the calendar popup" 8 0.05

rated_204() { [ "$(stored "$file1" rating)" = 204 ]; }
rate_cell "$row1" 4 rated_204 || fail "the rating of $file1 is \"$(stored "$file1" rating)\" after the fourth star was clicked, 204 expected"

commented() { [ "$(stored "$file1" comments)" = "Warm up" ]; }
type_until "$row1" comments "Warm up" commented || fail "the comment of $file1 is \"$(stored "$file1" comments)\" after \"Warm up\" and Return"
type_into_cell "$row1" comments "Thrown away" Escape
type_into_cell "$row1" bpm abc Return

# Yes under "Sample": the box's list opened with a click and "Yes" chosen.
# Written after the two edits above, so that once it shows they would have too.
sampled() { [ "$(stored "$file1" isSample)" = 1 ]; }
for try in 1 2 3; do
  wait_until 10 has_no_menu || { press_key Escape; wait_until 10 has_no_menu; }
  open_cell_editor "$row1" isSample
  read -r sx sy <<<"$(cell_point "$row1" isSample)" || break
  if open_menu "$sx" "$sy"; then
    screenshot "$home/sample.png" $((sx - 80)) $((sy - 20)) 200 80
    click_menu_entry Yes
    wait_until 10 sampled && break
  fi
  press_key Escape
done
sampled || fail "isSample of $file1 is \"$(stored "$file1" isSample)\" after \"Yes\" was chosen, 1 expected"
[ -f "$home/sample.png" ] && keep_screenshot "$home/sample.png" track_cell_editing_sample

[ "$(stored "$file1" comments)" = "Warm up" ] || fail "Escape during a comment edit stored \"$(stored "$file1" comments)\""
[ "$(stored "$file1" bpm)" = "$bpm_before" ] || fail "\"abc\" typed under BPM changed bpm from \"$bpm_before\" to \"$(stored "$file1" bpm)\""
[ "$(others_state)" = "$others_before" ] || fail "the other rows changed: \"$(others_state)\", \"$others_before\" before"
# The row shows what was stored: the comment, Yes, and the day picked in the
# locale's short form (its day of the month among the digits).
wait_until 10 shows_cell "$row1" comments Warm_up || fail "the comment cell of $row1 shows \"$(cell_text "$row1" comments)\""
wait_until 10 shows_cell "$row1" isSample Yes || fail "the Sample cell of $row1 shows \"$(cell_text "$row1" isSample)\""
cell_text "$row1" dateReleased | grep -q '15' || fail "the Released cell of $row1 shows \"$(cell_text "$row1" dateReleased)\" after the 15th was picked"
screenshot_window "$home/edited.png" && keep_screenshot "$home/edited.png" track_cell_editing

# Genre and key: their editors are boxes whose text is typed, with the usual
# genres and keys in their lists. "Deep House" typed and Return is stored;
# "Am" picked from the list under "Key" is stored.
hide_column Released dateReleased
hide_column Sample isSample
show_column Genre genre
show_column Key key
show_column Video_Resolution videoResolution
# An empty resolution opens its list showing none, and Escape writes nothing
# (the genre and key edits below come after it, so once they are stored a
# resolution written on opening would be too).
resolution_before=$(stored "$file1" videoResolution)
escape_cell "$row1" videoResolution
deep_house() { [ "$(stored "$file1" genre)" = "Deep House" ]; }
type_until "$row1" genre "Deep House" deep_house || fail "the genre of $file1 is \"$(stored "$file1" genre)\" after \"Deep House\" and Return"
a_minor() { [ "$(stored "$file1" key)" = Am ]; }
pick_key "$row1" Am a_minor
a_minor || fail "the key of $file1 is \"$(stored "$file1" key)\" after \"Am\" was picked from its list"
[ -f "$home/key.png" ] && keep_screenshot "$home/key.png" track_cell_editing_key
[ "$(others_state)" = "$others_before" ] || fail "the genre and key edits changed other rows: \"$(others_state)\""
[ "$(stored "$file1" videoResolution)" = "$resolution_before" ] \
  || fail "opening the empty resolution and Escape stored \"$(stored "$file1" videoResolution)\""
keep_screenshot "$home/videoResolution.png" track_cell_editing_resolution
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
echo "a release date picked in the calendar, a rating, a comment, Yes under \"Sample\", a typed genre and a key picked from its list went into the collection; a BPM that is no number and an Escaped comment did not"
