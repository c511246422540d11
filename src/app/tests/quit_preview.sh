#!/usr/bin/env bash
# Quitting while a track pre-listens: a generated 440 Hz track previews on
# the headphone pair (the tool dock's "ON/OFF", as preview.sh does, the tone
# present in the recorded headphone output); File > Quit, answered Yes, stops
# the preview first: the trace file's "quit 5" line says the preview was
# stopped and comes before "quit 7" (the decks unloaded), and the program
# exits with 0. A second start quit with no preview playing says there was
# none.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip -r 44100 -p 512 -P 6 -C 4
kept_prefix=quit_preview
source "$(dirname "$0")/hearing.sh"

set_window_geometry 0 0 1280 720
track="$home/Music/tone.wav"
collection_holding "$track" "Quit Tone" "Tone Artist"
write_tone "$track" 440 30
set_setting routingMode 1
# A failure keeps the trace file with the pictures.
on_failure() { keep_file "$TANDRO_TRACE_FILE" quit_preview_trace.txt; }

export TANDRO_TRACE_FILE="$home/trace.txt"
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_for_id ON/OFF || fail "the tool dock shows no preview panel"
read -r row_x row_y <<<"$(first_row_point)"
panel_enabled() { local e; read -r _ _ _ _ _ e <<<"$(skin_bounds ON/OFF)" && [ "$e" = 1 ]; }
click "$row_x" "$row_y" 1
wait_until 10 panel_enabled || fail "selecting the track did not enable the preview panel"
click_id ON/OFF
heard() {
  record_output 1.5 "$home/cue.wav" '^TandroDeck:out_[34]$'
  local level
  level=$(tone_levels "$home/cue.wav" 0.2 1.5 440 | awk '$2 == 440 { print $3 }')
  echo "headphones: 440 Hz $level dB"
  awk -v a="$level" 'BEGIN { exit !(a > -20) }'
}
wait_until 20 heard || step_failed cue "the headphones do not play the track"

question="Quit Tandro DJ Kv?"
asked() { is_id_shown "window:${question// /_}"; }
read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
open_menu $((mx + 15)) $((my + mh / 2)) || fail "clicking \"File\" opened no menu"
click_menu_entry "Quit"
wait_until 30 asked || fail "File > Quit asked no \"$question\""
answer_window "$question" Return
wait_until 120 has_ended "$pid" || fail "Yes did not end the program"
wait "$pid"
rc=$?
pid=""
[ "$rc" = 0 ] || fail "exit code $rc"

# line_of step: the trace file's line number of the step.
line_of() { grep -n "^qv_program 0 $1: " "$TANDRO_TRACE_FILE" | head -n 1 | cut -d: -f1; }
grep "^qv_program 0 quit " "$TANDRO_TRACE_FILE"
grep -q "^qv_program 0 quit 5: preview stopped$" "$TANDRO_TRACE_FILE" \
  || fail "quit step 5 does not say the preview was stopped: $(grep 'quit 5:' "$TANDRO_TRACE_FILE")"
five=$(line_of "quit 5") seven=$(line_of "quit 7")
[ -n "$five" ] && [ -n "$seven" ] && [ "$five" -lt "$seven" ] || fail "quit step 5 (line $five) does not come before step 7 (line $seven)"

# Without a preview playing, the quit trace's preview line says there was none.
export TANDRO_TRACE_FILE="$home/trace2.txt"
start_program
wait_for_layout || fail "the skin did not fill the window at the second start"
stop_program
grep -q "^qv_program 0 quit 5: no preview was playing$" "$TANDRO_TRACE_FILE" \
  || fail "quit step 5 of a quit without a preview says: $(grep 'quit 5:' "$TANDRO_TRACE_FILE")"
echo "the preview stopped first at the quit (step 5 before step 7), exit code 0; without one, step 5 says so"
