#!/usr/bin/env bash
# The play history in the running program, watched from outside: a fresh
# home whose settings name history sessions "%Y-%m-%d %H-%M", two tracks.
# "Alpha" goes onto deck A from its row's menu and plays 3 s, then "Beta"
# replaces it on deck A and stays unplayed. The collection file then holds
# the History rows of the year, the month and one session named by the
# pattern, one entry (Alpha, deck "A" loaded by hand, a play time of about 3 s that is its
# stop minus start time), and a play count of 1 on both tracks. "New Session"
# from the History node's menu ends the session (Beta's unplayed entry goes)
# and starts a second one, which the next load fills. "Export to Playlists"
# on the first session makes a playlist holding Alpha under "Playlists"
# (the tree kept as a picture); "Delete History" on it, answered "OK",
# takes its row and its entry.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
kept_prefix=history
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack
# Tall enough for the tree with the default smart playlists open above History.
set_window_geometry 0 0 1280 1040
set_setting "History Naming Pattern" "%Y-%m-%d %H-%M"
# A playing deck takes the next track (the safety that refuses it is off).
set_setting "Security Mode" 0

start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
write_beat_wav "$home/Music/alpha.wav" 120 30 440
write_beat_wav "$home/Music/beta.wav" 126 30 660
for t in Alpha Beta; do
  sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName)
                              VALUES ('$t', 'Tester', '$home/Music/${t,,}.wav', '${t,,}.wav');" || fail "track $t not stored"
done

on_failure() {
  screenshot_window "$home/failed.png" && keep_screenshot "$home/failed.png" history_failed
  grep "^treeNode:" "$probe_file"
}

# load_on_a title: the row's menu, "Load in Player A"; waits until the deck
# has told the history (the track's play count grew).
plays() { collection_query "SELECT ifnull(counter, 0) FROM Music WHERE name = '$1'"; }
load_on_a() {
  local x y before
  before=$(plays "$1")
  wait_until 10 has_no_menu || press_key Escape
  read -r x y <<<"$(row_point "$1")" || fail "no row \"$1\": $(probe_titles)"
  click "$x" "$y" 1
  open_menu "$x" "$y" 3 || fail "the menu of \"$1\" did not open"
  click_menu_entry "Load in Player A"
  counted() { [ "$(plays "$1")" -gt "$before" ]; }
  wait_until 60 counted "$1" || fail "loading \"$1\" counted no play ($(plays "$1"))"
}

# node_point name [last]: "x y" of the (first, or last) tree node shown with
# that name (spaces as "_").
node_point() {
  awk -v id="treeNode:$1" -v last="${2:-}" '$1 == id { p = ($2 + 30) " " ($3 + int($5 / 2)); found = 1; if (last == "") exit }
                                            END { if (found) print p; exit !found }' "$probe_file"
}
node_shown() { node_point "$1" >/dev/null; }
# select_node name [last]: clicks the node and waits for the tree to settle
# (choosing a folder takes the list's header band away, so the tree moves
# up); a folder opens under it.
select_node() {
  wait_until 20 node_shown "$1" || fail "the tree shows no \"$1\": $(tree_nodes)"
  local x y
  read -r x y <<<"$(node_point "$1" "${2:-}")"
  click "$x" "$y" 1
  settle
}
# open_node folder child: the folder chosen until the child shows under it.
open_node() {
  local try
  for try in 1 2 3; do
    node_shown "$2" && return 0
    select_node "$1"
    wait_until 10 node_shown "$2" && return 0
  done
  fail "\"$2\" does not show under \"$1\": $(tree_nodes)"
}
# node_menu name entry [last]: the node chosen, then its menu's entry.
node_menu() {
  wait_until 10 has_no_menu || press_key Escape
  select_node "$1" "${3:-}"
  local x y
  read -r x y <<<"$(node_point "$1" "${3:-}")"
  open_menu "$x" "$y" 3 || fail "the menu of \"$1\" did not open"
  click_menu_entry "$2"
}

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 30 shows_rows 2 || fail "the music list shows \"$(probe_titles)\""
load_on_a Alpha
wait_until 60 shows_tempo bpmDisplayA || fail "deck A shows no tempo: Alpha was not loaded"
start_playing A
let_run 3
load_on_a Beta

sessions() { collection_query "SELECT count(*) FROM History WHERE folder = 0"; }
[ "$(collection_query "SELECT group_concat(name, '|') FROM (SELECT name FROM History WHERE folder = 1 ORDER BY id)")" = "$(date +%Y)|$(date +%B)" ] \
  || fail "the folders are \"$(collection_query "SELECT group_concat(name, '|') FROM History WHERE folder = 1")\""
