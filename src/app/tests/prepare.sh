#!/usr/bin/env bash
# Played entries leave the Prepare list in the running program. Five tracks
# A to E are selected in the track list and put into the Prepare list from
# their menu ("Add to Prepare"); each is then loaded into deck A from its
# row's menu ("Load in Player A"), one after another. Of the entries loaded
# the list keeps the last one and the three loaded before it: after E the
# collection's PrepareTracks table holds B, C, D and E.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
kept_prefix=prepare
source "$(dirname "$0")/hearing.sh"
source "$(dirname "$0")/deck_checks.sh"
source "$(dirname "$0")/row_menus.sh"

collection="$home/Music/Quorvel/collection.tandrodb"
names=(A B C D E)

set_window_geometry 0 0 1280 720
start_program
stop_program
[ -f "$collection" ] || fail "no collection was made"
mkdir -p "$home/Music"
for n in "${!names[@]}"; do
  write_tone "$home/Music/${names[$n]}.wav" $((330 + 60 * n)) 10
  sqlite3 "$collection" "INSERT INTO Music (name, artist, fullpath, fileName)
                         VALUES ('Prepared Track ${names[$n]}', 'Tester', '$home/Music/${names[$n]}.wav', '${names[$n]}.wav');" \
    || fail "the tracks could not be put into the collection"
done
prepared() {
  collection_query "SELECT group_concat(name, ',') FROM (SELECT substr(m.name, 16) AS name FROM PrepareTracks p JOIN Music m ON m.id = p.trackID ORDER BY m.name)"
}

start_program
wait_for_layout || fail "the skin did not fill the window"
table_rows
select_rows 1 5
open_row_menu 5 || step_failed menu "the rows' menu did not open"
choose Add_to_Prepare
all_prepared() { [ "$(prepared)" = "A,B,C,D,E" ]; }
wait_until 20 all_prepared || step_failed prepare "the Prepare list holds \"$(prepared)\", not A to E"

# The rows show A to E from the top: each is loaded in turn, once deck A
# shows another track than before.
empty_displays A
for n in 1 2 3 4 5; do
  cp "$home/empty_infoSlotA.png" "$home/before_infoSlotA.png"
  click "$row_x" "$(row_y "$n")" 1
  nudge
  open_row_menu "$n" || step_failed menu "the menu of row $n did not open"
  choose Load_in_Player_A
  new_title() { screenshot_id infoSlotA "$home/now_infoSlotA.png" && differs "$home/before_infoSlotA.png" "$home/now_infoSlotA.png"; }
  wait_until 30 new_title || step_failed load "deck A shows no new track after row $n"
  cp "$home/now_infoSlotA.png" "$home/empty_infoSlotA.png"
  echo "row $n loaded: the Prepare list holds $(prepared)"
done
pruned() { [ "$(prepared)" = "B,C,D,E" ]; }
wait_until 20 pruned || step_failed prepare "after A to E were loaded the Prepare list holds \"$(prepared)\", not B to E"
stop_program
echo "the Prepare list keeps the last four entries loaded"
