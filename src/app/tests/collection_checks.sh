# Collection helpers of the app checks that import, analyse and sort tracks
# in the browser (import.sh, restart.sh, first_mix.sh), sourced after
# app_test_lib.sh:
#
#   probe_titles, probe_sort, probe_columns, shows_titles, shows_sort,
#   shows_rows, row_point title, cell_point title property
#                                the track table as the test probe tells it
#   open_cell_editor title property, rate_cell title stars predicate,
#   edit_cell title property text predicate
#                                a cell's editor opened by a slow second
#                                click; a star of the rating editor clicked;
#                                a text typed into a cell
#   header_cell, sort_by, hide_column, show_column, choose_entry, menu_entry
#                                its header and menus, clicked
#   analyse_all count, choose_analyze_all condition, check_tempi title=bpm...
#                                "Analyze All" of every row, the tempi found
#   check_tags lines, check_length file seconds
#                                the tags and lengths the collection holds
#   drop_and_start_again folder count rows
#                                started, the folder dropped, quit, started again
#   drop_on_music folder count   the folder dropped on "Music", until the
#                                collection and the table hold that many tracks
#   import_directory path, progress_window, close_not_added name
#                                File > Import Directory; its progress
#                                window; the "Files Not Added" warning
#                                looked at and closed
#   import_file path [look]      File > "Import Third Party Database...",
#                                the path typed into its chooser
#   open_resolver count picture, resolver_row n, relocate_first_row folder,
#   resolver_box_open, resolver_box_says text ...
#                                the "Missing Tracks Resolver" window and its boxes
#   write_rekordbox_tracks file count entries
#                                a rekordbox XML of the TRACK lines, no playlist
#   add_silent_tracks prefix n   n silent tracks "Tone 1" .. in the closed collection
#   drag_to x y from_x from_y, hover x y
#                                a drag with the button held; holding still
#   tree_node_point name [last]  "x y" of the named node in the browser's
#                                tree (the last of that name when asked)
#   open_autoplay_list, set_fade_time seconds, autoplay_button_enabled name
#                                the node dock's Autoplay list with its bar,
#                                the fade slider dragged from 7 s
#   info_line, info_point, info_shown, pane_open, field_text id property,
#   shows_field id property text, section_open id, toggle_section id 0|1,
#   field_has_focus id property, type_in_field id property text, stored file column
#                                the Info pane as the test probe tells it; a
#                                section opened or closed by its title; a
#                                text typed into a field once it holds the
#                                keyboard; a Music column of the file

# The probe's lines of the browser's tree, "treeNode:<name>" for each node
# in view; the point is on the name.
tree_nodes() { awk '$1 ~ /^treeNode:/ { print substr($1, 10) }' "$probe_file" | paste -sd ' '; }
tree_node_point() {
  awk -v id="treeNode:${1// /_}" -v last="${2:-}" '$1 == id { p = ($2 + 30) " " ($3 + int($5 / 2)); found = 1; if (last == "") exit }
                                                  END { if (found) print p; exit !found }' "$probe_file"
}

# The probe's lines of the track table (see quorvel_TestProbe.h).
probe_titles() { awk '$1 ~ /^trackRow:/ { split($1, f, ":"); print f[3] }' "$probe_file" 2>/dev/null | paste -sd ' '; }
probe_sort() { awk '$1 ~ /^trackSort:/ { print substr($1, 11) }' "$probe_file" 2>/dev/null; }
probe_columns() { awk '$1 ~ /^trackColumn:/ { print substr($1, 13) }' "$probe_file" 2>/dev/null | paste -sd ' '; }
shows_titles() { [ "$(probe_titles)" = "$1" ]; }
shows_sort() { [ "$(probe_sort)" = "$1" ]; }
shows_rows() { [ "$(probe_titles | wc -w)" = "$1" ]; }
shows_rows_at_least() { [ "$(probe_titles | wc -w)" -ge "$1" ]; }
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
      settle
      shows_sort "$want" && return 0
    fi
    # A menu still open would take the click for itself.
    wait_until 10 has_no_menu || { press_key Escape; settle; }
    read -r x y <<<"$(header_cell "$1")" || fail "no header cell \"$1\" on the screen: $(probe_columns)"
    before=$(probe_sort)
    xdotool mousemove $((x - 5)) "$y"; settle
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
  xdotool mousemove $((x - 5)) "$y"; rest_pointer; xdotool mousemove "$x" "$y"; rest_pointer 0.5
  [ "${2:-}" = hover ] || xdotool click 1
}
# hide_column label property: the header's menu, "Visible Properties", that
# column, until the table no longer shows it (three tries: a click can be
# lost on a loaded machine).
hide_column() { toggle_column_until "$1" "$2" lacks_column "is still shown"; }
# show_column label property: the same menu and entry, until the table shows it.
shows_column() { probe_columns | grep -qw "$1"; }
show_column() { toggle_column_until "$1" "$2" shows_column "is not shown"; }
toggle_column_until() {   # label property predicate failure-text
  local x y try
  for try in 1 2 3; do
    "$3" "$2" && return 0
    wait_until 10 has_no_menu || { press_key Escape; wait_until 10 has_no_menu; }
    read -r x y <<<"$(header_cell name)" || fail "no title header"
    open_menu "$x" "$y" 3 || fail "the header's menu did not open"
    choose_entry "$1"
    wait_until 10 has_no_menu || { press_key Escape; wait_until 10 has_no_menu; }
    wait_until 5 "$3" "$2" && return 0
  done
  fail "the $2 column $4: $(probe_columns)"
}
has_no_menu() { ! has_window_named menu; }

# cell_point title property: "x y" of the middle of that cell of the row
# with that title (spaces as "_"), when both are in view.
cell_point() {
  awk -v t="$1" -v column="trackColumn:$2" '
    $1 == column && $4 > 0 { x = $2 + int($4 / 2) }
    $1 ~ /^trackRow:/ { split($1, f, ":"); if (f[3] == t) y = $3 + int($5 / 2) }
    END { if (x == "" || y == "") exit 1; print x, y }' "$probe_file"
}

