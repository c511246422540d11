#!/usr/bin/env bash
# Paths that are no regular files, as a hostile playlist or a careless drop
# brings them: FIFOs (made with mkfifo, no writer ever comes), links to
# /dev/zero and /dev/stdin, and /proc and /sys entries. An M3U naming them
# beside a good WAV is brought in with File > "Import Playlist...", and a
# FIFO with a link to a device is dropped on "Music" beside another WAV.
# Each time the "File Import" window goes, "Files Not Added" names each of
# them "not a file", and only the WAVs join the collection. Then the program
# quits on SIGTERM within 2 s, and starts again without asking to import
# anything again.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

crate="$home/Crate"
mkdir -p "$crate"
write_beat_wav "$crate/listed tone.wav" 120 4 440
write_beat_wav "$crate/dropped tone.wav" 124 4 550
mkfifo "$crate/listed pipe.mp3" "$crate/dropped pipe.wav" || fail "mkfifo made no FIFO"
ln -s /dev/zero "$crate/zero.flac"
ln -s /dev/stdin "$crate/stdin.wav"
ln -s /proc/self/mem "$crate/memory.mp3"
{
  printf '#EXTM3U\n'
  for entry in "listed pipe.mp3" zero.flac memory.mp3 "listed tone.wav" /proc/self/mem /sys/kernel/address_bits \
    "../../../../../../../../../../proc/self/environ"; do
    printf '#EXTINF:4,%s\n%s\n' "$entry" "$entry"
  done
} >"$crate/hostile.m3u"

probe_text() { grep '^text:' "$probe_file" 2>/dev/null | cut -d' ' -f1 | tr '_' ' '; }
window_says() { probe_text | grep -qF "$1"; }
# not_a_file name...: the "Files Not Added" window names each "not a file".
not_a_file() {
  local name
  wait_until 60 has_window_named "Files Not Added" || fail "no word about the files that were not added"
  for name in "$@"; do
    wait_until 10 window_says "$name: not a file" \
      || fail "\"Files Not Added\" does not call $name \"not a file\": $(probe_text | paste -sd '|')"
  done
}
holds() { [ "$(collection_query "SELECT count(*) FROM Music")" = "$1" ]; }
on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" fifo_files_failure
  keep_file "$app_log" fifo_files_app.log
}

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 60 test -f "$collection_file" || fail "no collection file"

# 1. File > Import Playlist... with the M3U.
read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
open_menu $((mx + 15)) $((my + mh / 2)) || fail "the File menu did not open"
click_menu_entry "Import Playlist..."
# The chooser's title, "Import Playlist *.m3u, *.pls", as a pattern of the window list.
chooser='Import Playlist \*\.m3u, \*\.pls'
wait_until 30 has_window_named "$chooser" || fail "the entry opened no chooser"
wait_until 10 has_focus_named "$chooser" || true
chooser_takes_path "$chooser" "$crate/hostile.m3u" || fail "the chooser did not take the playlist"
not_a_file "listed pipe.mp3" zero.flac memory.mp3
wait_until 30 no_progress_window || fail "the import window stayed: $(progress_window)"
close_not_added fifo_files_playlist_not_added
wait_until 30 holds 1 || fail "the collection holds $(collection_query "SELECT group_concat(fileName, '|') FROM Music") after the playlist"
[ "$(collection_query "SELECT fileName FROM Music")" = "listed tone.wav" ] \
  || fail "the collection holds $(collection_query "SELECT group_concat(fileName, '|') FROM Music")"
[ "$(collection_query "SELECT count(*) FROM PlaylistsTracks")" = 1 ] \
  || fail "the playlist holds $(collection_query "SELECT count(*) FROM PlaylistsTracks") entries, 1 expected"

# 2. A FIFO and a link to /dev/stdin dropped on "Music" with a WAV.
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
drop_files $((cx + 90)) $((cy + 35)) "$crate/dropped pipe.wav" "$crate/stdin.wav" "$crate/dropped tone.wav"
not_a_file "dropped pipe.wav" stdin.wav
wait_until 30 no_progress_window || fail "the import window stayed: $(progress_window)"
close_not_added fifo_files_drop_not_added
wait_until 30 holds 2 || fail "the collection holds $(collection_query "SELECT group_concat(fileName, '|') FROM Music") after the drop"

# 3. SIGTERM is answered within 2 s.
started=$(date +%s%N)
kill -TERM "$pid"
wait_until 30 has_ended "$pid" || { kill -KILL "$pid"; fail "the program did not quit on SIGTERM"; }
wait "$pid"
rc=$?
took=$((($(date +%s%N) - started) / 1000000))
pid=""
echo "the program quit $took ms after SIGTERM"
[ "$rc" = 0 ] || fail "exit code $rc after SIGTERM"
[ "$took" -le 2000 ] || fail "the program took $took ms to quit on SIGTERM, 2000 ms at most"

# 4. The next start asks nothing about an import.
start_program
wait_for_layout || fail "the skin did not fill the window after the restart"
wait_for_id collection || fail "no collection panel after the restart"
settle
has_window_named "Import stopped" && fail "the next start asks to import again"
holds 2 || fail "the collection holds $(collection_query "SELECT count(*) FROM Music") tracks after the restart"
stop_program
