#!/usr/bin/env bash
# A paired tablet browses the collection as the remote application does,
# over HTTP on 127.0.0.1:1077 (the remote link check's set-up: the stand-in
# library plays the tablet, "Allow" pairs it). The collection holds 30
# tracks in three genres, one with a cover (on slot 1) and one whose tempo is stored as
# 1200, and a playlist "Warm-up"; "itunesLibraryFile" names a library of
# five tracks, and a smart list "Fast". The tablet sees: the playlist list (total 1, then its name),
# the smart list list and the smart list's six tracks in its order,
# the genre level (total 3), a search page of 20 tracks that the same
# request gives no second time, the cover of the second slot (and none on the first), the same
# list built again with its page and the same cover again, the "itunes"
# notification answering YES once the mirror is made and the "itunes" Tab
# listing the five tracks; "loadA" of one of them loads it on deck A. After
# "disconnect" the collection file holds no "Nolva" table and its tempos
# are as they were.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack_or_skip

source "$(dirname "$0")/remote_checks.sh"
kept_prefix=remote_browse

set_window_geometry 0 0 1280 720
mkdir -p "$home/Music" "$home/Songs"
for n in 1 2 3 4 5; do write_beat_wav "$home/Songs/Song $n.wav" $((100 + n * 6)) 20 $((300 + n * 80)); done
write_beat_wav "$home/Music/track1.wav" 120 20 440
collection_holding "$home/Music/track1.wav" "Track 01" "Artist 1"
genres=(House Techno Disco)
for n in $(seq 2 30); do
  genre=${genres[$((n % 3))]}
  bpm=$((90 + n * 2))
  [ "$n" = 30 ] && bpm=1200
  sqlite3 "$collection_file" "INSERT INTO Music (name, artist, genre, bpm, fullpath, fileName)
                              VALUES ('Track $(printf %02d "$n")', 'Artist $n', '$genre', $bpm, '$home/Music/track$n.wav', 'track$n.wav');" \
    || fail "track $n could not be put into the collection"
done
sqlite3 "$collection_file" "UPDATE Music SET genre = 'House' WHERE fullpath = '$home/Music/track1.wav';"
convert -size 120x120 xc:orange +noise Random -depth 8 "$home/cover.png" || fail "no cover picture could be made"
# A cover already looked for (status 1), on a track without a file: the
# program would otherwise look for it in the file and find none.
sqlite3 "$collection_file" "UPDATE Music SET artwork = readfile('$home/cover.png'), artworkStatus = 1 WHERE fullpath = '$home/Music/track2.wav';" \
  || fail "the cover could not be stored"
sqlite3 "$collection_file" "INSERT INTO Playlists (folder, parentID, name) VALUES (0, 0, 'Warm-up');
  INSERT INTO PlaylistsTracks (trackID, playlistID, trackNo)
    SELECT Music.id, Playlists.id, 1 FROM Music, Playlists WHERE Playlists.name = 'Warm-up' AND Music.name = 'Track 05';" \
  || fail "the playlist could not be made"
# A smart list of the tempos 130 to 140: tracks 20 to 25.
sqlite3 "$collection_file" "INSERT INTO SmartPlaylists (folder, parentID, name, rules)
  VALUES (0, 0, 'Fast', CAST('ALL;ON;OFF;bpmAsc;OFF;25;LTR;bpm,15,130,140;' AS BLOB));" \
  || fail "the smart list could not be made"
# The tracks the tablet loads join the collection; these 30 keep their tempos.
tempos_of_thirty() { sqlite3 "$collection_file" "SELECT id, bpm FROM Music WHERE id IN (SELECT id FROM Music ORDER BY id LIMIT 30) ORDER BY id;"; }
tempos_before=$(tempos_of_thirty)

library="$home/Songs/Library.xml"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">'
  echo '<plist version="1.0"><dict><key>Major Version</key><integer>1</integer><key>Tracks</key><dict>'
  for n in 1 2 3 4 5; do
    echo "<key>$n</key><dict><key>Track ID</key><integer>$n</integer><key>Persistent ID</key><string>00000000000000B$n</string>"
    echo "<key>Name</key><string>Song $n</string><key>Artist</key><string>Mirror</string><key>Total Time</key><integer>20000</integer>"
    echo "<key>Location</key><string>file://localhost${home// /%20}/Songs/Song%20$n.wav</string></dict>"
  done
  echo '</dict><key>Playlists</key><array></array></dict></plist>'
} >"$library"
set_setting itunesLibraryFile "$library"

