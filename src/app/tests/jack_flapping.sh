#!/usr/bin/env bash
# A sound server that goes and comes back every 2 s for a minute while a
# deck plays: the program stays up and answering, each of its boxes about the
# device takes the place of the one before (never more than one open), and
# once the server stays the deck's tone is heard again without a click.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack

track="$home/Music/tone.wav"
mkdir -p "$home/Music"
write_beat_wav "$track" 120 300 440
set_window_geometry 0 0 1280 720
collection_holding "$track" Tone Tester

plays() {
  record_output 0.5 "$home/playing.wav"
  audio_stats "$home/playing.wav" | awk '{ exit !($10 > 0.01) }'
}
boxes() { window_count_named "Tandro DJ Kv"; }

start_program
wait_for_layout || fail "the skin did not fill the window"
choose_from_first_row_menu "Load in Player A"
wait_until 60 test -e "$home/Music/Quorvel/Peak/tone.wav.analysis" || fail "\"Load in Player A\" loaded nothing"
click_id playPauseSlotA
wait_until 30 plays || fail "deck A's tone did not reach the output: $(audio_stats "$home/playing.wav")"

most=0 cycles=0
end=$((SECONDS + 60))
while [ "$SECONDS" -lt "$end" ]; do
  kill -TERM "$jack_pid"; wait "$jack_pid" 2>/dev/null; jack_pid=""
  start_dummy_jack
  cycles=$((cycles + 1))
  has_ended "$pid" && fail "the program ended after $cycles returns of the server"
  n=$(boxes)
  [ "$n" -gt "$most" ] && most=$n
  let_run 2
done
echo "the server went and came back $cycles times; at most $most box(es) open at once"
[ "$most" -le 1 ] || problem "$most boxes about the device were open at once"

# The server stays: the sound comes back by itself.
wait_until 30 plays || fail "after the last return deck A's tone is not heard: $(audio_stats "$home/playing.wav")"
at_most_one_box() { [ "$(boxes)" -le 1 ]; }
wait_until 10 at_most_one_box || problem "$(boxes) boxes are open at the end"
screenshot "$home/end.png"; keep_screenshot "$home/end.png" jack_flapping
echo "the program said the sound was back $(grep -cF 'Sound is back on "system".' "$app_log") times, the device stopped $(grep -cF 'The audio device stopped!' "$app_log") times"
answer_until_gone "Tandro DJ Kv" Return || fail "the last box did not go"
stop_program
fail_on_problems
echo "a server that comes and goes leaves one box and the sound at the end"
