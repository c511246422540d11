#!/usr/bin/env bash
# The last collection is held by another program (an exclusive transaction
# of Python's sqlite3, as any database tool makes): the start says so within
# 2 s (or no later than a start of the same collection unlocked maps its
# window, on a slow machine), in a question that waits for the DJ, not
# behind a silent splash; the DJ answers with its keys. 1. The lock is held
# 20 s: the question stays, and "Try Again" (Return) after the lock has gone
# opens the collection whole, its tracks shown. 2. Turned down for a new
# collection ("Create New Collection", Escape, then the proposed name): the
# locked collection stays first in the recent list, and the next start opens
# it. 3. Locked for good: "Quit" (Ctrl+Q) in the question ends the program
# with exit code 0 and the recent list as it was.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
holder_pid=""
on_failure() {
  screenshot "$home/failure.png" && keep_screenshot "$home/failure.png" locked_collection_failure
  keep_file "$app_log" locked_collection_app.log
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
}
start_dummy_jack
set_window_geometry 0 0 1300 760

# A collection of three tracks, made by a first start.
start_program
stop_program
sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES
  ('One', 'Tester', '/music/one.mp3', 'one.mp3'), ('Two', 'Tester', '/music/two.mp3', 'two.mp3'),
  ('Three', 'Tester', '/music/three.mp3', 'three.mp3');" || fail "the tracks could not be put into the collection"

# first_recent: the recent list's first entry as stored.
first_recent() { setting recentCollections | sed 's/&#10;.*//; s/&#13;.*//'; }
[ "$(first_recent)" = "$collection_file" ] || fail "the collection is not first in the recent list: $(setting recentCollections)"

now_ms() { date +%s%3N; }
main_window_mapped() {
  local id
  id=$(window_id)
  [ -n "$id" ] && timeout 10 xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'
}
# How long a start of the unlocked collection takes to map its window.
started=$(now_ms)
"$app" >"$app_log" 2>&1 &
pid=$!
wait_until 120 main_window_mapped || fail "no main window"
normal_ms=$(($(now_ms) - started))
wait_until 60 shows_rows 3 || fail "the collection's tracks do not show: $(probe_titles)"
stop_program
allowed_ms=$((normal_ms > 2000 ? normal_ms : 2000))
echo "an unlocked start maps its window in $normal_ms ms"

# hold_lock seconds: another program holds the collection in an exclusive
# transaction for that long (its pid in $holder_pid), from when this returns.
hold_lock() {
  rm -f "$home/held"
  python3 - "$collection_file" "$1" "$home/held" <<'PY' &
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN EXCLUSIVE")
open(sys.argv[3], "w").close()
time.sleep(float(sys.argv[2]))
db.execute("ROLLBACK")
db.close()
PY
  holder_pid=$!
  wait_until 30 test -e "$home/held" || fail "the other program did not take the lock"
}
release_lock() {
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  wait "$holder_pid" 2>/dev/null
  holder_pid=""
}
question="Collection Locked"
# Asked once its window is mapped: listed, it may not show yet.
asked() { question_shown; }
# start_until_asked: starts the program (its pid in $pid) and waits for the
# question, which must come in the allowed time.
start_until_asked() {
  [ -f "$app_log" ] && mv "$app_log" "$app_log.$SECONDS"
  rm -f "$probe_file" "$probe_file.settle" "$probe_file.settled"
  local begun
  begun=$(now_ms)
  "$app" >"$app_log" 2>&1 &
  pid=$!
  wait_until 120 asked || fail "no question about the locked collection: $(tail -n 5 "$app_log")"
  local took=$(($(now_ms) - begun))
  echo "the question came $took ms after the start"
  [ "$took" -le "$allowed_ms" ] || problem "the question came $took ms after the start, more than $allowed_ms ms"
  grep -qF "The collection $collection_file is locked by another process" "$app_log" \
    || problem "the log does not say that the collection is locked"
}
# answer key: answers the question once (the program's windows at the start
# take keys: Return tries again, Escape turns it down for a new collection,
# Ctrl+Q quits), and fails when the question stays.
# The question counts as gone once no window of its name is mapped: under a
# loaded machine the X server was once seen listing the answered question's
# window, unmapped, while the next question already showed.
question_shown() { xdotool search --onlyvisible --name "^$question\$" 2>/dev/null | grep -q .; }
answer() {
  answer_window "$question" "$1"
  wait_until 30 eval '! question_shown' || fail "the answer $1 was lost: the question stayed"
}

# 1. Held 20 s: the question waits; "Try Again" after the lock went opens it whole.
hold_lock 20
start_until_asked
wait_for_window_drawn "$question" || problem "the question does not show drawn"
screenshot "$home/asked.png"
keep_screenshot "$home/asked.png" locked_collection_question
wait "$holder_pid" 2>/dev/null
holder_pid=""
asked || fail "the question went while the collection was locked"
answer Return
wait_for_window "$pid" || fail "no main window after \"Try Again\""
wait_until 60 shows_rows 3 || fail "the collection did not open whole: $(probe_titles)"
screenshot "$home/opened.png"
keep_screenshot "$home/opened.png" locked_collection_opened
stop_program
[ "$(first_recent)" = "$collection_file" ] || problem "after \"Try Again\" the recent list starts with $(first_recent)"

# 2. Turned down for a new collection: the locked one stays first.
hold_lock 120
start_until_asked
answer Escape
wait_until 30 has_window_named "Create New Collection" || fail "no name asked for the new collection"
answer_until_gone "Create New Collection" Return 30 || fail "the proposed name was not taken"
wait_for_window "$pid" || fail "no main window with the new collection"
wait_for_layout || fail "the skin did not fill the window"
stop_program
release_lock
[ -f "$(dirname "$collection_file")/collection_0.tandrodb" ] || problem "no new collection was made"
[ "$(first_recent)" = "$collection_file" ] || problem "the new collection took the locked one's place: $(setting recentCollections)"
start_program
has_window_named "$question" && fail "the collection is still said to be locked"
wait_until 60 shows_rows 3 || problem "the next start did not open the collection that was locked: $(probe_titles)"
stop_program

# 3. Locked for good: the DJ quits from the question.
hold_lock 300
before=$(setting recentCollections)
start_until_asked
answer ctrl+q
wait_until 60 has_ended "$pid" || fail "\"Quit\" did not end the program"
wait "$pid"
rc=$?
pid=""
[ "$rc" = 0 ] || problem "the quit ended with exit code $rc"
release_lock
[ "$(setting recentCollections)" = "$before" ] || problem "the quit changed the recent list: $(setting recentCollections)"

fail_on_problems
echo "a locked collection is asked about at once, opens whole when tried again, stays first when turned down, and a DJ can quit"
