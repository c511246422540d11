#!/usr/bin/env bash
# The un-maximised window keeps its place and size over maximised starts.
# Under openbox the first start is maximised; the DJ un-maximises it and
# gives it 1500 by 850 at 120,60 through the manager. Then three times:
# maximised, the program quits and starts again (maximised), and
# un-maximised it is exactly where and how large it was the first time (the
# settings file keeps that place and size too).
source "$(dirname "$0")/app_test_lib.sh"
on_failure() {
  screenshot "$home/failure.png" 0 0 1920 1080 && keep_screenshot "$home/failure.png" window_cycles_failure
  keep_file "$app_log" window_cycles_app.log
}
start_dummy_jack
set_setting "Security Mode" 0

start_openbox
unmaximise() {
  wmctrl -i -r "$(window_id)" -b remove,maximized_vert,maximized_horz
  wait_until 30 not_maximised || fail "openbox did not un-maximise the window"
  # The program answers the change of state by putting the window back
  # where it was un-maximised: a size given before that answer is undone by it.
  settle
}

start_program
wait_for_layout || fail "the skin did not fill the window under openbox"
wait_until 30 maximised || fail "the first start under openbox is not maximised: $(state_of_main)"
unmaximise
wmctrl -i -r "$(window_id)" -e 0,120,60,1500,850
sized() { read -r _ _ w h <<<"$(geometry)"; [ "$w $h" = "1500 850" ]; }
wait_until 30 sized || fail "openbox did not size the window 1500 by 850: $(geometry)"
settle
first=$(geometry)
stored() { [ "$(setting mainWindowSize)" = "$stored_size" ] && [ "$(setting mainWindowPosition)" = "$stored_place" ]; }
echo "left at $first"

for cycle in 1 2 3; do
  wmctrl -i -r "$(window_id)" -b add,maximized_vert,maximized_horz
  wait_until 30 maximised || fail "cycle $cycle: openbox did not maximise the window"
  settle
  stop_program
  [ "$(setting mainWindowMaximized)" = 1 ] || fail "cycle $cycle: the settings file holds mainWindowMaximized \"$(setting mainWindowMaximized)\""
  [ "$cycle" = 1 ] && { stored_size=$(setting mainWindowSize) stored_place=$(setting mainWindowPosition); }
  stored || fail "cycle $cycle: the settings file holds $(setting mainWindowSize) at $(setting mainWindowPosition), not $stored_size at $stored_place"
  start_program
  wait_for_layout || fail "cycle $cycle: the skin did not fill the window"
  wait_until 30 maximised || fail "cycle $cycle: the start is not maximised: $(state_of_main)"
  unmaximise
  wait_for_geometry "$first" || fail "cycle $cycle: un-maximised the window is at $(geometry), not $first"
  settle
  has_geometry "$first" || fail "cycle $cycle: the window moved on to $(geometry) after it was at $first"
  echo "cycle $cycle: un-maximised at $first"
done
stop_program
stored || fail "the settings file holds $(setting mainWindowSize) at $(setting mainWindowPosition) after three cycles, not $stored_size at $stored_place"
echo "three maximised starts: the un-maximised window came back at $first each time"
