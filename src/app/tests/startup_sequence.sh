#!/usr/bin/env bash
# One start and quit of the program passes every step of start-up and
# shut-down in order; a first run (empty configuration folder) writes the
# first-run defaults, a second run does not run them again. Relative
# repository paths are made absolute against the start folder, also when a
# second instance hands them over.
source "$(dirname "$0")/app_test_lib.sh"

seq_of() { # phase count
  for i in $(seq 1 "$2"); do echo "$1 $i"; done
}

expected() { # first-run: 1 or 0
  seq_of construction 6
  seq_of settings 2
  seq_of pre-interface 11
  seq_of modules 10
  for i in $(seq 12 15); do echo "pre-interface $i"; done
  seq_of providers 15
  seq_of interface 5
  seq_of editor 23
  echo "interface 6"
  seq_of control 11
  for i in $(seq 7 11); do echo "interface $i"; done
  [ "$1" = 1 ] && seq_of first-run 6
  for i in $(seq 3 11); do echo "quit $i"; done
  seq_of shutdown 6
  seq_of editor-end 10
  for i in 7 8 9; do echo "shutdown $i"; done
  seq_of modules-end 5
  for i in $(seq 10 18); do echo "shutdown $i"; done
}

steps_of() { # trace file: "phase number" of every step record
  sed -n 's/^qv_program 0 \([a-z-]*\) \([0-9]*\): .*/\1 \2/p' "$1"
}

run_once() { # trace file, then arguments
  local trace="$1"; shift
  TANDRO_TRACE_FILE="$trace" "$app" "$@" >"$trace.log" 2>&1 &
  pid=$!
  wait_for_window "$pid" || { cat "$trace.log"; fail "no main window"; }
}

# First run, started in a folder of its own with a relative collection path.
start="$home/start"
mkdir -p "$start/coll"
cd "$start"
run_once "$home/trace1.txt" "coll/Party.tandrodb"
has_party_title() { window_tree | grep -q '"Party - Tandro DJ Kv 2.3.0'; }
wait_until 60 has_party_title || fail "title: $(window_tree | grep 'Tandro DJ Kv' | head -1)"
grep -q "repository to edit: $start/coll/Party.tandrodb" "$home/trace1.txt" || fail "no absolute path in the first instance"
[ -f "$start/coll/Party.tandrodb" ] || fail "the collection was not created"

# A second instance started elsewhere hands its path over as an absolute one.
other="$home/other"
mkdir -p "$other"
(cd "$other" && TANDRO_TRACE_FILE="$home/trace-second.txt" "$app" "coll/Party.tandrodb" >"$home/second.log" 2>&1)
rc=$?
[ "$rc" = 0 ] || { cat "$home/second.log"; fail "second instance exit code $rc"; }
grep -q "repository to edit: $other/coll/Party.tandrodb" "$home/trace-second.txt" || fail "second instance: no absolute path"
wait_until 120 grep -q "handed over: .*$other/coll/Party.tandrodb" "$home/trace1.txt" || fail "running instance did not get the absolute path"

quit_program "$pid"
diff <(expected 1) <(steps_of "$home/trace1.txt") || fail "first run: steps out of order"
# The interface draws in a face this machine has.
face=$(sed -n 's/^qv_program 0 interface 4: interface fonts, face \(.*\)$/\1/p' "$home/trace1.txt")
[ -n "$face" ] || fail "interface step 4 names no face: $(grep 'interface 4:' "$home/trace1.txt")"
fc-list : family | tr ',' '\n' | grep -qxF "$face" || fail "the interface face \"$face\" is not installed"
# A quit with no preview playing says so.
grep -q "^qv_program 0 quit 5: no preview was playing$" "$home/trace1.txt" || fail "quit step 5: $(grep 'quit 5:' "$home/trace1.txt")"

# Second run: no first-run defaults.
run_once "$home/trace2.txt"
quit_program "$pid"
diff <(expected 0) <(steps_of "$home/trace2.txt") || fail "second run: steps out of order"
echo "OK"
