#!/usr/bin/env bash
# Deck A's cue point in the running program, kept with the track. A 120 BPM
# kick track whose kicks name their beats by their levels (cue_kicks.py) is
# loaded on deck A; it plays a moment and is paused, which arms the cue
# button; a click on "Cue" sets the cue point there (on the nearest beat).
# The track is loaded from its row's menu.
# Played on for 2 s, a click on "Cue" takes the deck back to the cue point
# and a click on play starts it from there again: in the recorded JACK output
# both stretches start on the same beat, the cue point's, with the kicks
# 500 ms apart. The collection file holds the cue point (the "cueLoops" blob,
# slot 8). After a quit (SIGTERM) and a new start the track, loaded on deck
# A again, waits at its cue point: played, it starts on that beat.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack
here="$(cd "$(dirname "$0")" && pwd)"
track="$home/Music/cuekicks.wav"
mkdir -p "$home/Music"
python3 "$here/cue_kicks.py" write "$track" 120 20 || fail "the kick track could not be written"

play() { press playPauseSlotA timeA; }
pause() { press playPauseSlotA playPauseSlotA; }

# stored_cue: the cue point (ms) the collection file holds for the track.
stored_cue() { python3 "$here/cue_kicks.py" cue "$(collection_query "SELECT hex(cueLoops) FROM Music")"; }
has_stored_cue() { [ "$(stored_cue)" != none ]; }

# segments file: the stretches the recording played, one line each.
segments() { python3 "$here/cue_kicks.py" segments "$1" | tee -a "$home/segments.txt"; }

# keep_recording file: a failed step's recording goes to the build's
# app-screenshots folder as cue_<name>.
keep_recording() { keep_file "$1" "cue_$(basename "$1")"; }

# play_last_stretch: deck A plays 2 s and is paused; the recording ends.
play_last_stretch() {
  play
  sleep 2
  pause
  sleep 0.5
  stop_recording
}

# stretches file count: the stretches the recording played, in $found;
# fails unless there are that many.
stretches() {
  mapfile -t found < <(segments "$1")
  [ "${#found[@]}" = "$2" ] || { keep_recording "$1"; fail "$(basename "$1") holds ${#found[@]} stretches, not $2: ${found[*]}"; }
}

# check_segment file line beat: the stretch starts on that beat (mod 8) and
# its kicks come every 500 ms.
check_segment() {
  local _s i _st start _b beat _k kicks _p period problem=
  read -r _s i _st start _b beat _k kicks _p period <<<"$2"
  [ "$beat" = "$3" ] || problem="starts on beat $beat, not on beat $3"
  [ "$kicks" -ge 2 ] || problem="played $kicks kicks"
  awk -v p="$period" 'BEGIN { exit !(p > 498 && p < 502) }' || problem="has its kicks $period ms apart"
  [ -z "$problem" ] || { keep_recording "$1"; fail "stretch $i of $(basename "$1") $problem ($2)"; }
}

# The first start makes the collection; the track is put into it before the next.
set_window_geometry 0 0 1280 720
start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES ('Cue Kicks', 'Tester', '$track', 'cuekicks.wav');" \
  || fail "the track could not be put into the collection"

start_program
load_on_deck_a
echo "loaded; the cue point is set and played"
start_recording "$home/first.wav"
play
sleep 1.8
pause
sleep 2                          # the paused deck arms its cue button
click_id cuePauseSlotA           # sets the cue point here
if ! wait_until 20 has_stored_cue; then
  screenshot_window "$home/window.png" && keep_screenshot "$home/window.png" cue_not_set
  fail "the collection file holds no cue point after \"Cue\""
fi
cue=$(stored_cue)
play
sleep 2
press cuePauseSlotA playPauseSlotA   # back to the cue point, paused
sleep 0.5
screenshot_window "$home/returned.png" && keep_screenshot "$home/returned.png" cue_returned
play_last_stretch
stretches "$home/first.wav" 3
# The cue point lies on a beat (the grid's, every 500 ms from 0).
beat=$(awk -v c="$cue" 'BEGIN { b = c / 500; n = int(b + 0.5); if (c < 400 || (b - n) * 500 > 30 || (n - b) * 500 > 30) exit 1; print n % 8 }') \
  || fail "the cue point $cue ms does not lie on a beat after the first"
check_segment "$home/first.wav" "${found[0]}" 0
check_segment "$home/first.wav" "${found[1]}" "$beat"
check_segment "$home/first.wav" "${found[2]}" "$beat"
stop_program
[ "$(stored_cue)" = "$cue" ] || fail "after the quit the collection file holds the cue point $(stored_cue), not $cue"

# A new start: the track loaded again waits at its cue point.
start_program
load_on_deck_a
echo "loaded again after the restart"
screenshot_id timeA "$home/time.png" && keep_screenshot "$home/time.png" cue_point_time
start_recording "$home/second.wav"
play_last_stretch
stretches "$home/second.wav" 1
check_segment "$home/second.wav" "${found[0]}" "$beat"
stop_program
echo "the cue point at $cue ms took the deck back and came back with the track"
