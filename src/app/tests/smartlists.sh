#!/usr/bin/env bash
# Smart playlists in the running program, watched from outside: ten tones of
# distinct pitches in the collection (one titled "DJ's Tool"); the tree's
# "Smartlists" node, its menu's "Create New Smartlist": the new list
# is stored with the default rules and, chosen, shows all ten by title. Between two starts the tones get
# tempi and the list the rules "BPM 115 to 135, lowest first": it then holds
# the six from 115 to 135.004 in that order, again after a further restart,
# and "Load in Player A" on its first row loads the 115-BPM tone, which
# deck A then plays (its 440 Hz heard in the JACK output). A rule that
# "contains" the text "DJ's" lists only that track, and the collection file
# stays whole.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
kept_prefix=smartlists
source "$(dirname "$0")/hearing.sh"
command -v sox >/dev/null || fail "sox is missing (scripts/install-deps installs it)"
start_dummy_jack
set_window_geometry 0 0 1280 720

# The collection with its ten tracks, each a tone file of its own pitch.
start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
# The new collection came with the default smart playlists; this check
# builds its own list in an empty "Smartlists" folder.
sqlite3 "$collection_file" "DELETE FROM SmartPlaylists;" || fail "the default smart playlists could not be removed"
titles=("Alpha" "Bravo" "Charlie" "DJ's Tool" "Echo" "Foxtrot" "Golf" "Hotel" "India" "Juliet")
for i in "${!titles[@]}"; do
  file="$home/Music/tone$i.wav"
  sox -q -n -r 44100 -c 2 -b 16 "$file" synth 3 sine $((220 + 110 * i))
  sql_title=${titles[$i]//\'/\'\'}
  sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName)
                              VALUES ('$sql_title', 'Tone', '$file', 'tone$i.wav');" || fail "track $i not stored"
done

# The tree's nodes ("Tracks" over its three views, "Playlists",
# "Smartlists" with the new list under it) are found by name, read just before each click (a list's
# header band moves the tree).
node_point() {   # name: "x y" of the node's name in the tree
  wait_until 10 tree_node_point "$1" >/dev/null || fail "the tree shows no \"$1\""
  tree_node_point "$1"
}

# shows_list titles: a start, the list chosen in the tree, its table showing
# exactly these titles (spaces as "_") in this order.
shows_list() {
  local sx sy lx ly try
  start_program
  wait_for_layout || fail "the skin did not fill the window"
  wait_for_id collection || fail "no collection panel"
  read -r sx sy <<<"$(node_point Smartlists)"
  click "$sx" "$sy" 1
  settle
  # A click that lands while the tree still moves is made again.
  for try in 1 2 3; do
    read -r lx ly <<<"$(node_point "Untitled Smartlist")"
    click "$lx" "$ly" 1
    wait_until 10 shows_titles "$1" && break
  done
  shows_titles "$1" || fail "the smart playlist shows \"$(probe_titles)\", not \"$1\""
}
set_rules() {
  sqlite3 "$collection_file" "UPDATE SmartPlaylists SET rules = CAST('$1' AS BLOB) WHERE folder = 0;" || fail "the rules were not stored"
}

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 30 shows_rows 10 || fail "the music list shows \"$(probe_titles)\""
read -r sx sy <<<"$(node_point Smartlists)"
click "$sx" "$sy" 1
settle
read -r sx sy <<<"$(node_point Smartlists)"
open_menu "$sx" "$sy" 3 || fail "the Smartlists node's menu did not open"
click_menu_entry "Create New Smartlist"
made() { [ "$(collection_query "SELECT count(*) FROM SmartPlaylists WHERE folder = 0")" = 1 ]; }
wait_until 20 made || fail "no smart playlist was stored"
# The new list stands under its open folder with the default name, chosen,
# its name open for typing; Escape keeps the default name.
rules_now() { collection_query "SELECT name || '=' || CAST(rules AS TEXT) FROM SmartPlaylists WHERE folder = 0"; }
[ "$(rules_now)" = "Untitled Smartlist=ALL;ON;OFF;titleAsc;OFF;25;LTR;" ] || fail "the new list's row: \"$(rules_now)\""
settle
press_key Escape
settle
read -r lx ly <<<"$(node_point "Untitled Smartlist")"
click "$lx" "$ly" 1
# A new smartlist opens with its criteria panel under the tracks; its
# validate button closes it.
validate_shown() { awk '$1 == "smart:validate" && $4 > 0 { print $2 + int($4 / 2), $3 + int($5 / 2); found = 1; exit } END { exit !found }' "$probe_file"; }
wait_until 20 validate_shown || fail "the new list's criteria panel did not open"
read -r vx vy <<<"$(validate_shown)"
click "$vx" "$vy" 1
all_ten="Alpha Bravo Charlie DJ's_Tool Echo Foxtrot Golf Hotel India Juliet"
wait_until 20 shows_titles "$all_ten" || fail "the new smart playlist shows \"$(probe_titles)\""
screenshot_window "$home/all.png"
keep_screenshot "$home/all.png" smartlists_all_by_title
stop_program

# Tempi and the rules of "115 to 135 BPM, lowest first", written between starts.
bpms=(110 114.99 115 120 125 130 135 135.004 136 140)
for i in "${!titles[@]}"; do
  sqlite3 "$collection_file" "UPDATE Music SET bpm = ${bpms[$i]} WHERE fileName = 'tone$i.wav';" || fail "no tempo for track $i"
done
set_rules "ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;"
in_range="Charlie DJ's_Tool Echo Foxtrot Golf Hotel"
shows_list "$in_range"
screenshot_window "$home/range.png"
keep_screenshot "$home/range.png" smartlists_bpm_range
stop_program
[ "$(rules_now)" = "Untitled Smartlist=ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;" ] || fail "the row became \"$(rules_now)\""
shows_list "$in_range"
analysis="$home/Music/Quorvel/Peak/tone2.wav.analysis"
[ -e "$analysis" ] && fail "the 115-BPM tone was analysed before it was loaded"
choose_from_first_row_menu "Load in Player A"
wait_until 60 test -e "$analysis" || fail "\"Load in Player A\" on the first row did not load the 115-BPM tone"
has_window_named "Track Loading Error" && fail "the deck refused the track"
# Deck A plays it: the 440 Hz tone of the 115-BPM track, not its neighbours'
# 330 or 550 Hz (nor the 660 Hz one).
click_id playPauseSlotA
hear played "t440 > -30 && t660 < -50" "deck A does not play the 115-BPM track's 440 Hz tone"
levels=$(tone_levels "$home/played.wav" 0.2 1.5 330 550) || fail "measuring: $levels"
awk '$1 == "tone" && $3 > -50 { bad = 1 } END { exit bad }' <<<"$levels" || fail "a neighbour's tone is heard: $levels"
stop_program

# A "contains" rule whose text holds a single quote.
set_rules "ALL;ON;OFF;titleAsc;OFF;25;LTR;name,19,\"DJ''s\",\"\";"
shows_list "DJ's_Tool"
stop_program
[ "$(collection_query "PRAGMA integrity_check")" = ok ] || fail "the collection file is damaged"
[ "$(collection_query "SELECT count(*) FROM Music")" = 10 ] || fail "the collection lost tracks"
echo "smart playlists: created from the menu, ten by title, six by tempo across two restarts, the first played, one by a quoted text"