ask() { post "<Nolva_Collection><Request_ID>7</Request_ID>$1</Nolva_Collection>"; }
says() { [[ "$2" == *"$1"* ]]; }

start_program
wait_for_layout || fail "the skin did not fill the window"
empty_displays A

#------------------------------------------------------------------------------
# Pairing, as the remote link check does it
pair_tablet

#------------------------------------------------------------------------------
# Browsing the collection
answer=$(ask '<Query_type>full</Query_type><Tab>collection_playlists</Tab>')
says $'<playlists>\n     <total>1</total>\n</playlists>' "$answer" || problem "the playlist list answered \"$answer\""
ask '<Query_type>setup</Query_type><File_Size>20</File_Size><Cell_Number>0</Cell_Number>' >/dev/null
answer=$(ask "<Query_type>offset</Query_type><Offset type='playlists'>0</Offset>")
says "  <playlist>Warm-up</playlist>" "$answer" || problem "the playlist page answered \"$answer\""

# "Fast" among the program's own smart lists: the page names as many as the total says.
answer=$(ask '<Query_type>full</Query_type><Tab>collection_smartlists</Tab>')
smartlists=$(sed -n 's/.*<total>\([0-9]*\)<\/total>.*/\1/p' <<<"$answer")
[ -n "$smartlists" ] && [ "$smartlists" -ge 1 ] || problem "the smart list list answered \"$answer\""
answer=$(ask "<Query_type>offset</Query_type><Offset type='playlists'>0</Offset>")
says "  <playlist>Fast</playlist>" "$answer" || problem "the smart list page answered \"$answer\""
named=$(grep -c "<playlist>" <<<"$answer")
[ "$named" = "$smartlists" ] || problem "the smart list page names $named lists, the total said $smartlists"
answer=$(ask '<Query_type>full</Query_type><Tab>collection_smartlist_tracks</Tab><Smartlist>Fast</Smartlist>')
says $'<collection>\n     <total>6</total>\n</collection>' "$answer" || problem "the smart list \"Fast\" answered \"$answer\""
page=$(ask "<Query_type>offset</Query_type><Offset type='tracks'>0</Offset>")
names=$(sed -n 's/.*<name>\(.*\)<\/name>.*/\1/p' <<<"$page" | tr '\n' ,)
[ "$names" = "Track 20,Track 21,Track 22,Track 23,Track 24,Track 25," ] || problem "the smart list \"Fast\" lists \"$names\""

ask "<Query_type>criteria</Query_type><Criteria name='1'>genre</Criteria><Criteria name='2'>artist</Criteria><Criteria name='3'>album</Criteria>" >/dev/null
answer=$(ask "<Query_type>full</Query_type><Tab>collection</Tab><Level value=''>1</Level>")
says $'<criterias>\n     <total>3</total>\n</criterias>' "$answer" || problem "the genre level answered \"$answer\""
answer=$(ask "<Query_type>offset</Query_type><Offset type='criterias'>0</Offset>")
for genre in Disco House Techno; do
  says "  <criteria>$genre</criteria>" "$answer" || problem "the genre page does not list $genre: \"$answer\""
done

answer=$(ask '<Query_type>full</Query_type><Tab>collection</Tab><Search></Search><Sort order="asc">name</Sort>')
says $'<collection>\n     <total>30</total>\n</collection>' "$answer" || problem "the search answered \"$answer\""
page=$(ask "<Query_type>offset</Query_type><Offset type='tracks'>0</Offset>")
blocks=$(grep -c "<track id=" <<<"$page")
[ "$blocks" = 20 ] || problem "the search page holds $blocks tracks, not 20"
says "<name>Track 01</name>" "$page" || problem "the first page does not begin with \"Track 01\": $(head -c 400 <<<"$page")"
again=$(ask "<Query_type>offset</Query_type><Offset type='tracks'>0</Offset>")
blocks=$(grep -c "<track id=" <<<"$again")
[ "$blocks" = 0 ] || problem "the same page again holds $blocks tracks"

