#!/usr/bin/env bash
# A second start hands its command line to the running instance, which comes
# to the front, and ends with exit code 0 without a window of its own.
source "$(dirname "$0")/app_test_lib.sh"

"$app" >"$home/first.log" 2>&1 &
first=$!
wait_for_window "$first" || { cat "$home/first.log"; fail "no main window"; }

timeout 120 "$app" "some collection.tdb" >"$home/second.log" 2>&1
rc=$?
[ "$rc" = 0 ] || { cat "$home/second.log"; fail "second start ended with $rc"; }

# The second start ends once the first one has the command line; the first
# one logs it when its message thread comes to it, which may be a while after
# that when its own start-up is still running (under the sanitizers).
wait_until 120 grep -q "Another instance started" "$home/first.log" \
  || { cat "$home/first.log"; fail "first instance did not hear the second"; }
[ "$(window_count)" = 1 ] || fail "expected one main window, found $(window_count)"
kill -0 "$first" 2>/dev/null || fail "first instance ended"

# A hand-over after the first one is gone starts a fresh instance.
quit_program "$first"
"$app" >"$home/third.log" 2>&1 &
third=$!
wait_for_window "$third" || { cat "$home/third.log"; fail "no main window after the first ended"; }
quit_program "$third"
echo "second start handed over"
