#!/usr/bin/env bash
# The smart playlist editor in the running program, watched from outside:
# twenty tracks tagged 100 to 140 BPM (every other one "House") and the
# smart playlist "115-135 BPM" in a fresh collection. Chosen, it lists
# exactly the tracks the database holds in that range; its menu's "Edit"
# opens the criteria panel under the list, where the range typed as 120 to
# 125 and Validate store "bpm,15,120,125" and the list shrinks to that range
# within two seconds. A new smartlist with the criterion Genre is House and
# a limit of 2 tracks, named as it is made, shows two House tracks; its
# criterion made one on Duration shows hours, minutes and seconds, and 3
# typed as the minutes stores 180 seconds; made one on Size it shows the
# number and its unit, and 5 with "MB" stores 5242880 bytes. The panel's buttons are the browser's drawn glyphs and the chosen list is lit
# in the browser's grey; the panel's and the tree's screenshots are kept.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
set_window_geometry 0 0 1400 1060

start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
for i in $(seq 0 19); do
  bpm=$((100 + i * 2)); [ "$i" = 19 ] && bpm=140
  genre=Techno; [ $((i % 2)) = 0 ] && genre=House
  title=$(printf 'Track%02d' "$i")
  sqlite3 "$collection_file" "INSERT INTO Music (name, artist, genre, bpm, fullpath, fileName)
                              VALUES ('$title', 'Tester', '$genre', $bpm, '$home/Music/$title.wav', '$title.wav');" \
    || fail "track $i not stored"
done
# Only this check's own smartlist stands under "Smartlists".
sqlite3 "$collection_file" "DELETE FROM SmartPlaylists;
  INSERT INTO SmartPlaylists (folder, parentID, name, rules)
  VALUES (0, 1879048192, '115-135 BPM', CAST('ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;' AS BLOB));" \
  || fail "the smart playlist was not stored"

# The tree's nodes are found by name, read just before each click (a list's
# header band moves the tree).
node_point() {   # name: "x y" of the node's name in the tree
  wait_until 10 tree_node_point "$1" >/dev/null || fail "the tree shows no \"$1\""
  tree_node_point "$1"
}
in_db() {   # low high: the titles of that range, by tempo
  collection_query "SELECT name FROM Music WHERE bpm BETWEEN $1 AND $2 ORDER BY bpm" | paste -sd ' '
}
probe_point() {   # probe id prefix: "x y" of its middle
  awk -v id="$1" 'index($1, id) == 1 && $4 > 0 { print $2 + int($4 / 2), $3 + int($5 / 2); found = 1; exit } END { exit !found }' "$probe_file"
}
click_probe() {   # probe id prefix
  local px py
  read -r px py <<<"$(probe_point "$1")"
  [ -n "$px" ] || fail "no \"$1\" on screen: $(grep '^smart' "$probe_file" | paste -sd '|')"
  click "$px" "$py" 1
}
shows_probe() { grep -q "^$1 " "$probe_file" 2>/dev/null; }
type_into() {   # probe id prefix, text: the field's text replaced by typing, then Return
  click_probe "$1"
  settle
  press_key ctrl+a
  type_text "$2"
  press_key Return
}
choose_in() {   # probe id prefix, entry: a combo box's entry chosen from its popup
  click_probe "$1"
  wait_until 10 menu_entries_hold "$2" || fail "\"$2\" is not offered by \"$1\": $(menu_entries | paste -sd '|')"
  click_menu_entry "$2"
  wait_until 10 no_menu || fail "the popup of \"$1\" stayed open"
  settle
}
menu_entries_hold() { menu_entries | grep -qx "$1"; }
no_menu() { ! has_window_named menu; }

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 30 shows_rows 20 || fail "the music list shows \"$(probe_titles)\""
read -r sx sy <<<"$(node_point Smartlists)"
click "$sx" "$sy" 1
has_node() { node_point "$1" >/dev/null; }
wait_until 10 has_node "115-135 BPM" || fail "\"Smartlists\" shows no \"115-135 BPM\""
read -r lx ly <<<"$(node_point "115-135 BPM")"
click "$lx" "$ly" 1
range=$(in_db 115 135)
[ "$(echo "$range" | wc -w)" = 10 ] || fail "the database holds \"$range\" in range"
wait_until 20 shows_titles "$range" || fail "\"115-135 BPM\" shows \"$(probe_titles)\", not \"$range\""