answer=$(ask '<Query_type>artwork</Query_type><Artwork_Slot>0</Artwork_Slot><Artwork_Slot>1</Artwork_Slot>')
data=$(sed -n "/<artwork id='1'>/,/<\/artwork>/s/.*<data>\(.*\)<\/data>.*/\1/p" <<<"$answer")
[ -n "$data" ] || problem "the cover of slot 1 (\"Track 02\") came without data: $(head -c 300 <<<"$answer")"
echo "$data" | base64 -d >"$home/thumbnail.png" 2>/dev/null
size=$(identify -format '%wx%h' "$home/thumbnail.png" 2>/dev/null)
[ "$size" = 62x61 ] || problem "the cover of slot 1 is \"$size\", not a 62 x 61 picture"
keep_screenshot "$home/thumbnail.png" remote_browse_thumbnail_slot1
says "<artwork id='0'>"$'\n'"        <data></data>" "$answer" || problem "slot 0 (no cover) did not answer empty data"
# The same list asked for again hands its tracks and the same cover out again.
ask '<Query_type>full</Query_type><Tab>collection</Tab><Search></Search><Sort order="asc">name</Sort>' >/dev/null
page=$(ask "<Query_type>offset</Query_type><Offset type='tracks'>0</Offset>")
blocks=$(grep -c "<track id=" <<<"$page")
[ "$blocks" = 20 ] || problem "the list built again gives a page of $blocks tracks, not 20"
answer=$(ask '<Query_type>artwork</Query_type><Artwork_Slot>1</Artwork_Slot>')
again=$(sed -n "/<artwork id='1'>/,/<\/artwork>/s/.*<data>\(.*\)<\/data>.*/\1/p" <<<"$answer")
[ -n "$again" ] && [ "$again" = "$data" ] || problem "the cover of slot 1 came back otherwise the second time: $(head -c 300 <<<"$answer")"

#------------------------------------------------------------------------------
# The iTunes library
mirror_ready() { [ "$(ask '<Query_type>notification</Query_type><Notification>itunes</Notification>')" = "<answer_itunes>YES</answer_itunes>" ]; }
wait_until 5 mirror_ready || fail "the itunes notification did not answer YES within 5 s: $(ask '<Query_type>notification</Query_type><Notification>itunes</Notification>')"
answer=$(ask '<Query_type>full</Query_type><Tab>itunes</Tab><Search></Search>')
says $'<collection>\n     <total>5</total>\n</collection>' "$answer" || problem "the itunes Tab answered \"$answer\""
page=$(ask "<Query_type>offset</Query_type><Offset type='tracks'>0</Offset>")
blocks=$(grep -c "<track id=" <<<"$page")
[ "$blocks" = 5 ] || problem "the itunes page lists $blocks tracks, not 5"
song=$(sed -n 's/.*<tandro_id>\(.*\)<\/tandro_id>.*/\1/p' <<<"$page" | sed -n 3p)
name=$(sed -n 's/.*<name>\(.*\)<\/name>.*/\1/p' <<<"$page" | sed -n 3p)
echo "loading \"$name\" (mirror id $song) on deck A"
answer=$(ask "<Query_type>loadA</Query_type><Track_ID>$song</Track_ID>")
[ -z "$answer" ] || problem "loadA answered \"$answer\""
wait_until 30 logged "sendMidiSysexTitle [Mirror" || fail "loadA of \"$name\" sent no title to the tablet: $(grep Title "$link_log")"
wait_until 30 shows_track A || fail "deck A shows no track after loadA of \"$name\""
keep_deck A remote_browse_itunes_loaded
grep -F "sendMidiSysexTitle" "$link_log" | tail -n 2

#------------------------------------------------------------------------------
# The tablet goes
tell_link disconnect
wait_until 10 port_refuses || fail "port 1077 still answers after the tablet went"
stop_program
left=$(sqlite3 "$collection_file" "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'Nolva%';")
[ -z "$left" ] || problem "the collection file still holds $left"
tempos_after=$(tempos_of_thirty)
[ "$tempos_before" = "$tempos_after" ] || problem "the collection's tempos changed: $(diff <(echo "$tempos_before") <(echo "$tempos_after") | head)"
fail_on_problems
echo "a paired tablet browses lists, criteria, pages, covers and the iTunes mirror"
