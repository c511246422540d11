#!/usr/bin/env bash
# Deck B's waveform while deck A's disk stalls. "Audio Cache Limit" 0 makes
# every track stream; deck A plays a FLAC from $home/Slow, where the
# slow-disk library makes every read take 5 s, or (the .stall marker) never
# return. Once deck A's read-ahead waits in such a read after a jump (the
# jump asks deck A's waveform for that part of the file too), the DJ loads a
# local tone onto deck B: deck B's scrolling waveform fills with its band
# (the part right of the play head included) within 20 s, while deck A's
# read still waits, and its overview shows the tone's peaks. Each round is a start of its own; its quit ends within
# its bound (15 s) with the read under way.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
kept_prefix=streamed_disk_stall_waveform
source "$(dirname "$0")/deck_checks.sh"
source "$(dirname "$0")/collection_checks.sh"

slow="$home/Slow"
mkdir -p "$home/Music"
kicks_flac "$slow/stalled.flac"
write_beat_wav "$home/Music/b660.wav" 126 240 660 0.25
write_beat_wav "$home/Music/b440.wav" 126 240 440 0.25
set_window_geometry 0 0 1280 720
collection_holding "$home/Music/b660.wav" "Tone 660" Tester
sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES
  ('Stalled FLAC', 'Tester', '$slow/stalled.flac', 'stalled.flac'), ('Tone 440', 'Tester', '$home/Music/b440.wav', 'b440.wav');" \
  || fail "the tracks could not be put into the collection"
set_setting "Audio Cache Limit" 0

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" "${kept_prefix}_failure"
  keep_file "$app_log" "${kept_prefix}_app.log"
  rm -f "$slow/.stall"
}

# waveform_share letter [part]: the share of the deck's waveform zone (its
# right half, past the play head, with "right") in the deck's colour.
waveform_share() {
  screenshot_id "waveformZone$1" "$home/zone$1.png" || { echo 0; return; }
  if [ "${2:-}" = right ]; then
    convert "$home/zone$1.png" -gravity East -crop 50%x100%+0+0 +repage "$home/zone$1.png"
  fi
  deck_share "$home/zone$1.png" "$1"
}
# drawn letter: the deck's waveform shows its band over the zone's right half
# (a tone's band fills some 6 % of it; the grid's marks alone under 1 %, a
# chunk of the file some 0.7 %).
drawn() {
  awk -v r="$(waveform_share "$1" right)" 'BEGIN { exit !(r > 0.03) }'
}

# stalled_round name marker title: the slow disk turns slow (.slow: 5 s a
# read) or stops answering (.stall) under deck A's FLAC; then deck B loads
# the local track, not analysed yet: its load analyses it, and its overview
# shows its peaks.
# deck_a_read_waits: a read of deck A's file waits in the slow disk, its
# read-ahead's or its waveform's (whichever met the disk first: the other
# waits for that read's lock; a slower, sanitized build often has the
# waveform first). Deck B's track is on the local disk.
deck_a_read_waits() {
  local t
  read_ahead_waits && return 0
  for t in /proc/"$pid"/task/*; do
    [ "$(cat "$t/comm" 2>/dev/null)" = AsyncAudioRead ] && grep -q nanosleep "$t/wchan" 2>/dev/null && return 0
  done
  return 1
}

stalled_round() {
  local name=$1 marker=$2 title=$3 started took
  touch "$slow/.fast"
  rm -f "$slow/.stall"
  start_program_on_slow_disk "$slow" 5000
  for id in peakviewA waveformZoneA waveformZoneB infoSlotB; do wait_for_id "$id" || fail "the skin shows no \"$id\""; done
  read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
  row_x=$((cx + 900))
  screenshot_id waveformZoneB "$home/empty_zoneB.png"
  deck_b_drawn() { screenshot_id waveformZoneB "$home/now_zoneB.png" && differs "$home/empty_zoneB.png" "$home/now_zoneB.png" && drawn B; }
  deck_b_drawn && fail "deck B's empty waveform zone counts as drawn (share $(waveform_share B))"

  load_title "Stalled FLAC" A
  play A
  [ "$marker" = .stall ] && touch "$slow/.stall"
  rm -f "$slow/.fast"
  # A jump to three quarters of the track: deck A's read-ahead and its
  # waveform read that part of the file at once.
  read -r ox oy ow oh _ <<<"$(skin_bounds peakviewA)"
  click $((ox + ow * 3 / 4)) $((oy + oh / 2)) 1
  wait_until 30 deck_a_read_waits || fail "deck A's reads never waited for the slow disk ($name)"

  started=$(now_ms)
  load_title "$title" B
  wait_until 20 deck_b_drawn || fail "deck B's waveform was not drawn within 20 s of its load while deck A's disk stalled ($name; share $(waveform_share B), right of the play head $(waveform_share B right))"
  took=$(($(now_ms) - started))
  deck_a_read_waits || fail "deck A's reads no longer waited for the slow disk when deck B's waveform was drawn ($name)"
  keep_screenshot "$home/now_zoneB.png" "${kept_prefix}_${name}_waveformZoneB"
  # The overview: a steady tone's peaks are one grey band (the empty strip is near black).
  overview_b_drawn() { screenshot_id peakviewB "$home/now_peakviewB.png" && [ "$(convert "$home/now_peakviewB.png" -format '%[fx:mean>0.2]' info:)" = 1 ]; }
  wait_until 40 overview_b_drawn || fail "deck B's overview showed no peaks within 40 s of its load while deck A's disk stalled ($name)"
  xdotool mousemove 5 700
  screenshot_window "$home/$name.png" && keep_screenshot "$home/$name.png" "${kept_prefix}_$name"
  echo "$name: deck B's waveform drawn $took ms after its load was chosen (share $(waveform_share B), right of the play head $(waveform_share B right))"

  local started_quit=$SECONDS quit_took
  stop_program
  quit_took=$((SECONDS - started_quit))
  rm -f "$slow/.stall"
  [ "$quit_took" -le 15 ] || fail "the quit took ${quit_took} s while a read of the stalled disk was under way ($name)"
}

stalled_round slow_read .slow "Tone 660"
stalled_round stalled_read .stall "Tone 440"
fail_on_problems
echo "deck B's waveform and overview drawn while deck A's disk took 5 s a read and while a read of it never returned; both quits ended within 15 s"
