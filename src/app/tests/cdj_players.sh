#!/usr/bin/env bash
# CDJ-2000 and CDJ-900 players on the decks. The machine has no HID devices,
# so the players stand in as folders (TANDRO_HID_DIR): a sub-folder
# "08e4-014a-1" is a plugged CDJ-2000, its FIFO "in" takes the player's
# 21-byte input reports and its file "out" collects the 65-byte reports the
# program sends; removing the folder unplugs the player.
#
# A generated track is dropped on deck A (it is then in the browser too). A
# CDJ-2000 sends one report: within 1 s its "out" holds the browse list with
# the title line, after 1000 ms the choice with "Player A" selected; its
# browse load button (A29 with B23) binds it; its play button (A7) starts
# deck A (the JACK output is not silent) and the next status report carries
# the play light; its browse list holds the track's title. A second CDJ-2000
# comes and is turned to "Player B". A CDJ-900 then offers "Player B" and
# binds to deck B (its browse load loads the track there: its title text
# names it), and the bound CDJ-2000 then shows the browser's icon as its
# picture (the track table has none of its own). The second CDJ-2000, its
# slot now taken, stays in its choice.
# Unplugging the first CDJ-2000 logs its reset reports; the second one,
# confirmed on "Player B" (taken), moves to "Player A" instead of binding, and
# a second press binds it to deck A (its status shows deck A playing).
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
out_py="$(dirname "$0")/cdj_out.py"
hid="$home/hid"
mkdir -p "$hid"
export TANDRO_HID_DIR="$hid"
on_failure() {
  grep -i "hid\|cdj" "$app_log" | tail -20
  for d in "$hid"/*/; do [ -f "$d/out" ] && { echo "$d:"; python3 "$out_py" "$d/out" browse | tail -3; }; done
}

set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
write_beat_wav "$home/Music/tone.wav" 120 60 440

source "$(dirname "$0")/hid_players.sh"
# The bytes of the controls: byte 4 bit 5 is A29 (browse load), byte 1 bit 7
# A7 (play), byte 7 bit 7 B23 (the browse gate), bytes 11-12 the selector.
# A press is held until the player shows what it did (press, in
# hid_players.sh).
idle() { report "$1" 00 00 00 00 00 00 00 80; }
load() { local name=$1; shift; press "$name" "00 00 00 00 20 00 00 80" "$@"; }   # name condition...
play() { local name=$1; shift; press "$name" "00 80 00 00 00 00 00 80" "$@"; }   # name condition...
turn() { selector[$1]=$2; idle "$1"; }   # name counter (hex)
browse() { python3 "$out_py" "$hid/$1/out" browse; }
last_browse() { browse "$1" | tail -n 1; }
status() { python3 "$out_py" "$hid/$1/out" status; }
is_bound() { [ -n "$(status "$1")" ]; }   # a bound player gets status reports
has_browse() { [ -n "$(browse "$1")" ]; }
choice_on() { [[ "$(last_browse "$1")" == "$2|"*"Choose control channel:|Player A|Player B" ]]; }

start_program
wait_for_layout || fail "the skin did not fill the window"
drop_and_see_loaded A "$home/Music/tone.wav" || fail "deck A did not load the track"
in_collection() { [ "$(collection_query "SELECT count(*) FROM Music;")" = 1 ]; }
refused() { has_window_named "Track Loading Error" && echo " (deck A refused it)"; }
wait_until 30 in_collection || fail "the dropped file is not in the collection: $(collection_query "SELECT count(*), group_concat(fileName) FROM Music;")$(refused)"
title=$(collection_query "SELECT name FROM Music;")
# The track's analysis is done before the players come (its results are
# written on the message thread, which would hold the players' first update).
analysed() { [ -n "$(collection_query "SELECT analysisStatus FROM Music WHERE analysisStatus = 'EX';")" ]; }
wait_until 60 analysed || echo "the analysis has not ended: $(collection_query "SELECT analysisStatus FROM Music;")"
echo "the track's title: \"$title\""

# The first CDJ-2000: the title line within 1 s of its first report.
cdj_a=08e4-014a-1
plug $cdj_a
report $cdj_a 00 || fail "the program did not open the CDJ-2000's input"
sent=$(date +%s%N)
wait_until 30 has_browse $cdj_a || fail "the CDJ-2000 got no browse list: $(python3 "$out_py" "$hid/$cdj_a/out" types | sort | uniq -c | tr '\n' ' ')"
shown_ms=$((($(date +%s%N) - sent) / 1000000))
welcome=$(browse $cdj_a | head -n 1)
echo "welcome after ${shown_ms} ms: \"$welcome\""
[ "$shown_ms" -le 1000 ] || fail "the welcome came after $shown_ms ms"
[[ "$welcome" == "-1|"*"Quorvel Tandro" ]] || fail "the welcome is not the title line: \"$welcome\""
wait_until 30 choice_on $cdj_a 2 || fail "no choice on \"Player A\": \"$(last_browse $cdj_a)\""
choice_ms=$((($(date +%s%N) - sent) / 1000000))
echo "choice after ${choice_ms} ms: \"$(last_browse $cdj_a)\""
[ "$choice_ms" -ge 900 ] || fail "the choice came after only $choice_ms ms"

# Bound by its browse load button; its play button starts deck A.
load $cdj_a is_bound $cdj_a || fail "the CDJ-2000's browse load did not bind it: \"$(last_browse $cdj_a)\""
playing_light() { [[ "$(status "$1")" == "play=1 state=1" ]]; }
playing_light $cdj_a && fail "the play light was on before the play button"
play $cdj_a playing_light $cdj_a || fail "the status report has no play light: \"$(status $cdj_a)\""
wait_until 20 output_is_loud || fail "the CDJ-2000's play button did not start deck A"
screenshot_window "$home/cdj_playing.png" && keep_screenshot "$home/cdj_playing.png" cdj_players_deck_a
lists_title() { [[ "$(last_browse "$1")" == *"|$title"* ]]; }
wait_until 30 lists_title $cdj_a || fail "the CDJ-2000's browse list lacks the track: \"$(last_browse $cdj_a)\""
echo "bound CDJ-2000's browse list: \"$(last_browse $cdj_a)\""

# A second CDJ-2000, turned to the free "Player B" (slot A is taken).
cdj_c=08e4-014a-2
plug $cdj_c
idle $cdj_c || fail "the program did not open the second CDJ-2000's input"
wait_until 30 choice_on $cdj_c 2 || fail "the second CDJ-2000 shows no choice: \"$(last_browse $cdj_c)\""
turn $cdj_c 01
wait_until 30 choice_on $cdj_c 3 || fail "turning did not select \"Player B\": \"$(last_browse $cdj_c)\""

# The CDJ-900 offers "Player B" and binds to deck B.
cdj_b=08e4-014b-1
plug $cdj_b
idle $cdj_b || fail "the program did not open the CDJ-900's input"
wait_until 30 choice_on $cdj_b 3 || fail "the CDJ-900 does not offer \"Player B\": \"$(last_browse $cdj_b)\""
load $cdj_b is_bound $cdj_b || fail "the CDJ-900's browse load did not bind it: \"$(last_browse $cdj_b)\""
text_of() { python3 "$out_py" "$hid/$1/out" text 2; }
loaded_b() { [ "$(text_of $cdj_b)" = "$title" ]; }
# Bound, its selector picks the track and its browse load loads it into its
# deck, deck B.
wait_until 30 lists_title $cdj_b || fail "the CDJ-900's browse list lacks the track: \"$(last_browse $cdj_b)\""
turn $cdj_b 01
load $cdj_b loaded_b || fail "the CDJ-900 did not load deck B: its title text is \"$(text_of $cdj_b)\""
echo "CDJ-900 on deck B: browse list \"$(last_browse $cdj_b)\", title text \"$(text_of $cdj_b)\""

# The browsing moved the list's selection: the bound CDJ-2000 shows the
# picture of what is browsed. The track table has none of its own, so it is
# the browser's icon, a grey record on dark grey, scaled to 80 by 80, not the
# list's title written out.
artwork="$home/cdj_artwork.jpg"
has_artwork() { python3 "$out_py" "$hid/$cdj_a/out" artwork "$artwork"; }
wait_until 30 has_artwork || fail "the CDJ-2000 got no picture: $(python3 "$out_py" "$hid/$cdj_a/out" types | sort | uniq -c | tr '\n' ' ')"
keep_file "$artwork" cdj_players_artwork.jpg
grey_at() { convert "$artwork" -colorspace Gray -format "%[fx:int(255 * p{$1,$2} + 0.5)]" info:; }
[ "$(identify -format '%wx%h' "$artwork")" = 80x80 ] || fail "the picture is $(identify -format '%wx%h' "$artwork"), not 80 by 80"
for spot in "2 2 42 the_sleeve" "40 60 20 the_record" "40 47 106 the_label"; do
  read -r px py want what <<<"$spot"
  got=$(grey_at "$px" "$py")
  [ "$got" -ge $((want - 8)) ] && [ "$got" -le $((want + 8)) ] \
    || fail "the picture at $px,$py (${what//_/ }) is grey $got, not about $want: not the browser's icon"
done

# The second CDJ-2000 is now a third player: both slots are taken, it stays
# in its choice.
choice_on $cdj_c 3 || fail "the third player left its choice: \"$(last_browse $cdj_c)\""
[ -z "$(status $cdj_c)" ] || fail "the third player was bound: \"$(status $cdj_c)\""

# Unplugging the first CDJ-2000: its reset reports are logged as not written.
rm -rf "${hid:?}/$cdj_a"
reset_logged() {
  local t
  for t in 1 2 3 4 6 0 17 18 19; do
    grep -q "HID $cdj_a unplugged: report type $t " "$app_log" || return 1
  done
}
wait_until 30 reset_logged || fail "the unplugged CDJ-2000's reset reports were not logged"
grep "HID $cdj_a unplugged" "$app_log" | head -n 3

# Confirmed on the taken "Player B", the second CDJ-2000 moves to "Player A";
# the next press binds it to deck A, whose play it shows.
load $cdj_c choice_on $cdj_c 2 || fail "the press on a taken slot did not move to \"Player A\": \"$(last_browse $cdj_c)\""
playing_light $cdj_c && fail "the press on a taken slot bound the player"
load $cdj_c playing_light $cdj_c || fail "the second press did not bind deck A: \"$(status $cdj_c)\""
output_is_loud || fail "deck A stopped"

stop_program
echo "two CDJ-2000s and a CDJ-900 bind to the decks, play and browse, and one unplugged frees its deck"
