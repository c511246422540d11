#!/usr/bin/env bash
# A hostile rekordbox library, brought in with File > "Import Third Party
# Database...": beside one real WAV its locations climb out of the music
# folder to /etc/passwd and /etc/shadow through ".." chains, name devices,
# /proc and /sys entries, a FIFO, a link to a FIFO and a folder, a text file
# and a program, and one WAV that is not there; its playlist names the WAV,
# /etc/passwd and the FIFO. Seen from outside: the collection file holds the
# WAV and the missing WAV (for relocation), nothing else, and the playlist
# only the WAV; the end message and the log count ten entries that are not
# files and four that are not track files. Then, a tablet paired, the server
# sends the WAV, but not /etc/passwd, whether asked for as a path of the
# import or as one an earlier import left in the collection.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
kept_prefix=hostile_library
source "$(dirname "$0")/collection_checks.sh"
source "$(dirname "$0")/remote_checks.sh"
set_window_geometry 0 0 1280 720

music="$home/Music"
mkdir -p "$music/Crate"
write_beat_wav "$music/real.wav" 120 4 440
mkfifo "$music/pipe.wav" || fail "mkfifo made no FIFO"
ln -s "$music/pipe.wav" "$music/link.mp3"
printf 'liner notes\n' >"$music/notes.txt"
printf 'MZ not a track\n' >"$music/setup.exe"
[ -e /etc/passwd ] && [ -e /etc/shadow ] && [ -e /proc/cpuinfo ] && [ -e /sys/kernel/notes ] || fail "this system lacks a file the check names"

# An earlier import, before the door judged, left /etc/hostname in the
# collection.
collection_holding /etc/hostname "Earlier" "Hostile"

# location path: the rekordbox location of the path, as rekordbox writes it.
location() { python3 -c 'import sys, urllib.parse; print("file://localhost" + urllib.parse.quote(sys.argv[1]), end="")' "$1"; }
not_files=(/dev/stdin /dev/urandom /dev/zero /proc/self/mem /proc/self/environ /proc/cpuinfo /sys/kernel/notes
           "$music/pipe.wav" "$music/link.mp3" "$music/Crate")
entries=("$(location "$music/real.wav")" "file://localhost/../../../../etc/passwd"
         "$(location "$music")/../../../../../etc/shadow" "$(location "$music/notes.txt")" "$(location "$music/setup.exe")"
         "$(location "$music/gone.wav")")
for path in "${not_files[@]}"; do entries+=("$(location "$path")"); done
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<DJ_PLAYLISTS Version="1.0.0">\n'
  printf '<PRODUCT Name="rekordbox" Version="6.8.2" Company="AlphaTheta"/>\n<COLLECTION Entries="%d">\n' "${#entries[@]}"
  id=0
  for entry in "${entries[@]}"; do
    id=$((id + 1))
    printf '<TRACK TrackID="%d" Name="Entry %d" Artist="Nobody" Kind="WAV File" TotalTime="4" AverageBpm="120.00" Location="%s"/>\n' \
      "$id" "$id" "$entry"
  done
  printf '</COLLECTION>\n<PLAYLISTS><NODE Type="0" Name="ROOT" Count="1">\n'
  printf '<NODE Name="Hostile Set" Type="1" KeyType="0" Entries="3"><TRACK Key="2"/><TRACK Key="1"/><TRACK Key="7"/></NODE>\n'
  printf '</NODE></PLAYLISTS></DJ_PLAYLISTS>\n'
} >"$home/rekordbox.xml"

query() { collection_query "$1"; }
on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" hostile_library_failure
  keep_file "$app_log" hostile_library_app.log
}

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
import_file "$home/rekordbox.xml"
wait_until 60 window_says "14 entries of the collection were not imported:" \
  || fail "no end message counting the entries left out: $(probe_text | paste -sd '|')"
for said in "10 entries are not files" "4 entries are not track files"; do
  window_says "$said" || fail "the end message does not say \"$said\": $(probe_text | paste -sd '|')"
done
read -r qx qy <<<"$(window_origin "Import Third Party Database")"; read -r qw qh <<<"$(window_size "Import Third Party Database")"
screenshot "$home/refused.png" "$qx" "$qy" "$qw" "$qh"
keep_screenshot "$home/refused.png" hostile_library_refused
answer_until_gone "Import Third Party Database" Return 30 || fail "the end message did not close"
import_logged '10 entries are not files: not imported ("Entry 7", "Entry 8", "Entry 9", ...)'
import_logged '4 entries are not track files: not imported ("Entry 2", "Entry 3", "Entry 4", ...)'
wait_for_paths "/etc/hostname|$music/gone.wav|$music/real.wav"
in_set() { query "SELECT group_concat(fullpath, '|') FROM (SELECT m.fullpath FROM PlaylistsTracks t JOIN Music m ON m.id = t.trackID
                  JOIN Playlists p ON p.id = t.playlistID WHERE p.name = 'Hostile Set' ORDER BY t.trackNo)"; }
[ "$(in_set)" = "$music/real.wav" ] || fail "\"Hostile Set\" holds $(in_set)"
screenshot_window "$home/imported.png"
keep_screenshot "$home/imported.png" hostile_library_imported

# The tablet's fetches: the track whole, no system file.
fetch() {
  local target
  target=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]), end="")' "$1")
  curl -s --path-as-is --max-time 5 "http://127.0.0.1:1077$target"
}
pair_tablet
fetch "$music/real.wav" >"$home/fetched.wav"
cmp -s "$home/fetched.wav" "$music/real.wav" || fail "the stored track was not sent whole ($(stat -c %s "$home/fetched.wav") bytes)"
for path in /etc/passwd /etc/hostname /etc/shadow /proc/self/environ "$music/notes.txt" "$music/../../../../../etc/passwd"; do
  body=$(fetch "$path")
  [ -z "$body" ] || fail "the server sent $path: \"$(head -c 80 <<<"$body")\""
done
tell_link "disconnect"
assert_log_lacks "JUCE Assertion" "ThreadSanitizer" "runtime error"
stop_program
echo "a hostile library brings only its WAV and its missing WAV, counts the rest as not files and not track files, and no system file is sent"
