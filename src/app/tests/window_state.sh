#!/usr/bin/env bash
# The main window comes back as the DJ left it. Without a window manager: the
# window sized to the whole screen (1920 by 1080 at 0,0), Ctrl+Q and one
# click on Yes, and the next start opens it at 1920 by 1080 at 0,0 (the
# settings file holds that size, and "mainWindowMaximized" 0). Under openbox:
# the first start is maximised; un-maximised, moved to 120,60 and sized
# 1500 by 850 through the manager, Ctrl+Q, Yes: the next start has it there,
# that size, not maximised; maximised again and quit, the start after is
# maximised.
source "$(dirname "$0")/app_test_lib.sh"
command -v openbox >/dev/null && command -v wmctrl >/dev/null || fail "openbox and wmctrl are needed (scripts/install-deps)"
on_failure() {
  screenshot "$home/failure.png" 0 0 1920 1080 && keep_screenshot "$home/failure.png" window_state_failure
  keep_file "$app_log" window_state_app.log
}
start_dummy_jack
set_setting "Security Mode" 0
set_setting "Always Ask Before Quitting" 1

question="Quit Tandro DJ Kv?"
question_id="window:${question// /_}"
asked() { is_id_shown "$question_id"; }
# ctrl_q_yes: Ctrl+Q on the main window, one click on Yes; the program ends with 0.
ctrl_q_yes() {
  xdotool windowfocus "$(window_id)" 2>/dev/null
  wait_until 10 has_keyboard_focus_main || echo "the main window did not take the keyboard; pressing Ctrl+Q anyway"
  press_key ctrl+q
  wait_until 30 asked || fail "Ctrl+Q asked no \"$question\""
  wait_for_window_drawn "$question" || problem "the question is not drawn"
  click_id "part:Yes"
  wait_until 30 has_ended "$pid" || fail "one click on Yes did not end the program"
  wait "$pid"; local rc=$?; pid=""
  [ "$rc" = 0 ] || fail "exit code $rc"
}
has_keyboard_focus_main() { [ "$(printf '0x%x' "$(xdotool getwindowfocus 2>/dev/null || echo 0)")" = "$(window_id)" ]; }

# 1. No window manager: the window sized to the whole screen.
start_program
wait_for_layout || fail "the skin did not fill the window"
wid=$(window_id)
xdotool windowsize "$wid" 1920 1080
xdotool windowmove "$wid" 0 0
wait_for_geometry "0 0 1920 1080" || fail "the window did not take 1920 by 1080 at 0,0: $(geometry)"
settle
ctrl_q_yes
[ "$(setting mainWindowSize)" = "1920 1080" ] || fail "the settings file holds the size \"$(setting mainWindowSize)\", not 1920 1080"
[ "$(setting mainWindowMaximized)" = 0 ] || fail "the settings file holds mainWindowMaximized \"$(setting mainWindowMaximized)\" for a window the DJ sized"
start_program
wait_for_layout || fail "the skin did not fill the window after the restart"
wait_for_geometry "0 0 1920 1080" || fail "the window came back at $(geometry), not 0 0 1920 1080"
stop_program

# 2. Under openbox, from a first start.
rm -f "$settings_file"
set_setting "Security Mode" 0
set_setting "Always Ask Before Quitting" 1
start_openbox
start_program
wait_for_layout || fail "the skin did not fill the window under openbox"
wait_until 30 maximised || fail "the first start under openbox is not maximised: $(state_of_main)"
wmctrl -i -r "$(window_id)" -b remove,maximized_vert,maximized_horz
wait_until 30 not_maximised || fail "openbox did not un-maximise the window"
# The program answers the change of state by putting the window back where
# it was un-maximised: a size given before that answer is undone by it.
settle
wmctrl -i -r "$(window_id)" -e 0,120,60,1500,850
sized() { read -r _ _ w h <<<"$(geometry)"; [ "$w $h" = "1500 850" ]; }
wait_until 30 sized || fail "openbox did not size the window 1500 by 850: $(geometry)"
settle
left=$(geometry)
echo "left at $left"
ctrl_q_yes
[ "$(setting mainWindowMaximized)" = 0 ] || fail "the settings file holds mainWindowMaximized \"$(setting mainWindowMaximized)\" after the un-maximise"
start_program
wait_for_layout || fail "the skin did not fill the window at the second start under openbox"
wait_for_geometry "$left" || fail "the window came back at $(geometry), not where it was left ($left)"
maximised && fail "the window came back maximised"

# Maximised again: the next start is maximised.
wmctrl -i -r "$(window_id)" -b add,maximized_vert,maximized_horz
wait_until 30 maximised || fail "openbox did not maximise the window"
settle
ctrl_q_yes
[ "$(setting mainWindowMaximized)" = 1 ] || fail "the settings file holds mainWindowMaximized \"$(setting mainWindowMaximized)\" for a maximised window"
start_program
wait_for_layout || fail "the skin did not fill the window at the third start under openbox"
wait_until 30 maximised || fail "the window that was left maximised came back as $(state_of_main)"
stop_program
echo "the window comes back as it was left, with a window manager and without"
