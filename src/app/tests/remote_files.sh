#!/usr/bin/env bash
# The files a paired tablet fetches over HTTP on 127.0.0.1:1077 (the remote
# link check's set-up): the collection holds a track, and, as a hostile
# library leaves them, "<home>/Music/../private.txt", a FIFO and /dev/zero.
# The track's bytes are sent; for each of the others the answer is empty,
# and comes at once (the FIFO is not waited on).
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip

source "$(dirname "$0")/remote_checks.sh"

set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
write_beat_wav "$home/Music/track1.wav" 120 4 440
printf 'not for the tablet\n' >"$home/private.txt"
mkfifo "$home/Music/pipe.mp3" || fail "mkfifo made no FIFO"
collection_holding "$home/Music/track1.wav" "Track 01" "Artist 1"
hostile=("$home/Music/../private.txt" "$home/Music/./private.txt" "$home/Music/pipe.mp3" /dev/zero)
for path in "${hostile[@]}"; do
  sqlite3 "$collection_file" "INSERT INTO Music (name, fullpath, fileName) VALUES ('Hostile', '$path', '$(basename "$path")');" \
    || fail "$path could not be put into the collection"
done

# fetch path: what the server sends for the path, as the tablet asks for it
# (percent-encoded, its dots kept as they stand).
fetch() {
  local target
  target=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]), end="")' "$1")
  curl -s --path-as-is --max-time 5 "http://127.0.0.1:1077$target"
}

start_program
wait_for_layout || fail "the skin did not fill the window"
pair_tablet

fetch "$home/Music/track1.wav" >"$home/fetched.wav"
cmp -s "$home/fetched.wav" "$home/Music/track1.wav" || fail "the stored track was not sent whole ($(stat -c %s "$home/fetched.wav") bytes)"
for path in "${hostile[@]}"; do
  started=$SECONDS
  body=$(fetch "$path")
  [ -z "$body" ] || fail "the server sent $path: \"$(head -c 80 <<<"$body")\""
  [ $((SECONDS - started)) -le 3 ] || fail "the answer for $path took $((SECONDS - started)) s"
done
tell_link "disconnect"
stop_program