first=$(collection_query "SELECT name FROM History WHERE folder = 0")
[[ "$first" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}-[0-9]{2}$ ]] || fail "the session is named \"$first\""
closed() { [ "$(collection_query "SELECT count(*) FROM HistoryTracks WHERE stopTime > 0")" = 1 ]; }
wait_until 20 closed || fail "Alpha's entry has no stop time"
read -r player mode took duration <<<"$(collection_query "SELECT t.player, t.mixMode, t.stopTime - t.startTime, t.playDuration FROM HistoryTracks t
                                                  JOIN Music m ON m.id = t.trackID WHERE m.name = 'Alpha'" | tr '|' ' ')"
[ "$player" = A ] || fail "Alpha's entry names the deck \"$player\""
[ "$mode" = Manual ] || fail "Alpha's entry names the mix mode \"$mode\""
awk -v t="$took" -v d="$duration" 'BEGIN { exit !(t >= 2 && t <= 12 && d - t > -1.01 && d - t < 1.01) }' \
  || fail "Alpha played $duration s, its stop minus start time is $took s"
[ "$(collection_query "SELECT group_concat(counter) FROM (SELECT counter FROM Music ORDER BY id)")" = "1,1" ] || fail "the play counts are not 1 and 1"

# "New Session" from the History node's menu: Beta's unplayed entry goes and
# a second session is there at once; the next load goes into it.
node_menu History "New Session"
two() { [ "$(sessions)" = 2 ]; }
wait_until 20 two || fail "\"New Session\" gave $(sessions) sessions"
[ "$(collection_query "SELECT count(*) FROM HistoryTracks")" = 1 ] || fail "Beta's unplayed entry stayed"
select_node Tracks
wait_until 30 shows_rows 2 || fail "the music list shows \"$(probe_titles)\" again"
load_on_a Alpha
second_holds() {
  [ "$(collection_query "SELECT count(*) FROM HistoryTracks t JOIN History h ON h.id = t.playlistID WHERE h.name <> '$first'")" = 1 ]
}
wait_until 20 second_holds || fail "the load did not go into the second session"

# The first session in the tree: History, its year, its month, then the
# session (newest first, so the second one is shown above it).
first_node=${first// /_}
open_node History "$(date +%Y)"
open_node "$(date +%Y)" "$(date +%B)"
open_node "$(date +%B)" "$first_node"
node_menu "$first_node" "Export to Playlists"
exported() {
  [ "$(collection_query "SELECT group_concat(m.name) FROM PlaylistsTracks t JOIN Playlists p ON p.id = t.playlistID
                         JOIN Music m ON m.id = t.trackID WHERE p.parentID = 1342177280 AND p.name = '$first'")" = Alpha ]
}
wait_until 60 exported || fail "no playlist \"$first\" holding Alpha under Playlists"
# The playlist shows under "Playlists", above the session of the same name.
named_twice() { [ "$(grep -c "^treeNode:$first_node " "$probe_file")" = 2 ]; }
for try in 1 2 3; do
  named_twice && break
  select_node Playlists
  wait_until 10 named_twice && break
done
named_twice || fail "the tree shows no playlist \"$first\": $(tree_nodes)"
screenshot_window "$home/tree.png"
keep_screenshot "$home/tree.png" history_exported

# "Delete History", answered "OK": the session's row and its entry go.
node_menu "$first_node" "Delete History" last
wait_until 20 has_window_named Delete || fail "no question before the deletion"
# A key can be lost as the question takes the keyboard: it is answered
# until it closes.
answer_until_gone Delete Return 30 || fail "Return did not close the question before the deletion"
gone() { [ "$(collection_query "SELECT count(*) FROM History WHERE name = '$first' AND folder = 0")" = 0 ]; }
# As long as the export is given: the checked build on a loaded machine is
# several times slower. Still stored, the sessions left say whether another
# one went in its place.
wait_until 60 gone \
  || fail "the session is still stored; the sessions: $(collection_query "SELECT group_concat(name, '|') FROM History WHERE folder = 0")"
[ "$(collection_query "SELECT count(*) FROM HistoryTracks")" = 1 ] || fail "the deleted session's entry stayed"
[ "$(collection_query "SELECT count(*) FROM Playlists WHERE name = '$first'")" = 1 ] || fail "the exported playlist went with it"
stop_program
echo "history: sessions under year and month, one entry per played load, a new session from the menu, exported and deleted"
