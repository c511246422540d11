#!/usr/bin/env bash
# The remote link as a DJ sets it up: with remote control built in
# (TANDRO_REMOTE_CONTROL=1) Preferences shows "Remote"; turning "Use Remote
# Apps" on starts the link (the stand-in library beside the program, which
# plays the device from a pipe in TANDRO_NOLVA_DIR and logs every call
# there). A tablet "id-7" asks to connect while the page is open; the DJ
# answers "Allow"; the page says "Connected" and the settings file lists
# "id-7". Then, as the tablet would, over HTTP on 127.0.0.1:1077: the
# "itunes" notification answers EMPTY (no iTunes library), "loadA" of the second track loads it on
# deck A (its title reaches the link and the deck shows it), a GET of the
# first track's path returns its bytes, "/etc/passwd" and "/.." the empty
# answer, a broken document "<error>Parsing</error>", a 2 MiB body is
# refused and the next request is answered. After "disconnect" the port
# refuses; "id-9" with the page closed is refused.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack_or_skip

source "$(dirname "$0")/remote_checks.sh"
kept_prefix=remote_link

set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
for n in 1 2 3; do write_beat_wav "$home/Music/track$n.wav" $((110 + n * 5)) 20 440; done
collection_holding "$home/Music/track1.wav" "First Track" "Artist One"
for n in 2 3; do
  sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName)
                              VALUES ('Track Number $n', 'Artist $n', '$home/Music/track$n.wav', 'track$n.wav');" \
    || fail "track $n could not be put into the collection"
done
id_of() { sqlite3 "$collection_file" "SELECT id FROM Music WHERE fullpath = '$home/Music/track$1.wav';"; }
first_id=$(id_of 1) second_id=$(id_of 2) third_id=$(id_of 3)


start_program
wait_for_layout || fail "the skin did not fill the window"
empty_displays A

#------------------------------------------------------------------------------
# The Remote page and the switch
open_remote_page
wait_until 10 grep -q "^text:Use_Remote_Apps" "$probe_file" || wait_until 10 grep -q "Use Remote Apps\|Use_Remote_Apps" "$probe_file" \
  || problem "the page does not say \"Use Remote Apps\""
switch_link_on
wait_until 10 status_says Disconnected || problem "the page does not say \"Disconnected\" with the switch on"

#------------------------------------------------------------------------------
# A tablet asks; the DJ allows it
question="window:Remote_Device"
tell_link "connect Tablet id-7"
wait_for_id part:Allow 30 || fail "the page asked nothing when \"Tablet\" asked to connect"
keep_page() { local x y w h; read -r x y w h _ <<<"$(skin_bounds "$1")"; screenshot "$home/$2.png" "$x" "$y" "$w" "$h"; keep_screenshot "$home/$2.png" "remote_link_$2"; }
keep_page "$question" question
click_id part:Allow
wait_until 20 logged "connect Tablet id-7: accepted" || fail "\"Allow\" did not admit the tablet: $(tail -n 5 "$link_log")"
wait_until 10 status_says Connected || problem "the page does not say \"Connected\""
keep_page "$probe_id" connected
wait_until 10 curl -s --max-time 2 -o /dev/null "$url" || fail "nothing listens on 127.0.0.1:1077 while the tablet is connected"

#------------------------------------------------------------------------------
# Requests
# No iTunes library is shown: the mirror is empty (or still being looked at).
itunes_answer() { post "$(document 1 '<Query_type>notification</Query_type><Notification>itunes</Notification>')"; }
mirror_empty() { [ "$(itunes_answer)" = "<answer_itunes>EMPTY</answer_itunes>" ]; }
wait_until 10 mirror_empty || problem "the itunes notification answered \"$(itunes_answer)\" without a library"

answer=$(post "$(document 2 '<Query_type>full</Query_type><Tab>collection</Tab>')")
started=$SECONDS
answer=$(post "$(document 3 "<Query_type>loadA</Query_type><Track_ID>$second_id</Track_ID>")")
[ -z "$answer" ] || problem "loadA answered \"$answer\" instead of nothing"
wait_until 20 logged "sendMidiSysexTitle [Artist 2" || fail "loadA of track $second_id sent no title of \"Track Number 2\" to the tablet: $(grep Title "$link_log")"
echo "loadA reached the link $((SECONDS - started)) s after the request"
wait_until 30 shows_track A || fail "deck A shows no track after loadA"
keep_deck A remote_link_loaded
grep -F "sendMidiSysexTitle" "$link_log" | tail -n 3

