#!/usr/bin/env bash
# Analysis, sorting and what a restart keeps, in the running program: three
# kick patterns at 120, 126 and 98 BPM dropped on the track table are
# analysed from the track menu ("Analyze" > "Analyze All"); the collection
# file then holds each tempo within 0.05 BPM and the status "EX". The DJ
# hides two columns (so that "BPM" shows) and clicks the "BPM" and "Title"
# headers: the rows follow, ascending and descending (read from the
# program's test probe). Quit with SIGTERM (exit code 0) and started again,
# the program shows the same tracks, tempi, statuses, columns, sort and
# window size.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
[ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"

mkdir -p "$home/Music/kicks"
for bpm in 120 126 98; do write_kick_pattern "$home/Music/kicks/kicks$bpm.wav" "$bpm" 30; done

# First start: the collection is made; the tracks are dropped on the table.
set_window_geometry 0 0 1300 760
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 30 grep -q '^trackColumn:name ' "$probe_file" || fail "the probe shows no track table"
read -r tx ty tw th <<<"$(awk '$1 == "trackColumn:name" { print $2, $3, $4, $5; exit }' "$probe_file")"
# Tried again for two minutes: a window that has just shown may not answer
# its first drop.
drop_on_table() {
  xdotool mousemove $((tx + tw / 2)) $((ty + 80))
  settle
  "$TANDRO_XDND_DROP" --timeout 30 $((tx + tw / 2)) $((ty + 80)) "$home/Music/kicks/kicks120.wav" "$home/Music/kicks/kicks126.wav" \
    "$home/Music/kicks/kicks98.wav"
}
wait_until 120 drop_on_table || fail "the drop on the track table failed"
imported() { [ "$(collection_query "SELECT count(*) FROM Music")" = 3 ]; }
wait_until 60 imported || fail "the dropped files did not reach the collection"
# The rows show once the list is read again (the node chosen anew) when
# the table does not follow the import by itself.
if ! wait_until 10 shows_rows 3; then
  wait_until 10 grep -q '^collection ' "$probe_file"
  stop_program
  start_program
  wait_for_layout || fail "the skin did not fill the window"
fi
wait_until 60 shows_rows 3 || fail "the table shows $(probe_titles), not the three tracks"

analyse_all 3
check_tempi kicks120=120 kicks126=126 kicks98=98

# The DJ's columns: without the artwork and the genre, "BPM" shows.
hide_column Artwork artwork
hide_column Genre genre
header_cell bpm >/dev/null || fail "the BPM column does not show: $(probe_columns)"

# Sorting: each header click orders the rows (ascending first, then descending).
sort_by bpm forwards
wait_until 10 shows_titles "kicks98 kicks120 kicks126" || fail "sorted by BPM ascending: $(probe_titles)"
sort_by bpm backwards
wait_until 10 shows_titles "kicks126 kicks120 kicks98" || fail "sorted by BPM descending: $(probe_titles)"
sort_by name forwards
wait_until 10 shows_titles "kicks120 kicks126 kicks98" || fail "sorted by title ascending: $(probe_titles)"
sort_by name backwards
wait_until 10 shows_titles "kicks98 kicks126 kicks120" || fail "sorted by title descending: $(probe_titles)"
screenshot_window "$home/before.png"
columns_before=$(probe_columns)
geometry_before=$(geometry)

# Quit (SIGTERM, exit code 0) and start again.
stop_program
start_program
wait_for_layout || fail "the skin did not fill the window after the restart"
wait_until 60 shows_rows 3 || fail "after the restart the table shows $(probe_titles)"
wait_until 10 shows_sort name:backwards || fail "after the restart the sort is \"$(probe_sort)\", not by title descending"
shows_titles "kicks98 kicks126 kicks120" || fail "after the restart the rows are $(probe_titles)"
[ "$(probe_columns)" = "$columns_before" ] || fail "after the restart the columns are \"$(probe_columns)\", not \"$columns_before\""
[ "$(geometry)" = "$geometry_before" ] || fail "after the restart the window is $(geometry), not $geometry_before"
[ "$(collection_query "SELECT count(*) FROM Music WHERE analysisStatus = 'EX'")" = 3 ] \
  || fail "after the restart the statuses are $(collection_query "SELECT name, analysisStatus FROM Music" | paste -sd ' ')"
check_tempi kicks120=120 kicks126=126 kicks98=98
sort_by bpm forwards
wait_until 10 shows_titles "kicks98 kicks120 kicks126" || fail "after the restart, sorted by BPM ($(probe_sort)): $(probe_titles)"
screenshot_window "$home/after.png"
keep_screenshot "$home/after.png" restart_after
stop_program
echo "analysed, sorted and kept across a restart"