# "Edit" opens the panel under the tracks.
read -r lx ly <<<"$(node_point "115-135 BPM")"
open_menu "$lx" "$ly" 3 || fail "the smart playlist's menu did not open"
click_menu_entry "Edit"
wait_until 10 shows_probe "smartProperty:0:BPM" || fail "the criteria panel did not open with the BPM criterion"
shows_probe "smartOperator:0:is_in_the_range" || fail "the criterion's operator: $(grep smartOperator "$probe_file")"
type_into "smartValue1:0:" 120
type_into "smartValue2:0:" 125
rules() { collection_query "SELECT CAST(rules AS TEXT) FROM SmartPlaylists WHERE name = '115-135 BPM'"; }
stored_range() { rules | grep -q "bpm,15,120,125;"; }
wait_until 10 stored_range || fail "the rules read \"$(rules)\""
screenshot_window "$home/panel.png"
keep_screenshot "$home/panel.png" smart_playlist_editor_panel

# The browser's look: the panel's Add, Clear and Validate are drawn glyphs on
# the panel's header (a text button would fill most of its box with its
# face), and the chosen list's row in the tree is lit grey, not in the
# framework's blue.
probe_rect() { awk -v id="$1" 'index($1, id) == 1 && $4 > 0 { print $2, $3, $4, $5; found = 1; exit } END { exit !found }' "$probe_file"; }
pixel_rgb() {   # file x y: "r g b"
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}
read -r ax ay aw ah <<<"$(probe_rect smart:addCriterion)" || fail "no Add button on screen"
screenshot "$home/header_bg.png" $((ax - 8)) $((ay + ah / 2)) 1 1
read -r br bg bb <<<"$(pixel_rgb "$home/header_bg.png" 0 0)"
for button in addCriterion clearCriteria validate; do
  read -r bx by bw bh <<<"$(probe_rect "smart:$button")" || fail "no \"$button\" button on screen"
  screenshot "$home/button_$button.png" "$bx" "$by" "$bw" "$bh"
  drawn=$(convert "$home/button_$button.png" -fuzz 8% -fill black -opaque "rgb($br,$bg,$bb)" -fill white +opaque black \
            -colorspace Gray -format '%[fx:int(100*mean)]' info:)
  [ "$drawn" -ge 10 ] && [ "$drawn" -le 65 ] \
    || fail "the \"$button\" button covers $drawn% of its box: not a glyph on the header ($br $bg $bb)"
done
read -r tx ty tw th <<<"$(probe_rect "treeNode:115-135_BPM")" || fail "the tree shows no \"115-135 BPM\""
screenshot "$home/tree.png" "$tx" "$ty" "$tw" "$th"
read -r sr sg sb <<<"$(pixel_rgb "$home/tree.png" $((tw - 4)) $((th / 2)))"
[ $((sb - sr)) -lt 16 ] && [ $((sr - sb)) -lt 16 ] && [ "$sr" -ge 50 ] \
  || fail "the chosen list's row is lit in $sr $sg $sb, not the browser's grey"
screenshot "$home/tree_panel.png" $((tx - 60)) $((ty - 140)) 420 240
keep_screenshot "$home/tree_panel.png" smart_playlist_editor_tree
click_probe "smart:validate"
narrow=$(in_db 120 125)
[ "$(echo "$narrow" | wc -w)" = 3 ] || fail "the database holds \"$narrow\" from 120 to 125"
wait_until 2 shows_titles "$narrow" || fail "after Validate the list shows \"$(probe_titles)\", not \"$narrow\""
panel_closed() { ! shows_probe "smartProperty:0:BPM"; }
wait_until 5 panel_closed || fail "Validate left the panel open"

