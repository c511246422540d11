#!/usr/bin/env bash
# Started without any X display (a session without a screen), the program
# still goes through its whole start-up and quits cleanly on SIGTERM.
source "$(dirname "$0")/app_test_lib.sh"

reached_last_interface_step() { grep -q '^qv_program 0 interface 11:' "$home/trace.txt" 2>/dev/null; }

env -u DISPLAY TANDRO_TRACE_FILE="$home/trace.txt" "$app" >"$home/out.log" 2>&1 &
pid=$!
wait_until 120 reached_last_interface_step || { cat "$home/out.log"; fail "start-up did not finish without a display"; }
quit_program "$pid"
echo "started and quit without a display"
