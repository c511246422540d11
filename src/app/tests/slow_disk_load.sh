#!/usr/bin/env bash
# A track loaded from a slow disk while the DJ goes on using the window. The
# program runs over the slow-disk library of tests/support (preloaded): every
# open and every read of a file in $home/Slow takes 1 s, as on a stalled share
# or a stick waking up. "Load in Player A" of a 2 MB FLAC there: the deck
# shows that it loads, and while it does, a click on "File" in the menu bar
# every 1.5 s opens the menu within 1 s; once its file is open the deck holds
# the track and plays it. A WAV and an MP3 from there load onto deck B the
# same way. Then the disk stops answering altogether while a
# second track from it loads onto deck B: the deck shows that it loads, the
# window answers, and a local track loaded onto deck B takes its place at
# once; when the disk answers again, deck B keeps the local track. The disk
# comes back before the quit. Last, the disk finds files at once but gives
# their bytes slowly (10 ms a read): a long WAV from there opens within the
# click and loads onto deck B, and the window answers while the deck loads
# it and its analysis reads it through. The quit ends as usual. The deck's "Loading..."
# display and the decks at the end are kept as pictures in the build's
# app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
kept_prefix=slow_disk_load
source "$(dirname "$0")/deck_checks.sh"

[ -n "${TANDRO_SLOW_DISK:-}" ] && [ -f "$TANDRO_SLOW_DISK" ] || fail "no slow-disk library (TANDRO_SLOW_DISK)"
slow="$home/Slow"
collection="$home/Music/Quorvel/collection.tandrodb"
mkdir -p "$slow" "$home/Music"

# The first start makes the default collection, remembered for the next.
set_window_geometry 0 0 1280 720
start_program
stop_program
[ -f "$collection" ] || fail "no collection was made"

# A 2 MB FLAC (two minutes of kicks over a tone) and a second one on the slow
# disk, a WAV on the local one.
write_beat_wav "$home/slow.wav" 120 120 440
flac -s -f -o "$slow/slow.flac" "$home/slow.wav" || fail "flac could not write the slow disk's track"
write_beat_wav "$home/second.wav" 126 20 660
flac -s -f -o "$slow/second.flac" "$home/second.wav" || fail "flac could not write the second track"
rm -f "$home/slow.wav" "$home/second.wav"
write_beat_wav "$home/Music/local.wav" 98 20 440
# A WAV and an MP3 there too.
write_beat_wav "$slow/slow.wav" 110 30 550
write_beat_wav "$home/short.wav" 100 5 330
lame --quiet -b 128 "$home/short.wav" "$slow/slow.mp3" || fail "lame could not write the slow disk's MP3"
rm -f "$home/short.wav"
# A three-minute WAV (31 MB) there, whose analysis reads it through.
write_beat_wav "$slow/long.wav" 124 180 440
for row in "Slow Tune|Artist One|$slow/slow.flac" "Second Slow Tune|Artist Two|$slow/second.flac" "Local Tune|Artist Three|$home/Music/local.wav" \
           "Slow Wave|Artist Four|$slow/slow.wav" "Slow Layer|Artist Five|$slow/slow.mp3" "Long Wave|Artist Six|$slow/long.wav"; do
  IFS='|' read -r name artist path <<<"$row"
  sqlite3 "$collection" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES ('$name', '$artist', '$path', '$(basename "$path")');" \
    || fail "the track $name could not be put into the collection"
done

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" slow_disk_load_failure
  # Where the window's thread stands when a click went unanswered.
  [ -f "$program_pid_file" ] && kill -0 "$(cat "$program_pid_file")" 2>/dev/null && write_program_stacks "$(cat "$program_pid_file")"
  keep_file "$app_log" slow_disk_load_app.log
  rm -f "$slow/.stall"
}

# The play count and date the history writes into the track's tags at a
# load go on as by default: that write is made on its own thread, which the
# window does not wait for either.

# The disk is fast until the load (the start reads nothing of it a DJ waits
# for); from then on each open and read there takes 1 s.
touch "$slow/.fast"
start_program_on_slow_disk "$slow" 1000
read -r bx by _ bh _ <<<"$(skin_bounds menuBar)"
for id in infoSlotA infoSlotB timeA timeB waveformZoneA waveformZoneB; do
  wait_for_id "$id" || fail "the skin shows no \"$id\""
done
# The music list shows at start, under the decks.
track_rows
for d in A B; do empty_displays $d; done