# cell_text title property: the text that cell of the row with that title
# shows (spaces as "_"), when both are in view; fails when they are not.
cell_text() {
  awk -v t="$1" -v p="$2" '
    $1 ~ /^trackRow:/ { split($1, f, ":"); place = (f[3] == t) ? f[2] : place }
    $1 ~ /^trackCell:/ && place != "" {
      prefix = "trackCell:" place ":" p ":"
      if (index($1, prefix) == 1) { print substr($1, length(prefix) + 1); found = 1; exit }
    }
    END { exit !found }' "$probe_file" 2>/dev/null
}
shows_cell() { [ "$(cell_text "$1" "$2")" = "$3" ]; }

# open_cell_editor title property: a click on that cell of the row, then a
# second one after a pause (a slow second click) opens the cell's editor.
open_cell_editor() {
  local x y point
  point=$(cell_point "$1" "$2") || fail "no $2 cell for \"$1\" in view: $(probe_columns) / $(probe_titles)"
  read -r x y <<<"$point"
  click "$x" "$y" 1
  past_double_click
  xdotool click 1
  settle
}

# edit_cell title property text predicate: the row's cell editor opened,
# the text typed and Return pressed, until the predicate holds (the
# collection holds it, or the program says it waits; three tries: a click
# can be lost on a loaded machine).
edit_cell() {
  local try
  for try in 1 2 3; do
    open_cell_editor "$1" "$2"
    press_key ctrl+a
    type_text "$3"
    press_key Return
    wait_until 10 "$4" && return 0
    press_key Escape
  done
  return 1
}

# star_point title stars: "x y" of that star of the rating editor over the
# row's rating cell (five stars from 4 px in, each 2 + 0.6 × the row height wide).
star_point() {
  awk -v t="$1" -v n="$2" '
    $1 == "trackColumn:rating" && $4 > 0 { x = $2 }
    $1 ~ /^trackRow:/ { split($1, f, ":"); if (f[3] == t) { y = $3; h = $5 } }
    END { if (x == "" || y == "") exit 1; w = (2 + int(0.6 * h)) * 5 - 2; print x + 4 + int((n - 0.5) * w / 5), y + int(h / 2) }' "$probe_file"
}

# rate_cell title stars predicate: the row's rating editor opened and that
# star clicked, until the predicate holds (three tries: a click can be lost
# on a loaded machine).
rate_cell() {
  local x y try point
  for try in 1 2 3; do
    open_cell_editor "$1" rating
    point=$(star_point "$1" "$2") || fail "no rating cell for \"$1\": $(probe_columns) / $(probe_titles)"
    read -r x y <<<"$point"
    click "$x" "$y" 1
    wait_until 10 "$3" && return 0
    press_key Escape
  done
  return 1
}

# row_point title: "x y" of a point in the title cell of the row with that
# title (spaces as "_"), when it is in view.
row_point() {
  local x y
  read -r x y _ _ <<<"$(awk -v t="$1" '$1 ~ /^trackRow:/ { split($1, f, ":"); if (f[3] == t) { print $2, $3 + int($5 / 2); exit } }' "$probe_file" 2>/dev/null)"
  [ -n "$y" ] || return 1
  read -r cx _ <<<"$(awk '$1 == "trackColumn:name" { print $2 + 40; exit }' "$probe_file")"
  echo "${cx:-$((x + 150))} $y"
}

# analyse_all count: every row selected and analysed from the track menu
# ("Analyze" > "Analyze All"); once the command is taken the statuses of
# that many rows leave "MI" (three tries: a click or the select-all key can
# be lost on a loaded machine, and the command then takes only the clicked
# row); then waits until that many tracks have the status "EX" (120 s).
# choose_analyze_all condition...: every row selected and "Analyze All"
# chosen from the track menu until the condition holds (20 s a try, three
# tries); fails when it never does.
has_keyboard_focus() { [ "$(printf '0x%x' "$(xdotool getwindowfocus 2>/dev/null || echo 0)")" = "$(window_id)" ]; }
analysed_count() { [ "$(collection_query "SELECT count(*) FROM Music WHERE analysisStatus = 'EX'")" = "$1" ]; }
analysis_taken_by() { [ "$(collection_query "SELECT count(*) FROM Music WHERE analysisStatus <> 'MI'")" -ge "$1" ]; }
analyse_all() {
  choose_analyze_all analysis_taken_by "$1"
  wait_until 120 analysed_count "$1" || fail "not every track was analysed: $(collection_query "SELECT name, analysisStatus FROM Music" | paste -sd ' ')"
}
choose_analyze_all() {
  local try rx ry
  for try in 1 2 3; do
    wait_until 10 has_no_menu || { press_key Escape; wait_until 10 has_no_menu; }
    # A start shows its rows a moment after its layout: without a first row
    # the click would go to the screen's corner, the menu bar's "File".
    wait_until 30 shows_rows_at_least 1 || fail "the table shows no row to open the track menu on"
    read -r rx ry _ <<<"$(awk '$1 ~ /^trackRow:0:/ { print $2 + 150, $3 + int($5 / 2); exit }' "$probe_file")"
    click "$rx" "$ry" 1
    # The keys go to the window that has the keyboard: after a dialog has
    # closed, the main window takes it back with the click.
    wait_until 10 has_keyboard_focus
    press_key ctrl+a
    settle
    open_menu "$rx" "$ry" 3 || fail "the track menu did not open"
    choose_entry Analyze hover
    choose_entry Analyze_All
    wait_until 20 "$@" && return 0
  done
  return 1
}

