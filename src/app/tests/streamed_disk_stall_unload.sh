#!/usr/bin/env bash
# A track taken off a deck while its disk stalls. "Audio Cache Limit" 0
# makes every track stream; deck A plays a FLAC from $home/Slow, where the
# slow-disk library makes every read take 5 s, or (the .stall marker) never
# return, while deck B plays a 660 Hz tone from the local disk, recorded.
# While deck A's read-ahead thread waits in such a read, the DJ pauses deck A
# (a playing deck refuses a load) and loads a local track onto it through
# its row's menu: every click on "File" in the menu bar meanwhile
# opens the menu within 1 s, deck B's tone has no gap and no click (a step
# where the recorder saw the sound server overrun, on a loaded machine, is
# told apart: tone_unbroken), and the local track plays on deck A. Then, with that read that never returns still
# under way, the quit ends within its bound (15 s).
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
kept_prefix=streamed_disk_stall_unload
source "$(dirname "$0")/hearing.sh"
source "$(dirname "$0")/deck_checks.sh"
source "$(dirname "$0")/collection_checks.sh"

slow="$home/Slow"
mkdir -p "$home/Music"
# Deck A's tracks: kicks only, so that what is heard above 300 Hz is deck B's tone.
kicks_flac "$slow/stalled.flac"
write_beat_wav "$home/Music/local.wav" 124 60
write_beat_wav "$home/Music/b660.wav" 126 240 660 0.25
set_window_geometry 0 0 1280 720
collection_holding "$home/Music/b660.wav" "Tone 660" Tester
sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES
  ('Stalled FLAC', 'Tester', '$slow/stalled.flac', 'stalled.flac'), ('Local Beat', 'Tester', '$home/Music/local.wav', 'local.wav');" \
  || fail "the tracks could not be put into the collection"
set_setting "Audio Cache Limit" 0
set_setting masterVolume 0.5

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" "${kept_prefix}_failure"
  keep_file "$app_log" "${kept_prefix}_app.log"
  rm -f "$slow/.stall"
}

# The disk is fast for the loads; a round makes it slow.
touch "$slow/.fast"
start_program_on_slow_disk "$slow" 5000
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
row_x=$((cx + 900))
read -r bx by _ bh _ <<<"$(skin_bounds menuBar)"
for id in infoSlotA infoSlotB peakviewA; do wait_for_id "$id" || fail "the skin shows no \"$id\""; done
screenshot_id infoSlotA "$home/empty_infoSlotA.png"

load_title "Tone 660" B
play B

# clicks_answer count what: that many clicks on "File", 1.5 s apart; each
# must open the menu within 1 s.
answer_bound_ms=1000
menus=0 held=0 worst=0
clicks_answer() {
  local n
  for ((n = 0; n < $1; n++)); do
    click_menu_bar
    [ "$answered" = menu ] || step_failed "$2" "a click on the menu bar was not answered within 1 s (${took} ms) while $2"
    count_menu_bar_answer
    local rest=$((1500 - ($(date +%s%N) - started) / 1000000))
    [ "$rest" -gt 0 ] && let_run "$(awk -v ms="$rest" 'BEGIN { printf "%.3f", ms / 1000 }')"
  done
}

# a_plays: deck A's time display changes within a second.
a_plays() {
  screenshot_id timeA "$home/timeA_then.png"
  let_run 1
  screenshot_id timeA "$home/timeA_now.png"
  differs "$home/timeA_then.png" "$home/timeA_now.png"
}
# local_on_a: deck A's title display changed from the stalled track's to another.
local_on_a() {
  screenshot_id infoSlotA "$home/now_infoSlotA.png" && differs "$home/infoA_stalled.png" "$home/now_infoSlotA.png" \
    && ! same_picture "$home/empty_infoSlotA.png" "$home/now_infoSlotA.png" >/dev/null
}

# stalled_round name marker: deck A plays the FLAC; the slow disk turns slow
# (marker .slow: 5 s a read) or stops answering (.stall); once deck A's
# read-ahead waits in a read, the DJ pauses deck A and loads the local track
# over the FLAC; the window answers, deck B's tone is unbroken, and the local
# track plays.
stalled_round() {
  local name=$1 marker=$2
  touch "$slow/.fast"
  rm -f "$slow/.stall"
  load_title "Stalled FLAC" A
  play A
  start_recording "$home/$name.wav"
  record_until 2
  [ "$marker" = .stall ] && touch "$slow/.stall"
  rm -f "$slow/.fast"
  # A jump to three quarters of the track (a click on its overview): what
  # the track's reader holds of the file already (the waveform's reads) is
  # behind, and the read-ahead reads the disk at once.
  read -r ox oy ow oh _ <<<"$(skin_bounds peakviewA)"
  click $((ox + ow * 3 / 4)) $((oy + oh / 2)) 1
  wait_until 30 read_ahead_waits || step_failed "$name" "deck A's read-ahead never waited for the slow disk"
  # A playing deck refuses a load (the security setting): the DJ pauses it
  # first, its read-ahead still waiting in the read.
  pause A
  read_ahead_waits || step_failed "$name" "deck A's read-ahead no longer waits for the slow disk"
  screenshot_id infoSlotA "$home/infoA_stalled.png"
  choose_row_entry "$(row_of "Local Beat")" Load_in_Player_A || step_failed "$name" "the local track's menu did not offer \"Load in Player A\""
  wait_until 10 no_menu || press_key Escape
  clicks_answer 4 "deck A's track was taken off its stalled disk ($name)"
  wait_until 30 local_on_a || step_failed "$name" "deck A did not take the local track"
  a_plays || play A
  xdotool mousemove 5 700
  settle
  screenshot_window "$home/$name.png" && keep_screenshot "$home/$name.png" "${kept_prefix}_$name"
  record_until "$(awk -v m="$(recording_mark)" 'BEGIN { print m + 2 }')"
  stop_recording
  tone_unbroken "$home/$name.wav" || step_failed "$name" "deck B's tone broke while deck A's track was taken off its stalled disk"
  keep_recording "$home/$name.wav"
}

stalled_round slow_read .slow
pause A
stalled_round stalled_read .stall
pause A

# The quit while the read under way of the FLAC taken off deck A never
# returns (.stall stays until the program has ended): its read-ahead thread
# still waits in it.
read_ahead_waits || fail "no read-ahead waits for the stalled disk at the quit"
started_quit=$SECONDS
stop_program
quit_took=$((SECONDS - started_quit))
rm -f "$slow/.stall"
[ "$quit_took" -le 15 ] || fail "the quit took ${quit_took} s while a read of the stalled disk was under way"
fail_on_problems
echo "deck A's track taken off its stalled disk (5 s a read, and a read that never returns) by loading a local track over it: every click answered within 1 s (slowest ${worst} ms), deck B's tone unbroken, the local track played; the quit took ${quit_took} s with a read still stalled"
