#!/usr/bin/env bash
# A track whose analysis was running when the program was killed: the next
# start lists it as crashing ("CR"), and "Analyze All" over it asks first
# ("Corrupted track(s) detected"). Cancel leaves it as it is; OK analyses it
# (its status "EX" and a tempo in the collection file).
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
kept_prefix=analysis_crashed
on_failure() { echo "--- the program's output:"; tail -40 "$app_log"; }
start_dummy_jack
mkdir -p "$home/Music/kicks"
# Long tracks, so that the kill comes in the middle of an analysis.
for bpm in 126 118 132; do write_kick_pattern "$home/Music/kicks/kicks$bpm.wav" "$bpm" 240; done
set_window_geometry 0 0 1300 760

start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_music "$home/Music/kicks" 3
# A clean quit stores the collection as the one to open next (the settings
# are written at quit).
stop_program
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_until 30 shows_rows 3 || fail "the table shows \"$(probe_titles)\" at the second start, three rows expected"
started() { [ "$(collection_query "SELECT count(*) FROM Music WHERE analysisStatus = 'ST'")" != 0 ]; }
choose_analyze_all started || fail "\"Analyze All\" started no analysis: $(collection_query "SELECT analysisStatus FROM Music" | paste -sd ' ')"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""
echo "killed with the statuses $(collection_query "SELECT fileName || '=' || analysisStatus FROM Music ORDER BY fileName" | paste -sd ' ')"

start_program
wait_for_layout || fail "the skin did not fill the window"
status() { collection_query "SELECT analysisStatus FROM Music"; }
count_of() { collection_query "SELECT count(*) FROM Music WHERE analysisStatus = '$1'"; }
crashing() { [ "$(collection_query "SELECT count(*) FROM Music WHERE analysisStatus = 'CR'")" != 0 ]; }
wait_until 30 crashing || fail "no interrupted analysis is listed as \"CR\": $(status | paste -sd ' ')"
wait_until 30 shows_rows 3 || fail "the table shows \"$(probe_titles)\", three rows expected"
crashed=$(collection_query "SELECT count(*) FROM Music WHERE analysisStatus = 'CR'")

question="Corrupted track(s) detected"
asked() { has_window_named "$question"; }
choose_analyze_all asked || fail "\"Analyze All\" over the crashing track asked nothing (status \"$(status)\")"
wait_for_window_drawn "$question" 10 || true
read -r qx qy <<<"$(window_origin "$question")"; read -r qw qh <<<"$(window_size "$question")"
screenshot "$home/question.png" "$qx" "$qy" "$qw" "$qh" && keep_screenshot "$home/question.png" analysis_crashed_question
answer_until_gone "$question" Escape 30 || fail "Escape did not close the question"
# Cancel queues nothing: the track stays crashing.
[ "$(count_of CR)" = "$crashed" ] || fail "after Cancel the statuses are $(status | paste -sd ' '), $crashed \"CR\" expected"

choose_analyze_all asked || fail "the second \"Analyze All\" asked nothing"
answer_until_gone "$question" Return 30 || fail "Return did not close the question"
analysed() { [ "$(count_of EX)" = 3 ]; }
wait_until 240 analysed || fail "the tracks were not all analysed after OK: $(status | paste -sd ' ')"
check_tempi kicks126=126 kicks118=118 kicks132=132
kill -0 "$pid" || fail "the program ended"
stop_program
echo "a crashing track is analysed again after the question"
