#!/bin/sh
# Waits for what it observes, with a deadline.
wait_for_window "TandroDeck" 30
# A condition looked at anew each time: a function, a "bash -c" text, or
# arithmetic on numbers known already; the failure's words may look once.
written() { [ -n "$(ls "$home/out")" ]; }
wait_until 30 written || fail "nothing written: $(ls "$home")"
wait_until 10 bash -c "[ \$(wc -l < '$home/log') -ge 2 ]"
wait_until 5 grep -q "at:$((2 * 1000)) " "$home/log"
