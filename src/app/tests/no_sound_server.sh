#!/usr/bin/env bash
# A start without a sound server is as quick as one with it: the program
# asks the JACK server once without starting one, waits for no retries, and
# its main window maps within 1.2 times the time of a start with the server
# (the median of three starts of each, taken in turn in this run). Its one
# box says that no output device opened, followed by which device is missing
# and what to do; libjack's "jack server is not running" is not printed over
# and over.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720
present_server=$JACK_DEFAULT_SERVER

# The one box: no output device opened, which one is missing and what to do.
told() { box_says "Tandro DJ Kv" "Couldn't open an output device!\n\nCan't start device.\n\nThe audio device \"system\" is missing. No audio device is open. Start or connect it: it is opened by itself as soon as it answers."; }

# A first start with the server stores its device ("system"); it is not timed.
start_program
wait_for_layout || fail "the skin did not fill the window"
stop_program
grep -q 'audioOutputDeviceName="system"' "$settings_file" || fail "the first start stored no JACK device"

with=() without=()
for round in 1 2 3; do
  export JACK_DEFAULT_SERVER=$present_server
  timed_start
  with+=("$took_ms")
  wait_for_layout || fail "the skin did not fill the window (start $round with the server)"
  has_window_named "Tandro DJ Kv" && problem "a start with the server shows a box"
  stop_program

  # The same server name with no server behind it.
  export JACK_DEFAULT_SERVER="$present_server-gone"
  timed_start
  without+=("$took_ms")
  wait_for_window_drawn "Tandro DJ Kv" || fail "a start without the server does not say that no device opened"
  if ! wait_until 10 told; then
    screenshot "$home/missing.png"; keep_screenshot "$home/missing.png" no_sound_server_box
    problem "start $round without the server: the box does not say which device is missing and what to do: $(grep '^text:Tandro_DJ_Kv\.' "$probe_file")"
  fi
  [ "$round" = 1 ] && { screenshot "$home/missing.png"; keep_screenshot "$home/missing.png" no_sound_server_box; }
  [ "$(window_count_named "Tandro DJ Kv")" = 1 ] || problem "start $round without the server shows $(window_count_named "Tandro DJ Kv") boxes"
  asked=$(grep -c "jack server is not running or cannot be started" "$app_log")
  [ "$asked" -le 1 ] || problem "start $round without the server: libjack says $asked times that no server runs"
  click_id "part:OK"
  box_gone() { [ "$(window_count_named "Tandro DJ Kv")" = 0 ]; }
  wait_until 10 box_gone || fail "the box did not go"
  wait_for_layout || fail "the skin did not fill the window (start $round without the server)"
  stop_program
done
export JACK_DEFAULT_SERVER=$present_server

echo "main window after (ms): with the server ${with[*]}, without ${without[*]}"
m_with=$(median "${with[@]}")
m_without=$(median "${without[@]}")
awk -v a="$m_without" -v b="$m_with" 'BEGIN { exit !(a <= 1.2 * b) }' \
  || problem "without the server the window takes $m_without ms, more than 1.2 times the $m_with ms with it"
fail_on_problems
echo "a start without the server maps its window in $m_without ms against $m_with ms with it, and its one box says what to do"
