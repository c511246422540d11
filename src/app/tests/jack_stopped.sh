#!/usr/bin/env bash
# The sound server stops while a deck plays: the program says that the audio
# device stopped, nothing hangs, the collection keeps its track, and a quit
# still ends with exit code 0.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack

track="$home/Music/tone.wav"
mkdir -p "$home/Music"
write_beat_wav "$track" 120 30 440

set_window_geometry 0 0 1280 720
collection_holding "$track" Tone Tester

start_program
wait_for_layout || fail "the skin did not fill the window"
choose_from_first_row_menu "Load in Player A"
has_window_named "Track Loading Error" && fail "the deck refused the track"

# Deck A plays: the tone reaches the output.
plays() {
  record_output 0.5 "$home/playing.wav"
  audio_stats "$home/playing.wav" | awk '{ exit !($10 > 0.01) }'
}
# The deck analyses the track it loads: the analysis file shows the load.
wait_until 60 test -e "$home/Music/Quorvel/Peak/tone.wav.analysis" || fail "\"Load in Player A\" loaded nothing"
click_id playPauseSlotA
wait_until 30 plays || fail "deck A's tone did not reach the output: $(audio_stats "$home/playing.wav")"

# The server goes while the deck plays.
kill -TERM "$jack_pid"
wait "$jack_pid" 2>/dev/null
jack_pid=""
# The warning is a box titled with the program's name.
wait_for_window_drawn "Tandro DJ Kv" || { screenshot "$home/stopped.png"; keep_screenshot "$home/stopped.png" jack_stopped; fail "no word that the audio device stopped"; }
screenshot "$home/stopped.png"
keep_screenshot "$home/stopped.png" jack_stopped
has_ended "$pid" && fail "the program ended when the sound server stopped"

# Still answering: the window takes a click and the collection is there.
click_id playPauseSlotA
[ "$(collection_query "SELECT name FROM Music WHERE fileName = 'tone.wav';")" = Tone ] || fail "the collection lost its track"
stop_program
[ "$(collection_query "SELECT count(*) FROM Music;")" = 1 ] || fail "the collection changed on the way out"
echo "the stopped device is reported and the program goes on"