# A new smartlist: Genre is House, limited to 2 tracks.
read -r sx sy <<<"$(node_point Smartlists)"
open_menu "$sx" "$sy" 3 || fail "the Smartlists node's menu did not open"
click_menu_entry "Create New Smartlist"
made() { [ "$(collection_query "SELECT count(*) FROM SmartPlaylists WHERE folder = 0")" = 2 ]; }
wait_until 20 made || fail "no second smart playlist was stored"
# Its name opens for typing in the tree.
settle
type_text "House Two"
press_key Return
named() { [ "$(collection_query "SELECT count(*) FROM SmartPlaylists WHERE name = 'House Two'")" = 1 ]; }
wait_until 10 named || fail "the new list's name was not typed: $(collection_query "SELECT name FROM SmartPlaylists" | paste -sd '|')"
read -r lx ly <<<"$(node_point "House Two")"
click "$lx" "$ly" 1
wait_until 20 shows_rows 20 || fail "the new smart playlist shows \"$(probe_titles)\""
read -r lx ly <<<"$(node_point "House Two")"
open_menu "$lx" "$ly" 3 || fail "the new smart playlist's menu did not open"
click_menu_entry "Edit"
wait_until 10 shows_probe "smart:addCriterion" || fail "the criteria panel of the new list did not open"
click_probe "smart:addCriterion"
wait_until 10 shows_probe "smartProperty:0:Title" || fail "Add made no Title criterion: $(grep smart "$probe_file" | head -5)"
choose_in "smartProperty:0:" Genre
wait_until 10 shows_probe "smartProperty:0:Genre" || fail "the criterion did not become Genre"
choose_in "smartOperator:0:" is
wait_until 10 shows_probe "smartOperator:0:is" || fail "the operator did not become \"is\""
# The first click after a combo box's popup closed does not reach the field
# under it (the framework's menu takes it); the second gives it the focus.
click_probe "smartValue1:0:"
wait_until 10 no_menu || fail "a popup stayed open over the value field"
type_into "smartValue1:0:" House
click_probe "smartLimit:toggle:off"
wait_until 10 shows_probe "smartLimit:toggle:on" || fail "the limit did not turn on"
type_into "smartLimit:count:" 2
new_rules() { collection_query "SELECT CAST(rules AS TEXT) FROM SmartPlaylists WHERE name <> '115-135 BPM'"; }
house_two() { new_rules | grep -q "^ALL;ON;OFF;titleAsc;ON;2;LTR;genre,21,\"House\",\"\";$"; }
wait_until 10 house_two || fail "the new rules read \"$(new_rules)\""
two_house() {
  local t n=0
  for t in $(probe_titles); do
    [ "$(collection_query "SELECT genre FROM Music WHERE name = '$t'")" = House ] || return 1
    n=$((n + 1))
  done
  [ "$n" = 2 ]
}
wait_until 5 two_house || fail "the new list shows \"$(probe_titles)\", not two House tracks"
screenshot_window "$home/house.png"
keep_screenshot "$home/house.png" smart_playlist_editor_house

# The criterion made one on Duration gets the duration editor: hours, minutes
# and seconds; 3 typed as the minutes stores 180 seconds. Made one on Size, it
# gets the number and its unit.
choose_in "smartProperty:0:" Duration
wait_until 10 shows_probe "smartProperty:0:Duration" || fail "the criterion did not become Duration"
shows_probe "smartValue1:0:0/0/0" || fail "Duration shows no hours, minutes and seconds: $(grep '^smartValue1' "$probe_file")"
click_probe "smartField1:0:1:"   # the click after a popup closed goes to the menu
settle
type_into "smartField1:0:1:" 3
three_minutes() { new_rules | grep -q ";duration,11,180,"; }
wait_until 10 three_minutes || fail "3 minutes typed made the rules \"$(new_rules)\""
wait_until 5 shows_probe "smartValue1:0:0/3/0" || fail "the duration editor shows $(grep '^smartValue1' "$probe_file")"
read -r vx vy vw vh <<<"$(probe_rect "smartValue1:0:")"
screenshot "$home/duration.png" $((vx - 360)) $((vy - 6)) $((vw + 380)) $((vh + 12))
keep_screenshot "$home/duration.png" smart_playlist_editor_duration
choose_in "smartProperty:0:" Size
wait_until 10 shows_probe "smartProperty:0:Size" || fail "the criterion did not become Size"
wait_until 5 shows_probe "smartField1:0:1:Bytes" || fail "Size shows no unit: $(grep '^smartValue1' "$probe_file")"
click_probe "smartField1:0:0:"   # the click after a popup closed goes to the menu
settle
type_into "smartField1:0:0:" 5
five_bytes() { new_rules | grep -q ";size,11,5,"; }
wait_until 10 five_bytes || fail "5 typed made the rules \"$(new_rules)\""
choose_in "smartField1:0:1:" MB
five_mb() { new_rules | grep -q ";size,11,5242880,"; }
wait_until 10 five_mb || fail "5 MB made the rules \"$(new_rules)\""
wait_until 5 shows_probe "smartValue1:0:5/MB" || fail "the size editor shows $(grep '^smartValue1' "$probe_file")"
stop_program
[ "$(collection_query "PRAGMA integrity_check")" = ok ] || fail "the collection file is damaged"
echo "smart playlist editor: the range listed, edited to 120-125 and validated, a House list limited to two, its criterion made 3 minutes long and 5 MB big"
