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
start_dummy_jack
here="$(cd "$(dirname "$0")" && pwd)"
kept_prefix=cue
source "$here/hearing.sh"
source "$here/deck_checks.sh"
track="$home/Music/cuekicks.wav"
mkdir -p "$home/Music"
python3 "$here/cue_kicks.py" write "$track" 120 20 || fail "the kick track could not be written"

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
start_playing A
let_run 1.8
pause A
wait_until 20 stands_still A || fail "deck A's time still runs after the pause"   # the paused deck arms its cue button
click_id cuePauseSlotA           # sets the cue point here
if ! wait_until 20 has_stored_cue; then
  screenshot_window "$home/window.png" && keep_screenshot "$home/window.png" cue_not_set
  fail "the collection file holds no cue point after \"Cue\""
fi
cue=$(stored_cue)
start_playing A
let_run 2
press cuePauseSlotA playPauseSlotA   # back to the cue point, paused
record_for 0.5                   # the paused deck's silence between two stretches
screenshot_window "$home/returned.png" && keep_screenshot "$home/returned.png" cue_returned
play_last_stretch A
# The cue point lies on a beat (the grid's, every 500 ms from 0).
beat=$(awk -v c="$cue" 'BEGIN { b = c / 500; n = int(b + 0.5); if (c < 400 || (b - n) * 500 > 30 || (n - b) * 500 > 30) exit 1; print n % 8 }') \
  || fail "the cue point $cue ms does not lie on a beat after the first"
# A held "Cue" previews the cue point; on a busy machine the click that set it
# can reach the program as a press and a release far enough apart for that:
# one kick on the cue's beat before the stretch played from it.
mapfile -t found < <(segments "$home/first.wav")
if [ "${#found[@]}" = 4 ]; then
  read -r _ _ _ _ _ preview_beat _ preview_kicks _ <<<"${found[1]}"
  if [ "$preview_beat" = "$beat" ] && [ "$preview_kicks" = 1 ]; then
    echo "the click on \"Cue\" was held long enough to preview one kick: ${found[1]}"
    found=("${found[0]}" "${found[2]}" "${found[3]}")
  fi
fi
[ "${#found[@]}" = 3 ] || { keep_recording "$home/first.wav"; fail "first.wav holds ${#found[@]} stretches, not 3: ${found[*]}"; }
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
play_last_stretch A
stretches "$home/second.wav" 1
check_segment "$home/second.wav" "${found[0]}" "$beat"
stop_program
echo "the cue point at $cue ms took the deck back and came back with the track"
