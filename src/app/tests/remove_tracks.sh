#!/usr/bin/env bash
# Removing tracks from the collection in the running program, as a DJ does:
# 3000 tracks put into the collection between two starts; in the track table
# the first three rows are chosen (a click, then a click with Shift) and
# Ctrl+Delete removes them without a question; then Ctrl+A chooses every row
# and Ctrl+Delete removes the rest. The rows go a slice at a time in the
# remover's window ("Removing Tracks - Music (N)") while the table keeps
# painting; seen from outside: the collection file holds exactly the tracks
# left, the table shows no rows in the end, the program answers and quits
# cleanly.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

total=3000
start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
# The files need not be there: a missing file's row can be removed all the same.
sqlite3 "$collection_file" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $total)
                            INSERT INTO Music (name, artist, fullpath, fileName)
                            SELECT printf('Track %04d', i), 'Tester', '$home/Music/t' || i || '.wav', 't' || i || '.wav' FROM n;" \
  || fail "the tracks could not be put into the collection"
count() { collection_query "SELECT count(*) FROM Music"; }
count_is() { [ "$(count)" = "$1" ]; }
count_is "$total" || fail "the collection does not hold the $total tracks"

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
read -r row_x row_y <<<"$(first_row_point)"
# row_shown n: the title cell of table row n (from 0) holds letters.
row_shown() {
  screenshot "$home/row.png" $((row_x - 20)) $((row_y + $1 * 19 - 8)) 60 16 \
    && [ "$(convert "$home/row.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
wait_until 60 row_shown 0 || fail "the tracks' rows did not show"

# 1. The first three rows.
click "$row_x" "$row_y" 1
xdotool keydown shift
click "$row_x" $((row_y + 2 * 19)) 1
xdotool keyup shift
press_key ctrl+Delete
wait_until 60 count_is $((total - 3)) || fail "Ctrl+Delete of three rows left $(count) of $total tracks"
has_window_named "Remove" && fail "Ctrl+Delete asked a question"

# 2. Every row that is left.
click "$row_x" "$row_y" 1
press_key ctrl+a
press_key ctrl+Delete
wait_until 120 count_is 0 || fail "Ctrl+A, Ctrl+Delete left $(count) tracks"
window_closed() { ! has_window_named "Removing Tracks - Music ($((total - 3)))"; }
wait_until 30 window_closed || fail "the removal's window stayed open"
table_empty() { ! row_shown 0; }
wait_until 30 table_empty || fail "the table still shows rows after the removal"
screenshot_window "$home/after_removal.png" && keep_screenshot "$home/after_removal.png" remove_tracks_after
assert_log_lacks "JUCE Assertion" "ThreadSanitizer" "runtime error"
stop_program
echo "removed 3, then the $((total - 3)) left"
