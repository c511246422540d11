#!/usr/bin/env bash
# Files a deck cannot play, dropped on deck A while it holds a track: an empty
# file and random bytes named ".mp3". Each brings the "Track Loading Error"
# window, which names the file under "Can't load track: Invalid File."; OK
# closes it and deck A still shows its track's tempo. The window is kept as a
# picture in the build's app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
write_beat_wav "$home/Music/kicks.wav" 120 20 440
: >"$home/Music/empty.mp3"
head -c 200000 /dev/urandom >"$home/Music/random bytes.mp3"

error="Track Loading Error"
error_id="window:${error// /_}"
shown() { is_id_shown "$error_id"; }
gone() { ! is_id_shown "$error_id"; }

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id bpmDisplayA || fail "no tempo display on deck A"
screenshot_id bpmDisplayA "$home/bpm_empty.png"
drop_on_deck A "$home/Music/kicks.wav" || fail "deck A took no drop"
wait_until 60 test -e "$home/Music/Quorvel/Peak/kicks.wav.analysis" || fail "deck A loaded nothing"
differs() { compare -metric AE "$1" "$2" null: 2>/dev/null; [ $? = 1 ]; }   # two pictures
# Deck A's tempo display, which stands still while the deck does, shows the track's tempo.
tempo_shown() { screenshot_id bpmDisplayA "$home/bpm_loaded.png" && differs "$home/bpm_empty.png" "$home/bpm_loaded.png"; }
wait_until 30 tempo_shown || fail "deck A shows no tempo for its track"
# The tempo the deck keeps is the analysis's: read once the collection holds
# the track analysed and the display stands still (ten looks in a row the
# same); a slow program shows a tempo before its analysis ends.
analysed() { [ "$(collection_query "SELECT analysisStatus FROM Music WHERE fileName = 'kicks.wav';")" = EX ]; }
wait_until 60 analysed || fail "the collection does not hold kicks.wav analysed: $(collection_query "SELECT fileName || '=' || analysisStatus FROM Music;" | paste -sd ' ')"
looks_alike=0
stands_still() {
  cp "$home/bpm_loaded.png" "$home/bpm_before.png"
  screenshot_id bpmDisplayA "$home/bpm_loaded.png" || return 1
  if differs "$home/bpm_before.png" "$home/bpm_loaded.png"; then looks_alike=0; else looks_alike=$((looks_alike + 1)); fi
  [ "$looks_alike" -ge 10 ]
}
wait_until 30 stands_still || fail "deck A's tempo display does not stand still"
same_track() { screenshot_id bpmDisplayA "$home/bpm_now.png" && ! differs "$home/bpm_loaded.png" "$home/bpm_now.png"; }

for name in empty.mp3 "random bytes.mp3"; do
  drop_on_deck A "$home/Music/$name" || fail "deck A took no drop of $name"
  wait_until 30 shown || fail "dropping $name showed no \"$error\" window"
  wait_for_window_drawn "$error" || problem "the \"$error\" window is not drawn"
  read -r ex ey ew eh _ <<<"$(skin_bounds "$error_id")"
  screenshot "$home/error.png" "$ex" "$ey" "$ew" "$eh"
  keep_screenshot "$home/error.png" "deck_refuses_${name// /_}"
  answer_window "$error" Return
  wait_until 30 gone || fail "Return did not close the \"$error\" window"
  [ "$(collection_query "SELECT COUNT(*) FROM Music WHERE fileName = '$name';")" = 0 ] \
    || problem "$name went into the collection"
  wait_until 10 same_track || problem "deck A no longer shows its track after $name"
  echo "dropping $name shows the error window, and deck A keeps its track"
done
stop_program
fail_on_problems
