#!/usr/bin/env bash
# CDJ-850, CDJ-400 and CDJ-350 players on the decks, stood in as folders
# (TANDRO_HID_DIR) as in cdj_players.sh; their folders hold "output_length"
# 37, the length of these players' reports.
#
# A generated track is dropped on deck A. A CDJ-850 sends one report: its
# "out" holds line reports with the centred edition, then "Control channel:"
# with "Player A" selected; its browse load button binds it, its play button
# starts deck A (the JACK output is not silent) and its lines list the track's
# title. A CDJ-400 comes: its status reports carry "> Player A? "; its browse
# load on the taken slot moves it to "> Player B? ", a second press binds it to
# deck B. A CDJ-350 plugged third shows "Ctrl channel:" and cannot be bound.
# The CDJ-850 is unplugged; the CDJ-350's selector is turned, its browse load
# binds it to deck A, and its play button stops deck A (the output falls
# silent).
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
out_py="$(dirname "$0")/cdj_out.py"
hid="$home/hid"
mkdir -p "$hid"
export TANDRO_HID_DIR="$hid"
on_failure() {
  grep -i "hid\|cdj" "$app_log" | tail -20
  for d in "$hid"/*/; do [ -f "$d/out" ] && { echo "$d:"; python3 "$out_py" "$d/out" types | sort | uniq -c | tr '\n' ' '; echo; }; done
}

set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
# Long enough to play on through a slow, loaded run.
write_beat_wav "$home/Music/tone.wav" 120 200 440

source "$(dirname "$0")/hid_players.sh"
# These players have no browse gate: byte 4 bit 5 is A29 (browse load), byte
# 1 bit 7 A7 (play). A press is held until the player shows what it did
# (press, in hid_players.sh).
idle() { report "$1" 00; }
load() { local name=$1; shift; press "$name" "00 00 00 00 20" "$@"; }   # name [condition...]
play() { local name=$1; shift; press "$name" "00 80" "$@"; }   # name [condition...]
turn() { selector[$1]=$2; idle "$1"; }
lines() { python3 "$out_py" "$hid/$1/out" lines; }
message() { python3 "$out_py" "$hid/$1/out" message; }
twolines() { python3 "$out_py" "$hid/$1/out" twolines; }
status() { python3 "$out_py" "$hid/$1/out" status; }
output_is_silent() { ! output_is_loud; }

start_program
wait_for_layout || fail "the skin did not fill the window"
drop_and_see_loaded A "$home/Music/tone.wav" || fail "deck A did not load the track"
in_collection() { [ "$(collection_query "SELECT count(*) FROM Music;")" = 1 ]; }
wait_until 90 in_collection || fail "the dropped file is not in the collection"
title=$(collection_query "SELECT name FROM Music;")
analysed() { [ -n "$(collection_query "SELECT analysisStatus FROM Music WHERE analysisStatus = 'EX';")" ]; }
wait_until 60 analysed || echo "the analysis has not ended: $(collection_query "SELECT analysisStatus FROM Music;")"
echo "the track's title: \"$title\""

# The CDJ-850: the edition centred on a heading line, then the choice.
cdj850=08e4-0157-1
plug $cdj850 37
idle $cdj850 || fail "the program did not open the CDJ-850's input"
welcomed() { lines $cdj850 | grep "^0|1|0| *Quorvel$" >/dev/null; }
wait_until 30 welcomed || fail "the CDJ-850 shows no welcome: $(lines $cdj850 | tr '\n' ' ')"
lines $cdj850 | head -n 3
offers_850() { [ "$(lines $cdj850 | tail -n 3 | tr '\n' ' ')" = "0|1|0|Control channel: 1|0|1|Player A 2|0|0|Player B " ]; }
wait_until 30 offers_850 || fail "the CDJ-850 does not offer \"Player A\": $(lines $cdj850 | tail -n 3 | tr '\n' ' ')"
lines $cdj850 | tail -n 3
paused_light() { [[ "$(status "$1")" == *"state=2" ]]; }
load $cdj850 paused_light $cdj850 || fail "the CDJ-850's browse load did not bind it: \"$(status $cdj850)\""
playing_light() { [[ "$(status "$1")" == "play=1 state=1" ]]; }
play $cdj850 playing_light $cdj850 || fail "the CDJ-850's status has no play light: \"$(status $cdj850)\""
wait_until 20 output_is_loud || fail "the CDJ-850's play button did not start deck A"
# Bound, its selector moves through the browser's list, which its lines show
# (a browse load would load the track again and stop the deck).
turn $cdj850 01
lists_title() { lines $cdj850 | grep -F "|$title" >/dev/null; }
wait_until 30 lists_title || fail "the CDJ-850's lines lack the track: $(lines $cdj850 | tail -n 3 | tr '\n' ' ')"
echo "CDJ-850 bound, its lines: $(lines $cdj850 | tail -n 3 | tr '\n' ' ')"
screenshot_window "$home/cdj_small_playing.png" && keep_screenshot "$home/cdj_small_playing.png" cdj_small_players_deck_a

# The CDJ-400 asks for "Player A" though it is taken; a press moves it on.
cdj400=08e4-0143-1
plug $cdj400 37
asks() { [ "$(message $1)" = "$2" ]; }
wait_until 30 asks $cdj400 "> Player A? " || fail "the CDJ-400 does not ask for Player A: \"$(message $cdj400)\""
load $cdj400 asks $cdj400 "> Player B? " || fail "the press on the taken slot did not move to Player B: \"$(message $cdj400)\""
[ -z "$(status $cdj400 | grep 'state=[12]')" ] || fail "the CDJ-400 was bound by the first press"
bound_400() { [[ "$(status $cdj400)" == *"state=2" ]]; }
load $cdj400 bound_400 || fail "the second press did not bind the CDJ-400 to deck B: \"$(status $cdj400)\""
names_track() { [[ "$(message $cdj400)" == *"$title" ]]; }
wait_until 30 names_track || fail "the CDJ-400's text does not name the track: \"$(message $cdj400)\""
echo "CDJ-400 on deck B: \"$(status $cdj400)\", text \"$(message $cdj400)\""
output_is_loud || fail "deck A stopped when the CDJ-400 bound deck B"

# The CDJ-350, third, shows its choice and cannot be bound.
cdj350=08e4-0156-1
plug $cdj350 37
choice_350() { [[ "$(twolines $cdj350)" == "Ctrl channel:|"* ]]; }
wait_until 30 choice_350 || fail "the CDJ-350 shows no choice: \"$(twolines $cdj350)\""
echo "CDJ-350: \"$(twolines $cdj350)\""
load $cdj350
load $cdj350
[ -z "$(status $cdj350 | grep 'state=[12]')" ] || fail "the third player was bound: \"$(status $cdj350)\""

# The CDJ-850 goes; the CDJ-350 turned and pressed takes deck A and stops it.
rm -rf "${hid:?}/$cdj850"
# Its reset reports, logged as not written, come once its deck is released.
unplugged() { grep -q "HID $cdj850 unplugged: report type 1 " "$app_log"; }
wait_until 30 unplugged || fail "the CDJ-850 was not unplugged"
output_is_loud || fail "deck A stopped when its player went"
turn $cdj350 01
offers_a() { [ "$(twolines $cdj350)" = "Ctrl channel:|-Player A" ]; }
wait_until 30 offers_a || fail "the CDJ-350 does not offer the freed Player A: \"$(twolines $cdj350)\""
load $cdj350 playing_light $cdj350 || fail "the CDJ-350 was not bound to the playing deck A: \"$(status $cdj350)\""
shows_track() { [[ "$(twolines $cdj350)" == "^$title|"* ]]; }
wait_until 30 shows_track || fail "the CDJ-350 does not show deck A's track: \"$(twolines $cdj350)\""
play $cdj350 output_is_silent || fail "the CDJ-350's play button did not stop deck A"
echo "CDJ-350 on deck A: \"$(status $cdj350)\", lines \"$(twolines $cdj350)\""

stop_program
echo "a CDJ-850, a CDJ-400 and a CDJ-350 bind to the decks in turn, show their dialogue and play deck A"
