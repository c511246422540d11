#!/usr/bin/env bash
# Closing the program as a DJ does, with "Always Ask Before Quitting" on.
# Without a window manager the main window still offers the manager's close
# request (WM_DELETE_WINDOW) and names itself in _NET_WM_NAME, so a manager
# that starts later can close it. Ctrl+Q, which the File menu shows beside
# Quit, asks "Quit Tandro DJ Kv?"; one click on No keeps the program running.
# File > Quit and one click on Yes end it at once with exit code 0, and the
# window opens at 1920 by 1080 again. Under openbox started after the
# program, the manager's close request (wmctrl -c) asks too, and one click on
# Yes ends the program with its settings written.
source "$(dirname "$0")/app_test_lib.sh"
command -v openbox >/dev/null && command -v wmctrl >/dev/null || fail "openbox and wmctrl are needed (scripts/install-deps)"
start_dummy_jack
set_window_geometry 0 0 1920 1080
set_setting "Security Mode" 0
set_setting "Always Ask Before Quitting" 1

question="Quit Tandro DJ Kv?"
question_id="window:${question// /_}"
asked() { is_id_shown "$question_id"; }
answered() { ! skin_bounds "$question_id" >/dev/null || has_ended "$pid"; }   # or the program ended
wm_pid=""
on_failure() { screenshot "$home/failed.png" 0 0 1920 1080 && keep_screenshot "$home/failed.png" window_close_failed; }
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; harness_cleanup' EXIT

# answer part: one click on the question's button, which must close it.
answer() {
  wait_for_window_drawn "$question" || problem "the question is not drawn"
  click_id "part:$1"
  wait_until 10 answered || fail "the first click on \"$1\" did not close the question"
}

# ended_within seconds: the program ends by then with exit code 0.
ended_within() {
  wait_until "$1" has_ended "$pid" || fail "the program did not end within $1 s of the answer"
  wait "$pid"
  local rc=$?
  pid=""
  [ "$rc" = 0 ] || fail "exit code $rc"
}

start_program
wait_for_layout || fail "the skin did not fill the window"
wid=$(window_id)
xprop -id "$wid" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW \
  || fail "the main window offers no close request: $(xprop -id "$wid" WM_PROTOCOLS)"
# The title names the view shown, which follows the layout a moment later.
titled_by_view() { xprop -id "$wid" _NET_WM_NAME | grep -q '"collection - Tandro DJ Kv [0-9]'; }
wait_until 30 titled_by_view || problem "the main window's _NET_WM_NAME: $(xprop -id "$wid" _NET_WM_NAME)"

# Ctrl+Q asks; one click on No keeps the program running.
xdotool windowfocus "$wid"
press_key ctrl+q
wait_until 30 asked || fail "Ctrl+Q asked no \"$question\""
read -r qx qy qw qh _ <<<"$(skin_bounds "$question_id")"
screenshot "$home/question.png" "$qx" "$qy" "$qw" "$qh"
keep_screenshot "$home/question.png" window_close_question
answer No
settle
has_ended "$pid" && fail "the program ended after No"
echo "Ctrl+Q asks, and one click on No keeps the program running"

# File > Quit, one click on Yes: the program ends at once.
wait_for_id menuBar || fail "no menu bar shows"
read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
open_menu $((mx + 15)) $((my + mh / 2)) || fail "clicking \"File\" opened no menu"
click_menu_entry "Quit"
wait_until 30 asked || fail "File > Quit asked nothing"
answer Yes
ended_within 15
[ "$(setting mainWindowSize)" = "1920 1080" ] || problem "the settings file holds the size \"$(setting mainWindowSize)\""
echo "File > Quit and one click on Yes end the program"

start_program
wait_for_layout || fail "the skin did not fill the window after the restart"
wait_for_geometry "0 0 1920 1080" || problem "the window came back at $(geometry), not 0 0 1920 1080"

# A window manager that starts now: its close request asks, Yes ends.
openbox >"$home/openbox.log" 2>&1 &
wm_pid=$!
managed() { wmctrl -l 2>/dev/null | grep -q "collection - Tandro DJ Kv [0-9]"; }
wait_until 60 managed || fail "openbox lists no program window: $(wmctrl -l 2>&1)"
rm -f "$settings_file"
wmctrl -c "collection - Tandro DJ Kv" || fail "wmctrl -c found no window"
wait_until 30 asked || fail "the window manager's close request asked no \"$question\""
answer Yes
ended_within 15
[ -f "$settings_file" ] || fail "no settings file written after the close request"
[ "$(setting "Always Ask Before Quitting")" = 1 ] || problem "the settings file holds \"$(setting "Always Ask Before Quitting")\" for \"Always Ask Before Quitting\""
echo "under openbox the close request asks, and Yes ends the program with its settings written"
fail_on_problems
