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
start_dummy_jack
[ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"

# write_kick_pattern file bpm seconds: a 16-bit stereo 44.1 kHz WAV file with
# a kick on every beat, 60 Hz decaying over about 100 ms (the tempo
# analysis needs more than the 10 ms bursts of the sync check to find its
# onsets).
write_kick_pattern() {
  python3 - "$1" "$2" "$3" <<'PY'
import math, struct, sys, wave
path, bpm, seconds, rate = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), 44100
frames = bytearray()
beat = rate * 60.0 / bpm
for i in range(int(seconds * rate)):
    t = math.fmod(i, beat) / rate
    v = 0.8 * math.sin(2 * math.pi * 60 * t) * math.exp(-t * 30) if t < 0.15 else 0.0
    frames += struct.pack("<hh", int(v * 32000), int(v * 32000))
with wave.open(path, "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(frames))
PY
}

mkdir -p "$home/Music/kicks"
for bpm in 120 126 98; do write_kick_pattern "$home/Music/kicks/kicks$bpm.wav" "$bpm" 30; done

# The probe's lines of the track table (see quorvel_TestProbe.h).
probe_titles() { awk '$1 ~ /^trackRow:/ { split($1, f, ":"); print f[3] }' "$probe_file" 2>/dev/null | paste -sd ' '; }
probe_sort() { awk '$1 ~ /^trackSort:/ { print substr($1, 11) }' "$probe_file" 2>/dev/null; }
probe_columns() { awk '$1 ~ /^trackColumn:/ { print substr($1, 13) }' "$probe_file" 2>/dev/null | paste -sd ' '; }
shows_titles() { [ "$(probe_titles)" = "$1" ]; }
shows_sort() { [ "$(probe_sort)" = "$1" ]; }
shows_rows() { [ "$(probe_titles | wc -w)" = "$1" ]; }
lacks_column() { ! probe_columns | grep -qw "$1"; }

# header_cell property: "x y" of the middle of its header cell.
header_cell() { awk -v id="trackColumn:$1" '$1 == id && $4 > 0 { print $2 + int($4 / 2), $3 + int($5 / 2); found = 1; exit } END { exit !found }' "$probe_file"; }
# sort_by property direction: clicks the property's header cell until the
# header sorts by it that way ("forwards" or "backwards"). A click can reach
# the program before the header takes it, or be lost; each one that counts
# sets or reverses the sort, so the clicks go on (up to eight) until the
# wanted sort shows and stays.
sort_is_not() { [ "$(probe_sort)" != "$1" ]; }
sort_by() {
  local want="$1:$2" x y try before
  for try in 1 2 3 4 5 6 7 8; do
    if shows_sort "$want"; then
      sleep 1
      shows_sort "$want" && return 0
    fi
    # A menu still open would take the click for itself.
    wait_until 10 has_no_menu || { press_key Escape; sleep 0.5; }
    read -r x y <<<"$(header_cell "$1")" || fail "no header cell \"$1\" on the screen: $(probe_columns)"
    before=$(probe_sort)
    xdotool mousemove $((x - 5)) "$y"; sleep 0.3
    click "$x" "$y" 1
    wait_until 5 sort_is_not "$before"
  done
  fail "clicks on the \"$1\" header leave the sort at \"$(probe_sort)\", not \"$want\""
}
# menu_entry text: "x y" of the middle of the open menu's entry.
menu_entry() { awk -v id="menu:$1" '$1 == id && $6 == 1 { print $2 + int($4 / 2), $3 + int($5 / 2); found = 1; exit } END { exit !found }' "$probe_file"; }
choose_entry() {   # text (spaces as "_") [hover: open its submenu only]
  local x y
  wait_until 10 menu_entry "$1" >/dev/null || fail "no menu entry \"$1\": $(menu_entries | paste -sd '|')"
  read -r x y <<<"$(menu_entry "$1")"
  # A menu takes a click once the pointer has rested on the entry.
  xdotool mousemove $((x - 5)) "$y"; sleep 0.3; xdotool mousemove "$x" "$y"; sleep 0.5
  [ "${2:-}" = hover ] || xdotool click 1
}
# hide_column label property: the header's menu, "Visible Properties", that
# column, until the table no longer shows it (three tries: a click can be
# lost on a loaded machine).
hide_column() {
  local x y try
  for try in 1 2 3; do
    lacks_column "$2" && return 0
    wait_until 10 has_no_menu || { press_key Escape; wait_until 10 has_no_menu; }
    read -r x y <<<"$(header_cell name)" || fail "no title header"
    open_menu "$x" "$y" 3 || fail "the header's menu did not open"
    choose_entry "$1"
    wait_until 10 has_no_menu || { press_key Escape; wait_until 10 has_no_menu; }
    wait_until 5 lacks_column "$2" && return 0
  done
  fail "the $2 column is still shown: $(probe_columns)"
}
has_no_menu() { ! has_window_named menu; }

# First start: the collection is made; the tracks are dropped on the table.
set_window_geometry 0 0 1300 760
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 30 grep -q '^trackColumn:name ' "$probe_file" || fail "the probe shows no track table"
read -r tx ty tw th <<<"$(awk '$1 == "trackColumn:name" { print $2, $3, $4, $5; exit }' "$probe_file")"
# Six tries: a window that has just shown may not answer its first drop.
dropped=0
for try in 1 2 3 4 5 6; do
  xdotool mousemove $((tx + tw / 2)) $((ty + 80))
  sleep 1
  "$TANDRO_XDND_DROP" --timeout 30 $((tx + tw / 2)) $((ty + 80)) "$home/Music/kicks/kicks120.wav" "$home/Music/kicks/kicks126.wav" \
    "$home/Music/kicks/kicks98.wav" && { dropped=1; break; }
  sleep "$try"
done
[ "$dropped" = 1 ] || fail "the drop on the track table failed"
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

# Analyse all three from the track menu; once the command is taken the
# statuses leave "MI" (three tries: a click can be lost on a loaded machine).
analysed() { [ "$(collection_query "SELECT count(*) FROM Music WHERE analysisStatus = 'EX'")" = 3 ]; }
analysis_taken() { [ "$(collection_query "SELECT count(*) FROM Music WHERE analysisStatus <> 'MI'")" != 0 ]; }
for try in 1 2 3; do
  wait_until 10 has_no_menu || { press_key Escape; wait_until 10 has_no_menu; }
  read -r rx ry _ <<<"$(awk '$1 ~ /^trackRow:0:/ { print $2 + 150, $3 + int($5 / 2); exit }' "$probe_file")"
  click "$rx" "$ry" 1
  press_key ctrl+a
  sleep 0.5
  open_menu "$rx" "$ry" 3 || fail "the track menu did not open"
  choose_entry Analyze hover
  choose_entry Analyze_All
  wait_until 20 analysis_taken && break
done
wait_until 120 analysed || fail "not every track was analysed: $(collection_query "SELECT name, analysisStatus FROM Music" | paste -sd ' ')"
check_tempi() {
  local name bpm expected
  while IFS='|' read -r name bpm; do
    expected=${name#kicks}
    awk -v b="$bpm" -v e="$expected" 'BEGIN { exit !(b - e < 0.05 && e - b < 0.05) }' \
      || fail "$name: tempo $bpm in the collection, $expected expected"
  done < <(collection_query "SELECT name, bpm FROM Music WHERE analysisStatus = 'EX'")
}
check_tempi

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
check_tempi
sort_by bpm forwards
wait_until 10 shows_titles "kicks98 kicks120 kicks126" || fail "after the restart, sorted by BPM ($(probe_sort)): $(probe_titles)"
screenshot_window "$home/after.png"
keep_screenshot "$home/after.png" restart_after
stop_program
echo "analysed, sorted and kept across a restart"
