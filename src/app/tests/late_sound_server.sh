#!/usr/bin/env bash
# A sound server started after the program is picked up by itself: a start
# whose stored JACK device ("system") is missing says so once in its box,
# which tells that the device is opened as soon as it answers. The server
# comes 5 s after the start, under the same name: without a click the
# program's ports are there within 5 s, its box now says "Sound is back on
# "system"." (once), and a deck's tone is heard in the recording.
#
# With "hung": the server is there but hangs (stopped by SIGSTOP) when the
# program starts, so that a client's open waits on it for good. The start
# waits for its question once (3 s), tries the device no more, shows its
# window at most 3.5 s later than a start with the server does, and says the
# same; the server let go 5 s after the start is picked up as a late one is.
#
# With "fresh": the program has never had a device (no first start with the
# server); its box says that none is open, and the server that comes is the
# device opened (the cards' empty type, made current at the start, kept it
# from opening).
source "$(dirname "$0")/app_test_lib.sh"
mode=${2:-late}
start_dummy_jack -r 44100 -p 512

tone_collection

# A first start with the server stores its device.
if [ "$mode" = fresh ]; then
  # The collection's making started the program once: what it stored of
  # the device goes.
  sed -i '/audioOutputDeviceName/d' "$settings_file"
  grep -q 'audioOutputDeviceName' "$settings_file" && fail "a device is still stored"
else
  timed_start
  with_server_ms=$took_ms
  wait_for_layout || fail "the skin did not fill the window"
  stop_program
  grep -q 'audioOutputDeviceName="system"' "$settings_file" || fail "the first start stored no JACK device"
fi

if [ "$mode" = hung ]; then
  # A stopped server takes no signal but SIGCONT: it is let go before the
  # harness ends it, however the check ends.
  trap 'kill -CONT "$jack_pid" 2>/dev/null; harness_cleanup' EXIT
  kill -STOP "$jack_pid"
else
  # The server is gone when the program starts.
  kill -TERM "$jack_pid"
  wait "$jack_pid" 2>/dev/null
  jack_pid=""
fi
started=$SECONDS
timed_start
echo "the main window came $took_ms ms after the start"
if [ "$mode" = hung ]; then
  # The question is waited for once and the device not tried again: a try
  # more (after its pause) would find the same unanswered question.
  tries=$(grep -c "The audio device did not open at the start (try " "$app_log")
  waits=$(grep -c "The JACK server \".*\" does not answer within " "$app_log")
  [ "$tries" = 1 ] || problem "the start tried the device $tries times, not once: $(grep 'did not open at the start' "$app_log" | tr '\n' ' ')"
  [ "$waits" = 1 ] || problem "the start waited $waits times for the server, not once: $(grep 'does not answer' "$app_log" | tr '\n' ' ')"
  later=$((took_ms - with_server_ms))
  echo "the window came $later ms later than with the server ($with_server_ms ms)"
  [ "$later" -le 3500 ] || problem "the window came $later ms later than with the server: the question waits 3 s, and nothing else"
fi
told_missing() {
  if [ "$mode" = fresh ]; then
    box_says "Tandro DJ Kv" "Couldn't open an output device!\n\nCan't start device.\n\nNo audio device is open. Start or connect one: it is opened by itself as soon as it answers."
  else
    box_says "Tandro DJ Kv" "Couldn't open an output device!\n\nCan't start device.\n\nThe audio device \"system\" is missing. No audio device is open. Start or connect it: it is opened by itself as soon as it answers."
  fi
}
wait_until 30 told_missing || { screenshot "$home/missing.png"; keep_screenshot "$home/missing.png" "${mode}_sound_server_missing"; fail "the start does not say that \"system\" is missing and is waited for: $(grep '^text:Tandro_DJ_Kv\.' "$probe_file")"; }
screenshot "$home/missing.png"
keep_screenshot "$home/missing.png" "${mode}_sound_server_missing"

# The server comes 5 s after the start; nothing is clicked.
left=$((5 - (SECONDS - started)))
[ "$left" -gt 0 ] && let_run "$left"
if [ "$mode" = hung ]; then kill -CONT "$jack_pid"; else start_dummy_jack -r 44100 -p 512; fi
up=$(date +%s.%N)
has_ports() { JACK_NO_START_SERVER=1 timeout 10 jack_lsp 2>/dev/null | grep -q '^TandroDeck:out_1$'; }
wait_until 30 has_ports || fail "the program's ports did not come after the server: $(JACK_NO_START_SERVER=1 timeout 10 jack_lsp 2>&1 | head -n 12 | tr '\n' ' ')"
took=$(awk -v u="$up" -v n="$(date +%s.%N)" 'BEGIN { printf "%.2f", n - u }')
echo "the program's ports came $took s after the server"
awk -v t="$took" 'BEGIN { exit !(t <= 5.0) }' || problem "the ports came $took s after the server, not within 5 s"

told_back() { grep -qF 'Sound is back on "system".' "$app_log"; }
wait_until 10 told_back || problem "the program does not say that the sound is back"
wait_until 10 box_says "Tandro DJ Kv" 'Sound is back on "system".' || problem "the box does not say that the sound is back: $(grep '^text:Tandro_DJ_Kv\.' "$probe_file")"
[ "$(window_count_named "Tandro DJ Kv")" = 1 ] || problem "$(window_count_named "Tandro DJ Kv") boxes are open, not one"
screenshot "$home/back.png"
keep_screenshot "$home/back.png" "${mode}_sound_server_back"
answer_until_gone "Tandro DJ Kv" Return || fail "the box that says the sound is back did not go"

# A deck plays through the device opened late.
choose_from_first_row_menu "Load in Player A"
wait_until 60 test -e "$home/Music/Quorvel/Peak/tone.wav.analysis" || fail "\"Load in Player A\" loaded nothing"
click_id playPauseSlotA
plays() {
  record_output 0.5 "$home/playing.wav"
  audio_stats "$home/playing.wav" | awk '{ exit !($10 > 0.01) }'
}
wait_until 30 plays || fail "deck A's tone is not heard: $(audio_stats "$home/playing.wav")"
[ "$(grep -cF 'Sound is back on' "$app_log")" = 1 ] || problem "the sound's return is said $(grep -cF 'Sound is back on' "$app_log") times"

stop_program
fail_on_problems
echo "a server started after the program is picked up by itself, its device plays and the return is said once"