# A preview: the tool dock's previewer plays the third track, which the
# program tells the tablet (MIDI 92 12 7f); "pause" stops it (92 12 00).
answer=$(post "$(document 5 "<Query_type>preview</Query_type><Track_ID>$third_id</Track_ID>")")
[ -z "$answer" ] || problem "preview answered \"$answer\""
wait_until 20 logged "sendMidiMessage 92 12 7f" || problem "the preview of track $third_id did not play: $(grep 'sendMidiMessage 92' "$link_log")"
answer=$(post "$(document 6 '<Query_type>preview</Query_type><Action>pause</Action>')")
wait_until 20 logged "sendMidiMessage 92 12 00" || problem "\"pause\" did not stop the preview: $(grep 'sendMidiMessage 92' "$link_log")"

curl -s --max-time 10 -o "$home/got.wav" "${url}${home#/}/Music/track1.wav" || fail "the GET of track 1 failed"
cmp -s "$home/got.wav" "$home/Music/track1.wav" || problem "the GET of track 1's path did not return its bytes ($(stat -c %s "$home/got.wav") bytes)"
headers=$(curl -s --max-time 10 -D - -o /dev/null "${url}${home#/}/Music/track1.wav")
echo "$headers" | grep -q "^HTTP/1.1 202 Accepted" || problem "the file answer's status: $(echo "$headers" | head -n 1)"
for bad in /etc/passwd "$home/Music" /.. "/../../etc/passwd"; do
  got=$(curl -s --max-time 10 --path-as-is "http://127.0.0.1:1077/${bad#/}")
  [ -z "$got" ] || problem "the GET of \"$bad\" returned $(echo "$got" | wc -c) bytes"
done

answer=$(post "<Nolva_Collection><Query_type>loadA")
[ "$answer" = "<error>Parsing</error>" ] || problem "a broken document answered \"$answer\""
answer=$(curl -s --max-time 10 --data-binary "%" "$url")
[ "$answer" = "<error>Parsing</error>" ] || problem "a lone \"%\" answered \"$answer\""

head -c $((2 * 1024 * 1024)) /dev/zero | tr '\0' 'a' >"$home/big.txt"
big=$(curl -s --max-time 20 -o /dev/null -w '%{http_code}' --data-binary @"$home/big.txt" "$url")
echo "a 2 MiB body: HTTP status \"$big\""
[ "$big" = 413 ] || [ "$big" = 000 ] || problem "a 2 MiB body was answered $big"
answer=$(post "$(document 4 '<Query_type>notification</Query_type><Notification>itunes</Notification>')")
[ "$answer" = "<answer_itunes>EMPTY</answer_itunes>" ] || problem "after the 2 MiB body a request answered \"$answer\""
kill -0 "$pid" || fail "the program ended during the requests"

#------------------------------------------------------------------------------
# The tablet goes; another comes while the page is closed
tell_link disconnect
wait_until 10 port_refuses || fail "port 1077 still answers after the tablet went"
wait_until 10 status_says Disconnected || problem "the page does not say \"Disconnected\" after the tablet went"
stop_program
grep -q "id-7" "$settings_file" || fail "the settings file does not list \"id-7\": $(grep -i nolva "$settings_file")"

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_until 30 bash -c "[ \$(grep -c waitForIPadConnection '$link_log') -ge 2 ]" || fail "the stored switch did not start the link at the second start"
wait_until 10 test -p "$pipe" || fail "no control pipe at the second start"
tell_link "connect Other id-9"
wait_until 20 logged "connect Other id-9: refused" || problem "\"id-9\" was not refused with the page closed: $(tail -n 3 "$link_log")"
port_refuses || problem "port 1077 answers after \"id-9\" was refused"
stop_program
fail_on_problems
echo "the remote link pairs, loads deck A and serves the collection's file"