# files_lacking_tempo [collection]: the files whose tempo the collection
# holds and whose ID3v2 tag does not (TBPM the collection's tempo rounded),
# one a line.
files_lacking_tempo() {
  collection_query "SELECT fullpath || '|' || CAST(round(bpm) AS INTEGER) FROM Music WHERE bpm > 0" "$@" | python3 -c '
import struct, sys
def tbpm(path):
    data = open(path, "rb").read(65536)
    if data[:3] != b"ID3": return None
    safe = lambda b: (b[0] << 21) | (b[1] << 14) | (b[2] << 7) | b[3]
    tag, at = data[10:10 + safe(data[6:10])], 0
    while at + 10 <= len(tag) and tag[at] != 0:
        size = safe(tag[at + 4:at + 8]) if data[3] == 4 else struct.unpack(">I", tag[at + 4:at + 8])[0]
        if tag[at:at + 4] == b"TBPM":
            return tag[at + 11:at + 10 + size].decode("latin-1").strip("\0")
        at += 10 + size
    return None
for line in sys.stdin:
    path, bpm = line.strip().rsplit("|", 1)
    if tbpm(path) != bpm: print(path)
'
}

# check_tempi title=bpm...: each of these tracks has the status "EX" and a
# tempo within 0.05 BPM of that.
check_tempi() {
  local pair name expected bpm
  for pair in "$@"; do
    name=${pair%=*} expected=${pair##*=}
    bpm=$(collection_query "SELECT bpm FROM Music WHERE name = '$name' AND analysisStatus = 'EX'")
    awk -v b="$bpm" -v e="$expected" 'BEGIN { exit !(b != "" && b - e < 0.05 && e - b < 0.05) }' \
      || fail "$name: tempo \"$bpm\" in the collection, $expected expected"
  done
}

# check_tags lines: the collection's tracks, one "<file name>=<title>/<artist>"
# a line in the order of their file names, are these.
check_tags() {
  local tags
  tags=$(collection_query "SELECT fileName || '=' || ifnull(name, '') || '/' || ifnull(artist, '') FROM Music ORDER BY fileName")
  [ "$tags" = "$1" ] || fail "the tracks' titles and artists: $(printf '%s' "$tags" | paste -sd '|')"
}

# check_length file seconds: the collection lists the track of that file
# name that long (within 10 ms).
check_length() {
  local length
  length=$(collection_query "SELECT duration FROM Music WHERE fileName = '$1'")
  awk -v d="$length" -v e="$2" 'BEGIN { exit !(d > e - 0.01 && d < e + 0.01) }' || fail "$1 is listed as $length s long, $2 s expected"
}

# drop_on_music folder count [shown]: the folder dropped on the collection
# panel's "Music" node, as a file manager drops it; then the collection file
# holds that many tracks and the track table shows that many rows, or at
# least "shown" of them when more come than the window holds (30 s each).
drop_on_music() {
  local cx cy
  wait_for_id collection || fail "the window shows no collection"
  wait_until 60 test -f "$collection_file" || fail "no collection file"
  read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
  drop_files $((cx + 90)) $((cy + 35)) "$1"
  music_holds() { [ "$(collection_query "SELECT count(*) FROM Music")" = "$1" ]; }
  wait_until 30 music_holds "$2" \
    || fail "the collection holds $(collection_query "SELECT count(*) FROM Music") tracks after the drop, $2 expected"
  if [ -n "${3:-}" ]; then
    wait_until 30 shows_rows_at_least "$3" || fail "the table shows \"$(probe_titles)\" after the drop, at least $3 rows expected"
  else
    wait_until 30 shows_rows "$2" || fail "the table shows \"$(probe_titles)\" after the drop, $2 rows expected"
  fi
}

# drop_and_start_again folder count rows: the program started with tag
# writing on, the folder dropped on "Music" (count tracks, at least rows
# shown), a clean quit that stores the collection as the one to open next,
# and a start that shows it again.
drop_and_start_again() {
  start_program
  wait_for_layout || fail "the skin did not fill the window"
  [ "$(setting "Write in files tags")" != 0 ] || fail "tag writing is off in the settings"
  drop_on_music "$1" "$2" "$3"
  stop_program
  start_program
  wait_for_layout || fail "the skin did not fill the window at the second start"
  wait_until 30 shows_rows_at_least "$3" || fail "the table shows \"$(probe_titles)\" at the second start, at least $3 rows expected"
}

# import_directory path: File > Import Directory, the path typed into the
# chooser's path box, and "Open".
import_directory() {
  local mx my mh fx fy
  read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
  open_menu $((mx + 15)) $((my + mh / 2)) || fail "the File menu did not open"
  click_id "menu:Import_Directory..."
  wait_until 30 has_window_named "Import Directories" || fail "File > Import Directory opened no chooser"
  read -r fx fy <<<"$(window_origin "Import Directories")"
  settle
  # The path box heads the chooser: a click edits it, the typed path and Return
  # open that folder, and "Open" (bottom right) takes the folder shown.
  click $((fx + 200)) $((fy + 61)) 1
  settle
  press_key ctrl+a
  type_text "$1"
  press_key Return
  settle
  screenshot "$home/chooser.png" "$fx" "$fy" 600 500
  click $((fx + 544)) $((fy + 476)) 1
}

# open_import_chooser: File > "Import Third Party Database...", waiting for
# its chooser and the chooser's focus. The menu bar takes a click once the
# last import's progress window has gone and its command has ended.
open_import_chooser() {
  local mx my mh
  wait_until 60 no_progress_window || fail "the last import's progress window stayed"
  settle
  read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
  open_menu $((mx + 15)) $((my + mh / 2)) || fail "the File menu did not open"
  click_menu_entry "Import Third Party Database..."
  wait_until 30 has_window_named "Import Third Party Database" || fail "the entry opened no chooser"
  wait_until 10 has_focus_named "Import Third Party Database" || true
}

# progress_window: the import's progress window as xwininfo names it, with
# its place ("...  400x120+760+480"), empty when there is none;
# no_progress_window: there is none.
progress_window() {
  window_tree | grep -o '"\(File Import\|Transferring[^"]*\)": ([^)]*)  [0-9]*x[0-9]*+[0-9-]*+[0-9-]*' | head -n 1
}
no_progress_window() { [ -z "$(progress_window)" ]; }

# import_file path [look]: File > "Import Third Party Database...", the path
# typed into the chooser's file name box: Return goes to its folder and takes
# the name, a second Return opens it. With "look", the chooser must first be
# drawn as it should: its list is dark, and its first row's name (right of
# the folder picture) is drawn light on it, not black. The window has its
# place and the focus a moment before it is drawn there (until then the
# picture shows the main window behind it).
chooser_row_light() {
  screenshot "$home/chooser.png" "$fx" "$fy" "$fw" "$fh" \
    && [ "$(convert "$home/chooser.png" -crop 160x20+40+78 -colorspace Gray -format '%[fx:maxima>0.5]' info:)" = 1 ]
}
import_file() {
  local fx fy fw fh
  open_import_chooser
  read -r fx fy <<<"$(window_origin "Import Third Party Database")"
  read -r fw fh <<<"$(window_size "Import Third Party Database")"
  if [ "${2:-}" = look ]; then
    wait_until 10 chooser_row_light || fail "the chooser's folder names are not drawn light on its dark list"
  fi
  chooser_takes_path "Import Third Party Database" "$1" || fail "the chooser did not take the path $1"
}

# The "Missing Tracks Resolver" window (File > "Resolve all missing
# tracks..."), its place in wx wy ww wh (the caller reads them once it is
# drawn): resolver_windows, how many windows bear its name (its question and
# report boxes do too); resolver_box_open, one of those boxes is over it;
# resolver_gone, it has closed.
resolver_windows() { window_tree | grep -c "^ *0x[0-9a-f]* \"Missing Tracks Resolver\":"; }
resolver_box_open() { [ "$(resolver_windows)" -ge 2 ]; }
resolver_gone() { [ "$(resolver_windows)" = 0 ]; }
# The program's boxes answer the probe with their title and message as one
# text: resolver_box_says text, one of them says it; resolver_box_said, what they say.
resolver_box_says() { grep -qF "text:Missing_Tracks_Resolver._${1// /_}" "$probe_file"; }
resolver_box_said() { grep '^text:Missing_Tracks_Resolver' "$probe_file" | cut -d' ' -f1 | paste -sd '|'; }
# probe_text: the texts the program's windows show (boxes: their title and
# message as one text), spaces for the probe's "_"; window_says text, one of
# them holds the text.
probe_text() { grep '^text:' "$probe_file" 2>/dev/null | cut -d' ' -f1 | cut -c6- | tr '_' ' '; }
window_says() { probe_text | grep -qF -- "$1"; }
# import_logged text: the log holds the import's line ending in that text
# (after "Import of <file>: "), or the check fails with the import's last lines.
import_logged() {
  grep -qF ": $1" "$app_log" || fail "the log does not say \"$1\": $(grep -i 'import of' "$app_log" | tail -n 5)"
}
# stored_paths: the collection's track locations in order, "|" between them
# ("NULL" for a row without one); wait_for_paths paths: waits (60 s) until
# they are these.
stored_paths() { collection_query "SELECT ifnull(fullpath, 'NULL') FROM Music ORDER BY fullpath" | paste -sd '|'; }
stores_paths() { [ "$(stored_paths)" = "$1" ]; }
wait_for_paths() { wait_until 60 stores_paths "$1" || fail "the collection holds $(stored_paths), $1 expected"; }
# write_rekordbox_tracks file count entries: the collection of the TRACK
# elements, as rekordbox writes it, with an empty playlist tree.
write_rekordbox_tracks() {
  cat >"$1" <<EOF2
<?xml version="1.0" encoding="UTF-8"?>
<DJ_PLAYLISTS Version="1.0.0">
  <PRODUCT Name="rekordbox" Version="6.8.2" Company="AlphaTheta"/>
  <COLLECTION Entries="$2">
$3  </COLLECTION>
  <PLAYLISTS><NODE Type="0" Name="ROOT" Count="0"></NODE></PLAYLISTS>
</DJ_PLAYLISTS>
EOF2
}
# resolver_row n: the title cell of row n (from 0) of its picture
# $home/resolver.png holds letters; resolver_row_now n takes the picture first.
resolver_row() {
  convert "$home/resolver.png" -crop "120x14+52+$((27 + $1 * 19))" +repage "$home/cell.png" \
    && [ "$(convert "$home/cell.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
resolver_row_now() { screenshot "$home/resolver.png" "$wx" "$wy" "$ww" "$wh" && resolver_row "$1"; }
# open_resolver count picture: File > "Resolve all missing tracks...", until
# the resolver is drawn (its place then in wx wy ww wh); its picture kept as
# <picture>.png; it must list count rows, no more.
open_resolver() {
  local mx my mh n
  read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
  open_menu $((mx + 15)) $((my + mh / 2)) || fail "the File menu did not open"
  click_menu_entry "Resolve all missing tracks..."
  wait_until 60 has_window_named "Missing Tracks Resolver" || fail "no \"Missing Tracks Resolver\" window"
  wait_for_window_drawn "Missing Tracks Resolver" || fail "the resolver was not drawn"
  read -r wx wy <<<"$(window_origin "Missing Tracks Resolver")"
  read -r ww wh <<<"$(window_size "Missing Tracks Resolver")"
  settle
  screenshot "$home/resolver.png" "$wx" "$wy" "$ww" "$wh"
  keep_screenshot "$home/resolver.png" "$2"
  for ((n = 0; n < $1; n++)); do resolver_row "$n" || fail "the resolver's row $n is empty"; done
  resolver_row "$1" && fail "the resolver lists more than $1 rows"
}
# relocate_first_row folder: its first row selected and "Relocate" clicked;
# the chooser names the file it asks for, which is typed in from that
# folder (or the first of its subfolders that holds a file of that name)
# and opened. (The question that follows is the caller's.)
relocator_name() { window_tree | grep -o '"Choose a new path for : [^"]*"' | head -n 1 | tr -d '"'; }
relocator_open() { [ -n "$(relocator_name)" ]; }
relocator_closed() { ! relocator_open; }
relocate_first_row() {
  local chooser asked fx fy fw fh
  click $((wx + 100)) $((wy + 34)) 1
  settle
  click $((wx + 345)) $((wy + 584)) 1
  wait_until 30 relocator_open || fail "\"Relocate\" opened no chooser"
  chooser=$(relocator_name)
  asked=${chooser#Choose a new path for : }
  echo "the chooser asks for: $asked"
  wait_for_window_drawn "$chooser" || fail "the chooser was not drawn"
  read -r fx fy <<<"$(window_origin "$chooser")"
  read -r fw fh <<<"$(window_size "$chooser")"
  screenshot "$home/chooser.png" "$fx" "$fy" "$fw" "$fh"
  keep_screenshot "$home/chooser.png" "${kept_prefix:-check}_chooser"
  local typed="$1/$asked"
  [ -e "$typed" ] || typed=$(find "$1" -name "$asked" -print -quit)
  [ -n "$typed" ] || fail "no file \"$asked\" under $1"
  click $((fx + 300)) $((fy + 436)) 1
  settle
  type_text "$typed"
  press_key Return
  settle
  screenshot "$home/chooser_typed.png" "$fx" "$fy" "$fw" "$fh"
  keep_screenshot "$home/chooser_typed.png" "${kept_prefix:-check}_chooser_typed"
  # "Open", bottom right, takes the file the box names.
  relocator_open && click $((fx + 544)) $((fy + 476)) 1
  wait_until 30 relocator_closed || fail "the chooser did not take the typed path"
}

# close_not_added name: waits for the "Files Not Added" warning, keeps its
# picture as <name>.png in the build's app-screenshots folder, checks it is
# drawn and closes it with its "OK" button.
not_added_gone() { ! has_window_named "Files Not Added"; }
close_not_added() {
  local ax ay aw ah
  wait_until 60 has_window_named "Files Not Added" || fail "no word about the files that were not added"
  wait_for_window_drawn "Files Not Added" || fail "the \"Files Not Added\" warning was not drawn"
  read -r ax ay <<<"$(window_origin "Files Not Added")"
  read -r aw ah <<<"$(window_size "Files Not Added")"
  screenshot "$home/not_added.png" "$ax" "$ay" "$aw" "$ah"
  keep_screenshot "$home/not_added.png" "$1"
  assert_drawn "$home/not_added.png" "the \"Files Not Added\" warning" 8 0.05
  # Its "OK" button, centred 22 px above the bottom edge in the program's
  # look-and-feel; Return (the default button) if a click missed it.
  click $((ax + aw / 2)) $((ay + ah - 22)) 1
  wait_until 5 not_added_gone || press_key Return
  wait_until 20 not_added_gone || fail "the warning did not close on OK"
}

# open_autoplay_list: the node dock's fifth entry shows the Autoplay list
# with its bar above it.
open_autoplay_list() {
  local cx cy
  read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
  click $((cx + 26)) $((cy + 4 + 4 * 48 + 22)) 1
  wait_until 20 is_id_shown autoplayBar || fail "no autoplay bar: $(awk '{print $1}' "$probe_file" | paste -sd ' ')"
}
autoplay_slider_enabled() { awk '$1 ~ /^autoplaySlider:/ && $7 == 1 { found = 1 } END { exit !found }' "$probe_file"; }
# autoplay_button_enabled name: the bar's button (e.g. Autoplay-Play) takes clicks.
autoplay_button_enabled() { awk -v n="$1" '$1 ~ "^autoplayButton:" n ":" { found = ($7 == 1) } END { exit !found }' "$probe_file"; }

# set_fade_time seconds: the bar's slider (0 to 20 s over its width) dragged
# from the default 7 s; waits until the controller's fade time is that long.
set_fade_time() {
  local sx sy sw sh
  wait_until 20 autoplay_slider_enabled || fail "the fade slider is disabled: $(grep '^autoplay' "$probe_file" | paste -sd '|')"
  read -r sx sy sw sh <<<"$(awk '$1 ~ /^autoplaySlider:/ { print $2, $3, $4, $5; exit }' "$probe_file")"
  drag $((sx + sw * 7 / 20)) $((sy + sh / 2)) $((sx + sw * $1 / 20 + 2)) $((sy + sh / 2))
  wait_until 20 grep -q "^autoplayFadeTime:$(($1 * 1000)) " "$probe_file" \
    || fail "the fade time after the drag to $1 s: $(grep '^autoplay' "$probe_file" | paste -sd '|')"
}

#==============================================================================
# The track tables' menus, name windows and value editors

# rows_menu_entry title entry: the track menu of the chosen rows, opened with
# the pointer on that row, and its entry chosen.
rows_menu_entry() {
  local x y
  read -r x y <<<"$(row_point "$1")" || fail "no row \"${1//_/ }\": $(probe_titles)"
  open_menu "$x" "$y" 3 || fail "the rows' menu did not open"
  click_menu_entry "$2"
}
is_gone() { ! is_id_shown "$1"; }
# type_name text: into the window's "NameEditor", replacing what it holds.
type_name() {
  local x y w h
  wait_until 20 is_id_shown "part:NameEditor" || fail "the name window has no \"NameEditor\""
  read -r x y w h _ <<<"$(skin_bounds "part:NameEditor")"
  click $((x + w / 2)) $((y + h / 2)) 1
  press_key ctrl+a
  type_text "$1"
}
# name_dialog title text: the name window shows (the prompt under that
# title), the text replaces the proposed name, Return.
name_dialog() {
  wait_until 20 is_id_shown "window:${1// /_}" || fail "no \"$1\" window: $(awk '{print $1}' "$probe_file" | grep window: | paste -sd ' ')"
  type_name "$2"
  press_key Return
  wait_until 20 is_gone "window:${1// /_}" || fail "the \"$1\" window stayed"
}

# sample_of bank title property: the bank's stored value for that track.
sample_of() {
  collection_query "SELECT ifnull(s.$3, 'NULL') FROM SampleTracks s JOIN SampleBanks b ON b.id = s.sampleBankID
                    JOIN Music m ON m.id = s.trackID WHERE b.name = '$1' AND m.name = '$2'"
}

# show_bank name rows: the bank chosen in the tree (its "Sample Banks" folder
# opened first) until its table shows that many rows. The list shown before
# can have as many: the rows are counted once the click has run.
shows_bank() { tree_node_point "$1" >/dev/null; }
show_bank() {
  local try sx sy nx ny
  for try in 1 2 3; do
    wait_until 5 shows_bank "$1" && break
    read -r sx sy <<<"$(tree_node_point Sample_Banks)" || continue
    xdotool mousemove "$sx" "$sy"; settle; xdotool click --repeat 2 --delay 120 1
  done
  shows_bank "$1" || fail "the tree shows no bank \"$1\": $(awk '$1 ~ /^treeNode:/ { print substr($1, 10) }' "$probe_file" | paste -sd ' ')"
  for try in 1 2 3; do
    read -r nx ny <<<"$(tree_node_point "$1")"
    click "$nx" "$ny" 1
    settle
    wait_until 10 shows_rows "$2" && return 0
  done
  fail "the bank shows \"$(probe_titles)\""
}

# pick_in_cell title property entry predicate: the cell's editor opened, its
# list opened with a click and the entry chosen, until the predicate holds;
# the open list is kept as $home/pick_<property>.png.
pick_in_cell() {
  local x y try
  for try in 1 2 3; do
    wait_until 10 has_no_menu || { press_key Escape; wait_until 10 has_no_menu; }
    open_cell_editor "$1" "$2"
    read -r x y <<<"$(cell_point "$1" "$2")" || break
    if open_menu "$x" "$y"; then
      screenshot "$home/pick_$2.png" $((x - 100)) $((y - 20)) 220 260
      click_menu_entry "$3"
      wait_until 10 "$4" && return 0
    fi
    press_key Escape
  done
  return 1
}

# The gain is a knob: dragged upwards it raises the gain, a double-click puts
# it back to 0 dB.
gain_of() { collection_query "SELECT ifnull(gainDb, 'NULL') FROM Music WHERE name = '$1'"; }
knob_point() {   # title: "x y" of the knob at the left of the row's gain cell
  awk -v t="$1" '$1 == "trackColumn:gainDb" && $4 > 0 { x = $2 }
                 $1 ~ /^trackRow:/ { split($1, f, ":"); if (f[3] == t) { y = $3 + int($5 / 2); h = $5 } }
                 END { if (x == "" || y == "") exit 1; print x + int(h / 2), y }' "$probe_file"
}
gain_above_zero() { collection_query "SELECT gainDb > 0 FROM Music WHERE name = '$1'" | grep -qx 1; }
gain_at_zero() { [ "$(gain_of "$1")" = 0.0 ] || [ "$(gain_of "$1")" = 0 ]; }
# turn_gain_up title: the row's knob dragged upwards until the gain is above 0.
turn_gain_up() {
  local try kx ky step
  for try in 1 2 3; do
    open_cell_editor "$1" gainDb
    read -r kx ky <<<"$(knob_point "$1")" || fail "no gain cell for \"${1//_/ }\": $(probe_columns)"
    xdotool mousemove "$kx" "$ky" mousedown 1
    for step in 1 2 3 4 5 6; do xdotool mousemove "$kx" $((ky - step * 8)); hand_pace; done
    xdotool mouseup 1
    wait_until 10 gain_above_zero "${1//_/ }" && return 0
    press_key Escape
  done
  fail "the gain of \"${1//_/ }\" is \"$(gain_of "${1//_/ }")\" after the knob was turned up"
}
# reset_gain title: a double-click on the row's knob until the gain is 0; the
# knob is kept as $home/gain.png.
reset_gain() {
  local try kx ky
  for try in 1 2 3; do
    open_cell_editor "$1" gainDb
    read -r kx ky <<<"$(knob_point "$1")"
    screenshot "$home/gain.png" $((kx - 20)) $((ky - 20)) 200 40
    xdotool mousemove "$kx" "$ky" click --repeat 2 --delay 80 1
    wait_until 10 gain_at_zero "${1//_/ }" && return 0
    press_key Escape
  done
  fail "the gain of \"${1//_/ }\" is \"$(gain_of "${1//_/ }")\" after a double-click on the knob"
}

# type_into_cell title property text key: the cell's text editor opened, the
# text typed over what it shows and the key pressed.
type_into_cell() {
  open_cell_editor "$1" "$2"
  press_key ctrl+a
  type_text "$3"
  press_key "$4"
}

# pick_key title key predicate: the key's list opened from the box's arrow
# (at the right end of the cell) and the key chosen, until the predicate
# holds; the open list is kept as $home/key.png.
key_arrow() {
  awk -v t="$1" '
    $1 == "trackColumn:key" && $4 > 0 { x = $2 + $4 - 8 }
    $1 ~ /^trackRow:/ { split($1, f, ":"); if (f[3] == t) y = $3 + int($5 / 2) }
    END { if (x == "" || y == "") exit 1; print x, y }' "$probe_file"
}
pick_key() {
  local try kx ky ex ey ew eh
  for try in 1 2 3; do
    wait_until 10 has_no_menu || { press_key Escape; wait_until 10 has_no_menu; }
    open_cell_editor "$1" key
    read -r kx ky <<<"$(key_arrow "$1")" || break
    if open_menu "$kx" "$ky"; then
      # The list around its entry, once that shows.
      if wait_until 10 is_id_shown "menu:$2"; then
        read -r ex ey ew eh _ <<<"$(skin_bounds "menu:$2")"
        wait_for_window_drawn menu 10 && screenshot "$home/key.png" $((ex - 10)) $((ey - 90)) $((ew + 20)) 200
      fi
      click_menu_entry "$2"
      wait_until 10 "$3" && return 0
    fi
    press_key Escape
  done
  return 1
}

# type_until title property text predicate: the text typed into the cell and
# Return, until the predicate holds (three tries).
type_until() {
  local try
  for try in 1 2 3; do
    type_into_cell "$1" "$2" "$3" Return
    wait_until 10 "$4" && return 0
    press_key Escape
  done
  return 1
}

# escape_cell title property: the cell's editor opened, kept as
# $home/<property>.png, and Escaped.
escape_cell() {
  local x y
  open_cell_editor "$1" "$2"
  read -r x y <<<"$(cell_point "$1" "$2")" || fail "no $2 cell: $(probe_columns)"
  screenshot "$home/$2.png" $((x - 80)) $((y - 15)) 200 30
  press_key Escape
}

# add_silent_tracks prefix count: one-second silent files prefix1.wav ..
# in the Music folder, stored in the (closed) collection as "Tone 1" ..
add_silent_tracks() {
  local i
  for i in $(seq 1 "$2"); do
    write_silent_wav "$home/Music/$1$i.wav" 1
    sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName)
                                VALUES ('Tone $i', 'Tone', '$home/Music/$1$i.wav', '$1$i.wav');" || fail "track $i not stored"
  done
}

# drag_to x y from_x from_y: presses at the start and moves there in steps,
# the button held.
drag_to() {
  local i
  xdotool mousemove "$3" "$4"; settle
  xdotool mousedown 1
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $(($3 + ($1 - $3) * i / 10)) $(($4 + ($2 - $4) * i / 10)); hand_pace
  done
}
# hover x y: a pixel off and back, as a hand holds still over a place.
hover() { xdotool mousemove $(($1 + 1)) "$2"; settle; xdotool mousemove "$1" "$2"; }

# The probe's lines of the Info pane (quorvel_TestProbe.cpp).
info_line() { awk -v p="$1" 'index($1, p) == 1 { print; found = 1; exit } END { exit !found }' "$probe_file" 2>/dev/null; }
info_point() { info_line "$1" | awk '{ print $2 + int($4 / 2), $3 + int($5 / 2) }'; }
info_shown() { info_line "$1" | awk '$6 == 1 { ok = 1 } END { exit !ok }'; }
pane_open() { info_shown "infoButton:1" && info_shown "infoPane"; }
field_text() { info_line "infoField:$1:$2:" | awk '{ n = split($1, f, ":"); t = f[4]; for (i = 5; i <= n; ++i) t = t ":" f[i]; print t }'; }
shows_field() { [ "$(field_text "$1" "$2")" = "$3" ]; }
section_open() { info_shown "infoSection:$1:1"; }
toggle_section() {   # id: a click on its title until it is open (1) or closed (0) as asked
  local x y try
  for try in 1 2 3; do
    info_shown "infoSection:$1:$2" && return 0
    read -r x y <<<"$(info_point "infoSection:$1:")" || fail "no $1 section in the pane"
    click "$x" "$y" 1
    wait_until 10 info_shown "infoSection:$1:$2" && return 0
  done
  return 1
}
stored() { collection_query "SELECT ifnull($2, 'NULL') FROM Music WHERE fileName = '$1'"; }
field_has_focus() { info_line "infoFocus:$1:$2" >/dev/null; }
# type_in_field id property text: a click into the field, and once it holds
# the keyboard the text typed over what it shows and Return (false when it
# never takes the keyboard).
type_in_field() {
  local x y
  read -r x y <<<"$(info_point "infoField:$1:$2:")" || return 1
  click "$x" "$y" 1
  wait_until 10 field_has_focus "$1" "$2" || return 1
  press_key ctrl+a
  type_text "$3"
  press_key Return
}

# click_menu_bar window...: one click on "File" in the menu bar (its bounds
# in bx by bh, from skin_bounds menuBar), as a DJ tries it while long work
# runs. It sets answered to "menu" when the menu opened within 1.5 s (or
# answer_bound_ms, when the check sets it; see close_menu_bar_menu), to
# "held" when the probe shows within that time that one of the named windows
# (a modal window of the work) took the click (its "blockedClick" line counts
# one more, naming it: the program's message loop went on and gave the click
# to the window that holds it, which may have gone since), and leaves it
# empty otherwise (a frozen message thread does neither, and a click another
# window took is no answer); took is the time in ms, started the click's time
# (ns).
blocked_clicks() { local n; n=$(awk -F'[: ]' '$1 == "blockedClick" { print $2 }' "$probe_file" 2>/dev/null); echo "${n:-0}"; }
blocked_by() { awk '$1 ~ /^blockedClick:/ { n = split($1, f, ":"); t = f[3]; for (i = 4; i <= n; ++i) t = t ":" f[i]; gsub("_", " ", t); print t }' "$probe_file" 2>/dev/null; }
click_answered_or_late() {
  local w
  if has_window_named menu; then answered=menu; return 0; fi
  if [ $# -gt 0 ] && [ "$(blocked_clicks)" -gt "$blocked_before" ]; then
    for w in "$@"; do [ "$(blocked_by)" = "$w" ] && { answered=held; return 0; }; done
  fi
  [ $(( ($(date +%s%N) - started) / 1000000 )) -ge "${answer_bound_ms:-1500}" ]
}
menu_closed() { ! has_window_named menu; }
click_menu_bar() {
  blocked_before=$(blocked_clicks)
  started=$(date +%s%N)
  click $((bx + 15)) $((by + bh / 2))
  answered=""
  wait_until 10 click_answered_or_late "$@"
  took=$(( ($(date +%s%N) - started) / 1000000 ))
}
# close_menu_bar_menu: a second click on "File" closes the menu a click
# opened, not Escape: long work may open its window by itself (which
# closes the menu), and one that comes between the look and the key takes
# the Escape as its Cancel. A click on a window held by another's modal
# state does nothing.
close_menu_bar_menu() {
  menu_closed && return 0
  click $((bx + 15)) $((by + bh / 2))
  wait_until 10 menu_closed || fail "the File menu stayed after a second click on \"File\""
}
# count_menu_bar_answer: the answer of the last click_menu_bar counted in
# menus (with the slowest in worst, the menu closed again) or held.
count_menu_bar_answer() {
  if [ "$answered" = menu ]; then
    menus=$((menus + 1))
    [ "$took" -gt "$worst" ] && worst=$took
    close_menu_bar_menu
  else
    held=$((held + 1))
  fi
  return 0
}
# clicks_answer_until what condition...: one click on "File" (bx, by, bh:
# the menu bar's bounds) every 1.5 s until the condition holds (at most
# 120 s); each must open the menu within answer_bound_ms (1 s unless told),
# counted in menus and worst (count_menu_bar_answer).
clicks_answer_until() {
  local deadline=$((SECONDS + 120)) what=$1 answer_bound_ms=${answer_bound_ms:-1000}
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "after 120 s $what"
    click_menu_bar
    [ "$answered" = menu ] || fail "a click on the menu bar was not answered within ${answer_bound_ms} ms (${took} ms) while $what"
    count_menu_bar_answer
    local rest=$(( 1500 - ($(date +%s%N) - started) / 1000000 ))
    [ "$rest" -gt 0 ] && let_run "$(awk -v ms="$rest" 'BEGIN { printf "%.3f", ms / 1000 }')"
  done
}

# rest_until_next_click: the next click 2 s after the last one started, the
# pace of a DJ trying the menu.
rest_until_next_click() {
  local rest=$(( 2000 - ($(date +%s%N) - started) / 1000000 ))
  [ "$rest" -gt 0 ] && let_run "$(awk -v ms="$rest" 'BEGIN { printf "%.3f", ms / 1000 }')"
  return 0
}

# start_with_menu_bar: the program started, its skin laid out with the
# collection panel and the menu bar, whose bounds click_menu_bar uses
# (bx by bh).
start_with_menu_bar() {
  start_program
  wait_for_layout || fail "the skin did not fill the window"
  wait_for_id collection || fail "no collection panel"
  wait_for_id menuBar || fail "no menu bar shows"
  read -r bx by _ bh _ <<<"$(skin_bounds menuBar)"
}

# delete_while_menu_bar_answers x y entry left: the tree's menu at x y,
# its entry, "OK" to the question "Delete"; then a click on "File" in the
# menu bar every 2 s, each answered within 1.5 s (or held by a window of
# the deletion, whose message loop shows it goes on), until the command
# left prints 0; fails past 60 s. Sets gone_in (ms from the answer),
# menus, held and worst. Needs bx by bh of the menu bar.
delete_while_menu_bar_answers() {
  local x=$1 y=$2 entry=$3 left=$4 started_all
  open_menu "$x" "$y" 3 || fail "the tree's menu did not open"
  click_menu_entry "$entry"
  wait_until 20 has_window_named Delete || fail "\"$entry\" asked nothing"
  wait_for_window_drawn Delete || fail "the question is not drawn"
  started_all=$(date +%s%N)
  answer_until_gone Delete Return 20 || fail "\"OK\" did not close the question"
  menus=0 held=0 worst=0
  while [ "$($left)" != 0 ] || [ "$menus" = 0 ]; do
    [ $(( ($(date +%s%N) - started_all) / 1000000 )) -lt 60000 ] || fail "after 60 s the collection holds $($left) of the lists"
    click_menu_bar "Deleting" "$entry"
    [ -n "$answered" ] || fail "a click on the menu bar was not answered within 1.5 s (${took} ms) during the deletion; the collection holds $($left) of the lists"
    count_menu_bar_answer
    [ "$($left)" != 0 ] && rest_until_next_click
  done
  gone_in=$(( ($(date +%s%N) - started_all) / 1000000 ))
}

# write_rekordbox_library file tracks lists entries [tag]: a rekordbox XML of
# that many tracks ("Track <tag><n>", their files under /music/<tag>/, not
# there) and that many playlists "List 0000"... under its root, each of that
# many entries spread over the tracks.
write_rekordbox_library() {
  python3 - "$@" <<'PY'
import sys
path, tracks, lists, entries = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
tag = sys.argv[5] if len(sys.argv) > 5 else ""
folder = "music/%s/" % tag if tag else "music/"
with open(path, "w") as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<DJ_PLAYLISTS Version="1.0.0">\n'
              '<PRODUCT Name="rekordbox" Version="6.6.4" Company="AlphaTheta"/>\n<COLLECTION Entries="%d">\n' % tracks)
    out.writelines('<TRACK TrackID="%d" Name="Track %s%d" Artist="Artist %d" AverageBpm="124.00" TotalTime="300" '
                   'Location="file://localhost/%scrate%%20%d/track%%20%d.mp3"/>\n' % (i, tag, i, i % 977, folder, i % 50, i)
                   for i in range(1, tracks + 1))
    out.write('</COLLECTION>\n<PLAYLISTS><NODE Type="0" Name="ROOT" Count="%d">\n' % lists)
    for l in range(lists):
        out.write('<NODE Name="List %04d" Type="1" KeyType="0" Entries="%d">' % (l, entries))
        out.writelines('<TRACK Key="%d"/>' % (1 + (l * entries + k * 7) % tracks) for k in range(entries))
        out.write('</NODE>\n')
    out.write('</NODE></PLAYLISTS>\n</DJ_PLAYLISTS>\n')
PY
}