# menu_choose row entry: the entry (the probe's name, spaces as "_") of the row's menu.
menu_gone() { [ -z "$(menu_entries)" ]; }
menu_choose() {
  local y mx my mw mh try
  y=$(row_y "$1")
  wait_until 10 menu_gone || press_key Escape
  for try in 1 2 3; do
    open_menu "$row_x" "$y" 3 && break
  done
  entry_drawn() {
    read -r mx my mw mh _ <<<"$(skin_bounds "menu:$2")" || return 1
    screenshot "$home/entry.png" "$mx" "$my" "$mw" "$mh" \
      && [ "$(convert "$home/entry.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
  }
  wait_until 10 entry_drawn "$1" "$2" || fail "the menu of row $1 has no \"$2\": $(menu_entries | tr '\n' ',')"
  for try in 1 2 3; do
    xdotool mousemove $((mx + mw / 3)) $((my + mh / 2))
    rest_pointer 0.5
    click $((mx + mw / 3)) $((my + mh / 2)) 1
    nudge
    wait_until 5 menu_gone && return 0
  done
  fail "the menu of row $1 stayed open after \"$2\" was clicked"
}

# A deck that loads shows it in its title display; its time display stays
# as it was until the track is in.
shows_info() { screenshot_id "infoSlot$1" "$home/info$1.png" && differs "$home/empty_infoSlot$1.png" "$home/info$1.png"; }
time_shown() { screenshot_id "time$1" "$home/time$1.png" && differs "$home/empty_time$1.png" "$home/time$1.png"; }

# Each click on "File" must open the menu within 1 s (clicks_answer_until).
menus=0 held=0 worst=0

# The slow FLAC onto deck A.
rm -f "$slow/.fast"
menu_choose 1 Load_in_Player_A
wait_until 10 shows_info A || fail "deck A does not show that it loads"
if ! time_shown A; then
  screenshot_window "$home/loading.png" && keep_screenshot "$home/loading.png" slow_disk_load_loading
  keep_screenshot "$home/infoA.png" slow_disk_load_infoSlotA_loading
  loading_seen=1
fi
clicks_answer_until "deck A loaded its track from the slow disk" time_shown A
[ -n "${loading_seen:-}" ] || echo "deck A held the track at the first look (its file opened within the click)"
play A
screenshot_id timeA "$home/timeA_playing.png" && keep_screenshot "$home/timeA_playing.png" slow_disk_load_timeA_playing

# A WAV and an MP3 from the slow disk onto deck B, each in turn.
for row in 4 5; do
  screenshot_id timeB "$home/timeB_before.png"
  time_changed() { screenshot_id timeB "$home/timeB.png" && differs "$home/timeB_before.png" "$home/timeB.png"; }
  menu_choose $row Load_in_Player_B
  clicks_answer_until "deck B loaded row $row from the slow disk" time_changed
done

# The disk stops answering while its second track loads onto deck B.
touch "$slow/.stall"
screenshot_id infoSlotB "$home/infoB_held.png"
info_changed() { screenshot_id infoSlotB "$home/infoB.png" && differs "$home/infoB_held.png" "$home/infoB.png"; }
menu_choose 2 Load_in_Player_B
wait_until 10 info_changed || fail "deck B does not show that it loads while the disk does not answer"
screenshot_id infoSlotB "$home/infoB_loading.png"
screenshot_id timeB "$home/timeB_stalled.png"
keep_screenshot "$home/infoB_loading.png" slow_disk_load_infoSlotB_stalled
# Deck B keeps the MP3 it holds meanwhile.
stall_clicks() { [ "$menus" -ge 4 ]; }
menus=0
clicks_answer_until "deck B waited for a disk that does not answer" stall_clicks
# A local track takes its place at once.
menu_choose 3 Load_in_Player_B
local_in() { screenshot_id timeB "$home/timeB.png" && differs "$home/timeB_stalled.png" "$home/timeB.png"; }
wait_until 30 local_in || fail "deck B did not take the local track while the slow disk's load hung"
screenshot_id infoSlotB "$home/infoB_local.png"
rm -f "$slow/.stall"
# The hung open ends once the disk answers; the deck keeps the local track.
keeps_local() { screenshot_id infoSlotB "$home/infoB_after.png" && same_picture "$home/infoB_local.png" "$home/infoB_after.png" >/dev/null; }
stays_for 3 keeps_local || fail "deck B gave up the local track when the slow disk answered"
menus=0
clicks_answer_until "the slow disk answered again" stall_clicks

# The disk finds files at once and gives their bytes at 10 ms a read: the long
# WAV's header opens within the click, and the rest (the deck's decode into
# memory, the analysis that reads it through) is read off the window's thread.
echo 10 >"$slow/.reads_ms"
screenshot_id timeB "$home/timeB_before_long.png"
long_in() { screenshot_id timeB "$home/timeB.png" && differs "$home/timeB_before_long.png" "$home/timeB.png"; }
menu_choose 6 Load_in_Player_B
menus=0
clicks_answer_until "deck B loaded a long WAV from a disk at 10 ms a read" long_in
menus=0
clicks_answer_until "deck B's long WAV was read from a disk at 10 ms a read" stall_clicks
rm -f "$slow/.reads_ms"

touch "$slow/.fast"
screenshot_window "$home/decks.png" && keep_screenshot "$home/decks.png" slow_disk_load_decks
stop_program
echo "a 2 MB FLAC loaded from a disk at 1 s a read and played; every click on the menu bar answered within 1 s ($menus menus in the last round, the slowest in ${worst} ms); a hung load was superseded by a local track"
