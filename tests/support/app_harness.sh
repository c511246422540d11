# The app-test harness: sourced by every check that runs the real program
# (src/app/tests/*.sh, through app_test_lib.sh), as
#
#     source "$(dirname "$0")/app_test_lib.sh"      # $1 is the program
#
# It gives the check a display of its own (Xvfb through xvfb-run, the screen
# TANDRO_APP_TEST_SCREEN, 1920x1080x24 unless set before sourcing), a private
# HOME with its settings file, and helpers, each documented where it is
# defined below:
#
#   problems         fail (and a check's on_failure), problem, fail_on_problems
#   start and quit   start_program, quit_program, stop_program, wait_for_window, wait_for_no_splash,
#                    window_id, geometry, wait_for_geometry; app_log, assert_log_lacks;
#                    write_program_stacks (also before a quit's, a start's and CTest's bound ends)
#   settings         set_setting, set_window_geometry, setting
#   sound            start_dummy_jack, start_dummy_jack_or_skip, keep_dummy_jack, record_output,
#                    start_recording, recording_mark, record_until, stop_recording,
#                    audio_stats, tone_levels
#   the skin         skin_bounds, wait_for_layout, wait_for_id, click_id, id_inside_window,
#                    menu_entries, menu_items, menu_ticked, settle (the program's test probe,
#                    TANDRO_TEST_PROBE: its questions and answers are in app_probe.md)
#   input            click, nudge, open_menu, click_menu_entry, press_key, type_text, drag, drop_files, drop_files_on_id
#   time on purpose  record_for, let_run, hold_for, past_double_click, rest_pointer, hand_pace,
#                    device_pace; stays_for (a watch of what must not happen)
#   the screen       screenshot, screenshot_window, keep_screenshot,
#                    colour_count, mean_colour, assert_drawn,
#                    window_tree, window_origin, has_window_named, window_mapped, wait_for_window_drawn,
#                    has_focus_named, answer_window, answer_until_gone, move_window, box_says
#   the collection   collection_file, collection_query (read-only), collection_holding,
#                    first_row_point, choose_from_first_row_menu
#   files            write_silent_wav
#
# Every wait is a poll with a generous bound that returns as soon as its
# condition holds: checks run on loaded machines and in the checked build
# (under the sanitizers), several times slower than the Release build.
#
# The tools come from the build (CMake passes their paths in
# TANDRO_XDND_DROP and TANDRO_JACK_RECORD, and the folder for kept
# screenshots in TANDRO_APP_SCREENSHOTS).

if [ -z "${TANDRO_APP_TEST_XVFB:-}" ]; then
  export TANDRO_APP_TEST_XVFB=1
  # -noreset: the server stays as it is between two starts of the program;
  # one that resets as its last client leaves drops the clients connecting
  # meanwhile (the next start, xdotool, xwininfo).
  exec xvfb-run -a -s "-noreset -screen 0 ${TANDRO_APP_TEST_SCREEN:-1920x1080x24}" bash "$0" "$@"
fi

set -u
app="$1"
home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
settings_file="$XDG_CONFIG_HOME/Quorvel/Tandro DJ Kv/Tandro DJ Kv.settings"
# The program keeps where each skin component is in this file (see
# libraries/quorvel/quorvel_TestProbe.h).
probe_file="$home/probe.txt"
export TANDRO_TEST_PROBE="$probe_file"
# The program writes a report of a crash (its signal and the faulting
# thread's stack) into this folder; a failure shows the reports there.
crash_reports="$home/crash-reports"
export TANDRO_CRASH_REPORTS="$crash_reports"
# The output of the last start_program.
app_log="$home/app.log"
jack_pid="" recorder_pid="" pid="" hang_watch_pid=""

harness_cleanup() {
  [ -n "$hang_watch_pid" ] && kill "$hang_watch_pid" 2>/dev/null
  [ -n "$recorder_pid" ] && kill "$recorder_pid" 2>/dev/null
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  if [ -n "$jack_pid" ]; then kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null; fi
  rm -rf "$home"
}
trap harness_cleanup EXIT

# fail text: the check fails. A check may define on_failure, which runs
# first (once) with the text, to keep what shows the failure.
failing=""
fail() {
  if [ -z "$failing" ] && declare -F on_failure >/dev/null; then failing=1; on_failure "$*"; fi
  echo "FAILED: $*"
  report_program_end
  exit 1
}
# What the program's log says when it ended under the check or reported a
# sanitizer's or the framework's finding: the cause of a failure that the
# check's own words only show the effect of.
report_program_end() {
  local report
  for report in "$crash_reports"/*.dmp; do
    [ -f "$report" ] || continue
    echo "the program's crash report $(basename "$report"):"
    cat "$report"
  done
  [ -s "${app_log:-}" ] || return 0
  if grep -qE "ERROR: AddressSanitizer|runtime error:|JUCE Assertion|Sanitizer:" "$app_log"; then
    echo "the program's log:"
    grep -m 1 -A 40 -E "ERROR: AddressSanitizer|runtime error:|JUCE Assertion|Sanitizer:" "$app_log"
  elif [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null; then
    echo "the program is not running; its log ends:"
    tail -n 20 "$app_log"
  fi
}

# problem text: notes a problem and goes on, so that one run reports all of
# them; fail_on_problems fails with every problem noted, if there is one.
problems=()
problem() { echo "problem: $*"; problems+=("$*"); }
fail_on_problems() { [ ${#problems[@]} = 0 ] || fail "${#problems[@]} problems: $(printf '%s; ' "${problems[@]}")"; }

# wait_until seconds command...: runs the command every 0.1 s until it
# succeeds; false when it has not within the seconds.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

#==============================================================================
# Start and quit

# write_program_stacks pid: every thread's stack of the running program into
# the check's output, so that a program that hangs says where it stands: by
# gdb where it is installed, else by the program's own SIGQUIT handler, which
# writes them into its log (shown here). Nothing for a program that ended.
write_program_stacks() {
  kill -0 "$1" 2>/dev/null || return 0
  echo "==== the program (process $1) still runs: its threads' stacks ===="
  if command -v gdb >/dev/null 2>&1 \
     && timeout 60 gdb -p "$1" -batch -nx -ex "set pagination off" -ex "thread apply all bt" </dev/null 2>&1; then
    return 0
  fi
  echo "no stacks from gdb: the program is asked for them by SIGQUIT"
  local before=0
  [ -f "${app_log:-}" ] && before=$(wc -l <"$app_log")
  kill -QUIT "$1" 2>/dev/null || return 0
  # Each thread has a second to answer.
  wait_until 30 grep -q "==== end of the stacks ====" "$app_log"
  tail -n "+$((before + 1))" "$app_log" | sed -n '/==== every thread/,/==== end of the stacks ====/p'
}

# check_commands pid [left-out pid]: the processes under pid, each with its
# age and command line (the watch below leaves itself out), so that a check
# that hangs in a command says which.
check_commands() {
  local child
  for child in $(pgrep -P "$1"); do
    [ "$child" = "${2:-}" ] && continue
    ps -o pid=,etime=,args= -p "$child" 2>/dev/null | cut -c1-200
    check_commands "$child" "${2:-}"
  done
}

# CTest ends a check that outlives its TIMEOUT without a word (CMake passes
# it in TANDRO_APP_CHECK_TIMEOUT): 20 s before that, the program that the
# last start_program started writes its threads' stacks into the output.
program_pid_file="$home/program.pid"
if [ "${TANDRO_APP_CHECK_TIMEOUT:-0}" -gt 40 ]; then
  (
    # Waits for the check to end; still running 20 s before its bound, it
    # has the program say where it stands.
    timeout "$((TANDRO_APP_CHECK_TIMEOUT - 20))" tail --pid=$$ -f /dev/null >/dev/null 2>&1 && exit 0
    echo "the check is about to outlive its ${TANDRO_APP_CHECK_TIMEOUT} s; what it still runs:"
    check_commands "$$" "$BASHPID"
    [ -f "$program_pid_file" ] && write_program_stacks "$(cat "$program_pid_file")"
  ) &
  hang_watch_pid=$!
fi

# window_id: the id of the program's main window, empty when there is none.
# The main window's title ends with the version ("main - Tandro DJ Kv 2.3.0");
# a message box of the program has the bare name. Beside the skin designers'
# debug window (TANDRO_SKIN_DEBUG=1) the main window is titled with its
# size ("1280x720").
main_window_title='Tandro DJ Kv [0-9][^"]*"\|"[0-9]\+x[0-9]\+"'

# window_tree: the windows as `xwininfo -root -tree` lists them, from a walk
# that went through. A window that goes while xwininfo walks the tree (the
# program makes its main window anew during its start, and closes menus and
# boxes) ends the walk with an X error and xwininfo's exit code 1, and every
# window its listing had still to come is missing from it: the splash, a menu,
# the main window. Such a walk answers nothing, and it is made again at once
# (10 s at most in all); false when none went through or there is no display.
window_tree() {
  local deadline=$((SECONDS + 10)) tree
  while :; do
    tree=$(timeout 10 xwininfo -root -tree 2>"$home/xwininfo.err") && { printf '%s\n' "$tree"; return 0; }
    grep -q "unable to open display" "$home/xwininfo.err" && return 1
    [ "$SECONDS" -lt "$deadline" ] || return 1
  done
}
window_id() { window_tree | grep "$main_window_title" | head -n 1 | awk '{print $1}'; }
window_count() { window_tree | grep -c "$main_window_title"; }

has_no_window() { [ -z "$(window_id)" ]; }

has_window_or_ended() {   # pid: true once the main window is there or the program ended
  [ -n "$(window_id)" ] || ! kill -0 "$1" 2>/dev/null
}

wait_for_window() {   # pid
  wait_until 120 has_window_or_ended "$1" && [ -n "$(window_id)" ]
}

# geometry: "x y width height" of the main window.
geometry() {
  timeout 10 xwininfo -id "$(window_id)" 2>/dev/null | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

has_geometry() { [ "$(geometry)" = "$1" ]; }

wait_for_geometry() {   # "x y width height": polls until the main window has it
  wait_until 60 has_geometry "$1"
}

has_ended() { ! kill -0 "$1" 2>/dev/null; }   # pid

quit_program() {     # pid: SIGTERM, then the exit code must be 0
  kill -TERM "$1" 2>/dev/null
  if ! wait_until 120 has_ended "$1"; then
    write_program_stacks "$1"
    kill -KILL "$1"
    fail "program did not quit on SIGTERM"
  fi
  wait "$1"
  local rc=$?
  [ "$1" = "$pid" ] && pid=""
  [ "$rc" = 0 ] || fail "exit code $rc"
}

# start_program [argument...]: starts the program in the background (its pid
# in $pid, its stdout and stderr in $app_log, a new log each start, the one
# before kept as $app_log.<n>) and waits for its main window; fails with the
# log when none comes, then for the start-up splash to go.
start_count=0
start_program() {
  [ -f "$app_log" ] && mv "$app_log" "$app_log.$start_count"
  start_count=$((start_count + 1))
  rm -f "$probe_file" "$probe_file.settle" "$probe_file.settled"
  "$app" "$@" >"$app_log" 2>&1 &
  pid=$!
  echo "$pid" >"$program_pid_file"
  wait_for_window "$pid" || { write_program_stacks "$pid"; cat "$app_log"; fail "no main window"; }
  wait_for_no_splash
}
has_no_splash() { [ -z "$(window_line SplashScreen)" ]; }
# wait_for_no_splash: the splash stays over the main window and its first
# boxes a moment after it shows (longer on a loaded machine), and a click on
# it only takes it away: a check's input after a start waits for it to go.
wait_for_no_splash() { wait_until 30 has_no_splash || echo "the splash window stayed after start-up"; }

stop_program() { quit_program "$pid"; }   # the program start_program started

# assert_log_lacks text...: fails, showing the lines, when the program's
# output holds any of the texts (fixed strings).
assert_log_lacks() {
  local text
  for text in "$@"; do
    if grep -qF -- "$text" "$app_log"; then
      grep -F -- "$text" "$app_log" | head -n 5
      fail "the program printed \"$text\""
    fi
  done
}

#==============================================================================
# Settings

setting() {          # key: the stored value
  sed -n "s/.*name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$settings_file"
}

# set_setting key value: stores a plain value in the settings file before a
# start (made when missing; a file without the framework's other values is
# read as a later run's, so the first-run defaults are not applied).
set_setting() {
  [[ "$1" =~ ^[A-Za-z0-9_.\ -]+$ ]] || fail "set_setting: bad key \"$1\""
  [[ "$2" != *$'\n'* ]] || fail "set_setting: a value of more than one line"
  local value=$2
  # Escaped for the XML attribute, then for the replacement text of sed.
  value=${value//'&'/'&amp;'} value=${value//'<'/'&lt;'} value=${value//'>'/'&gt;'} value=${value//'"'/'&quot;'}
  value=${value//'\'/'\\'} value=${value//'|'/'\|'} value=${value//'&'/'\&'}
  mkdir -p "$(dirname "$settings_file")"
  [ -f "$settings_file" ] || printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n</PROPERTIES>\n' >"$settings_file"
  if grep -q "<VALUE name=\"$1\" val=\"[^\"]*\"/>" "$settings_file"; then
    sed -i "s|<VALUE name=\"$1\" val=\"[^\"]*\"/>|<VALUE name=\"$1\" val=\"$value\"/>|" "$settings_file"
  else
    sed -i "s|</PROPERTIES>|  <VALUE name=\"$1\" val=\"$value\"/>\n</PROPERTIES>|" "$settings_file"
  fi
}

# set_window_geometry x y width height: the main window opens there, neither
# maximised nor in kiosk mode. The screen keeps no frame (no window manager
# runs), so the window is exactly that size: 1280 720 is the smallest.
set_window_geometry() {
  set_setting mainWindowMaximized 0
  set_setting mainWindowKioskMode 0
  set_setting mainWindowPosition "$1 $2"
  set_setting mainWindowSize "$3 $4"
}

#==============================================================================
# Sound

# start_dummy_jack: a private JACK server on the dummy driver, so that the
# program opens a sound card and its decks load tracks; stopped at the end.
# The program's outputs are the JACK ports "TandroDeck:out_1" and "out_2".
# Either takes the dummy driver's options instead of "-r 44100 -p 512"
# (start_dummy_jack -r 48000 -p 512 -P 6 -C 4).
# Side by side with other checks and other runs a server can be refused a
# while: JACK runs at most eight servers on one machine ("Too many servers
# already active"), so a start is tried again for a minute first.
# start_dummy_jack_or_skip: the same, but a check that cannot do without
# sound skips (exit code 77) when no server could be started.
jack_answers() { JACK_NO_START_SERVER=1 timeout 10 jack_lsp >/dev/null 2>&1; }
jack_answers_or_ended() { jack_answers || ! kill -0 "$jack_pid" 2>/dev/null; }
jack_started() { wait_until 60 jack_answers_or_ended && kill -0 "$jack_pid" 2>/dev/null && jack_answers; }
try_dummy_jack() {
  export JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER="tandro-app-test-$$"
  local options=("$@")
  [ ${#options[@]} = 0 ] && options=(-r 44100 -p 512)
  # A client gets 10 s to answer (500 ms by default): on a busy machine the
  # program's first cycles came late, the server dropped it, and its device
  # was gone ("No such device: system").
  jackd -n "$JACK_DEFAULT_SERVER" $(jack_scheduling) -t 10000 -d dummy "${options[@]}" >"$home/jackd.log" 2>&1 &
  jack_pid=$!
  jack_started
}
# jack_scheduling: the server's and its clients' audio threads run under the
# real-time scheduler where this user may use it (as a DJ's JACK does), so
# that a busy machine's other work takes no cycle from the program's sound;
# elsewhere under the normal scheduler.
jack_scheduling() {
  if [ "${TANDRO_JACK_REALTIME:-1}" = 1 ] && chrt -f 10 true 2>/dev/null; then echo "-R -P 20"; else echo "--no-realtime"; fi
}
# A server that was killed outright leaves its name in JACK's registry,
# where it holds one of the eight places for good; a server started under
# that name and stopped again frees it. Only this harness's names whose
# server no longer runs are taken back.
reclaim_stale_jack_servers() {
  local name server i
  for name in $(strings -n 6 /dev/shm/jack-shm-registry 2>/dev/null | sed -n 's/^jack-[0-9]*:\(tandro-app-test-[0-9]*\):$/\1/p'); do
    ps -eo args= | grep -q "^jackd -n $name " && continue
    JACK_NO_AUDIO_RESERVATION=1 jackd -n "$name" --no-realtime -d dummy >/dev/null 2>&1 &
    server=$!
    for i in $(seq 1 25); do JACK_DEFAULT_SERVER=$name jack_answers && break; sleep 0.2; done
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  done
}
dummy_jack_within_a_minute() {
  local deadline=$((SECONDS + 60))
  until try_dummy_jack "$@"; do
    kill "$jack_pid" 2>/dev/null
    wait "$jack_pid" 2>/dev/null
    jack_pid=""
    grep -q "Too many servers already active" "$home/jackd.log" && reclaim_stale_jack_servers
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 2
  done
}
start_dummy_jack() {
  dummy_jack_within_a_minute "$@" || { cat "$home/jackd.log"; fail "the JACK server did not start"; }
}
start_dummy_jack_or_skip() {
  if ! dummy_jack_within_a_minute "$@"; then
    cat "$home/jackd.log"
    echo "SKIPPED: no JACK server could be started"
    exit 77
  fi
}

# keep_dummy_jack option...: between two starts of the program, when the
# check's JACK server no longer answers (it ended, or its files went), says
# so with the end of its log and starts another with the options, so that
# the next start finds the sound the check set up; the output keeps the
# loss. The program must not be running: its client would stay with the old
# server.
keep_dummy_jack() {
  jack_answers && return 0
  local state="it ended"
  [ -n "$jack_pid" ] && kill -0 "$jack_pid" 2>/dev/null && state="its process still runs"
  echo "the JACK server no longer answers ($state); its log ends:"
  tail -n 20 "$home/jackd.log"
  if [ "$state" != "it ended" ]; then kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null; fi
  jack_pid=""
  mv "$home/jackd.log" "$home/jackd.log.gone"
  start_dummy_jack "$@"
  echo "a new JACK server answers"
}

# jack_tool mode argument...: runs tandro_jack_record (see its source). A
# background run calls "$TANDRO_JACK_RECORD" itself, after need_jack_tool, so
# that its pid is the tool's.
need_jack_tool() { [ -x "${TANDRO_JACK_RECORD:-}" ] || fail "TANDRO_JACK_RECORD does not name the built tandro_jack_record"; }
jack_tool() { need_jack_tool; "$TANDRO_JACK_RECORD" "$@"; }

# record_output seconds file [port regex]: records the program's output
# ports (or those matching the regular expression) for that long into a
# 32-bit float WAV file, one channel per port; waits up to 30 s for the ports.
record_output() {
  jack_tool record --seconds "$1" --ports "${3:-^TandroDeck:out_}" "$2" >"$home/recorder.log" 2>&1 \
    || { cat "$home/recorder.log"; fail "recording the output failed"; }
}

# start_recording file [port regex]: records in the background (up to 600 s)
# from the moment it returns; stop_recording ends it and writes the file.
start_recording() {
  need_jack_tool
  # The last recording's log said "recording" too: it goes first, so that
  # only this recorder's word is waited for.
  rm -f "$home/recorder.log"
  "$TANDRO_JACK_RECORD" record --ports "${2:-^TandroDeck:out_}" "$1" >"$home/recorder.log" 2>&1 &
  recorder_pid=$!
  wait_until 60 grep -qs '^recording' "$home/recorder.log" || { cat "$home/recorder.log"; fail "the recorder did not connect"; }
}
# recording_mark: how far the recording has come at this moment, in seconds
# of its own (the frames the recorder has taken): where something just done
# lies in it; called as at=$(recording_mark) || fail "...". The sound
# server's time, not the clock's: on a busy machine the dummy server runs
# behind the clock, by most of a second over a few.
marks_past() { [ "$(grep -c '^mark ' "$home/recorder.log")" -gt "$1" ]; }
recording_mark() {
  local before
  before=$(grep -c '^mark ' "$home/recorder.log")
  kill -USR1 "$recorder_pid" || fail "no recorder to mark"
  wait_until 10 marks_past "$before" || { cat "$home/recorder.log" >&2; fail "the recorder did not mark the recording"; }
  # Rounded down to the millisecond: the recording holds at least that much
  # (rounded up, a recording stopped right after the mark held less).
  grep '^mark ' "$home/recorder.log" | tail -n 1 | awk '{ printf "%.3f", int ($2 * 1000 / $3) / 1000 }'
}
# record_until seconds: records on until the recording holds that many of
# its own seconds (recording_mark), whatever the clock says meanwhile.
record_until() {
  local deadline=$((SECONDS + 60)) left mark
  for (( ; ; )); do
    mark=$(recording_mark) || fail "the recorder did not mark the recording"
    left=$(awk -v t="$1" -v m="$mark" 'BEGIN { if (t > m) printf "%.3f", t - m }')
    [ -n "$left" ] || return 0
    [ "$SECONDS" -lt "$deadline" ] || fail "the recording did not reach $1 s in 60 s"
    record_for "$left"
  done
}
stop_recording() {
  kill -TERM "$recorder_pid" 2>/dev/null
  wait "$recorder_pid"
  local rc=$?
  recorder_pid=""
  [ "$rc" = 0 ] || { cat "$home/recorder.log"; fail "the recorder failed ($rc)"; }
}

# audio_stats file: "channels C frames F rate R rms X peak Y frequency Z" of
# a recording (frequency from the first channel's zero crossings).
audio_stats() { jack_tool analyse "$1"; }

# tone_levels file from to hz...: the level (dB against a full-scale sine) of
# the sine at each frequency in that stretch of the recording (seconds), one
# "tone <hz> <dB>" a line; a frequency written "below:<hz>" gives the power
# of all below it instead, as "below <hz> <dB>".
tone_levels() {
  local file=$1 from=$2 to=$3 f; shift 3
  local args=()
  for f in "$@"; do
    case "$f" in
      below:*) args+=(--below "${f#below:}") ;;
      *) args+=(--frequency "$f") ;;
    esac
  done
  jack_tool levels --from "$from" --to "$to" "${args[@]}" "$file"
}

#==============================================================================
# The skin, through the program's test probe

# skin_bounds id: "x y width height visible enabled" of the skin component
# with that id, in screen pixels (the first visible one when several share
# the id); false when the layout has none. The entries of an open popup menu
# are there too, as "menu:<text>" with "_" for each space.
skin_bounds() {
  [ -f "$probe_file" ] || return 1
  awk -v id="$1" '$1 == id { if ($6 == 1) { print $2, $3, $4, $5, $6, $7; found = 1; exit }
                             if (first == "") first = $2 " " $3 " " $4 " " $5 " " $6 " " $7 }
                  END { if (!found && first != "") print first; if (!found && first == "") exit 1 }' "$probe_file"
}

# menu_entries: the texts of the open popup menus' entries, top to bottom,
# one a line, "(disabled)" after those that cannot be chosen.
menu_entries() {
  [ -f "$probe_file" ] || return 0
  awk '$1 ~ /^menu:/ { t = substr($1, 6); gsub("_", " ", t); print t ($7 == 1 ? "" : " (disabled)") }' "$probe_file"
}

# menu_items: the open popup menus' entries as they show, top to bottom, one
# a line: the text, then "  [<key>]" when the entry shows a shortcut key
# ("Quit  [alt + F4]"), " >" when it opens a sub-menu and " (disabled)" when
# it cannot be chosen.
menu_items() {
  [ -f "$probe_file" ] || return 0
  awk '$1 ~ /^menu:/ { t = substr($1, 6); gsub("_", " ", t); k = $8; gsub("_", " ", k)
                       print t (k != "" && k != "-" ? "  [" k "]" : "") ($9 == 1 ? " >" : "") ($7 == 1 ? "" : " (disabled)") }' "$probe_file"
}

# menu_ticked text: the open popup menu's entry with that text shows a tick.
menu_ticked() {
  [ -f "$probe_file" ] || return 1
  awk -v id="menu:${1// /_}" '$1 == id { found = 1; ticked = ($10 == 1) } END { exit !(found && ticked) }' "$probe_file"
}

is_id_shown() {   # id: visible with a size
  local b w h v
  b=$(skin_bounds "$1") || return 1
  read -r _ _ w h v _ <<<"$b"
  [ "$v" = 1 ] && [ "$w" -gt 0 ] && [ "$h" -gt 0 ]
}

# settle: asks the program's probe to settle and waits (60 s) until it has:
# the input sent before, the messages queued and the asynchronous updates
# they post have all run, nothing moves, and the probe file shows the result
# (tests/support/app_probe.md). It fails when the program does not answer.
# In place of a fixed wait after a click or a key, before what the next step reads
# or clicks; what the program's timers do (a setting stored a second after a
# change) is still waited for by what it shows.
settle_count() { local n; n=$(cat "$probe_file.settled" 2>/dev/null); echo "${n:-0}"; }
settled_past() { [ "$(settle_count)" -gt "$1" ]; }
settle() {
  local before
  before=$(settle_count)
  : >"$probe_file.settle"
  wait_until 60 settled_past "$before" || fail "the program did not settle (its probe answered no question in 60 s)"
}

# wait_for_id id [seconds]: until the component is visible with a size.
wait_for_id() { wait_until "${2:-60}" is_id_shown "$1"; }

# click_id id [button]: clicks the middle of the component once it shows.
click_id() {
  wait_for_id "$1" || fail "no visible skin component \"$1\" to click"
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "$1")"
  click $((x + w / 2)) $((y + h / 2)) "${2:-1}"
}

# layout_fills_window: the skin's body is shown across the main window's
# width down to its bottom (a menu bar of the window itself may stand above);
# wait_for_layout waits for it (60 s): the skin is loaded and laid out.
layout_fills_window() {
  local x y w h v wx wy ww wh
  read -r x y w h v _ <<<"$(skin_bounds body)" || return 1
  read -r wx wy ww wh <<<"$(geometry)"
  [ "${v:-0}" = 1 ] && [ "$x" = "$wx" ] && [ "$w" = "$ww" ] && [ $((y + h)) = $((wy + wh)) ] && [ "$h" -gt 0 ]
}
wait_for_layout() { wait_until 60 layout_fills_window; }

# id_inside_window id: the component lies wholly inside the main window.
id_inside_window() {
  local x y w h wx wy ww wh
  read -r x y w h _ <<<"$(skin_bounds "$1")"
  read -r wx wy ww wh <<<"$(geometry)"
  [ "$x" -ge "$wx" ] && [ "$y" -ge "$wy" ] && [ $((x + w)) -le $((wx + ww)) ] && [ $((y + h)) -le $((wy + wh)) ]
}

#==============================================================================
# Input

# click x y [button]: moves the pointer there, then clicks (1 left, 3 right).
click() {
  xdotool mousemove "$1" "$2"
  rest_pointer
  xdotool click "${3:-1}"
}

# nudge: the pointer moves on a pixel, as a hand on a mouse always does. An
# idle program may take a button's release only with the next event from the
# X server (the release can wait in the X library's queue while nothing else
# wakes the program), so a click or drop may be followed by one.
nudge() { rest_pointer; xdotool mousemove_relative 1 0; }

# open_menu x y [button]: clicks there until a popup menu (a top-level
# window named "menu") shows, three tries of 10 s each; false when none
# does. On a loaded machine a click can reach the program before the
# component under it takes clicks.
open_menu() {
  local try
  for try in 1 2 3; do
    has_window_named menu && { menu_in_probe; return 0; }
    click "$1" "$2" "${3:-1}"
    wait_until 10 has_window_named menu && { menu_in_probe; return 0; }
  done
  return 1
}
# The window shows before the probe's next look has written its entries:
# a reader of menu_entries right after open_menu would find none.
has_menu_lines() { grep -q '^menu:' "$probe_file" 2>/dev/null; }
menu_in_probe() { wait_until 10 has_menu_lines || true; }

# click_menu_entry text: clicks the open popup menu's entry with that text
# (as menu_entries lists it), once it shows; fails when there is none. The
# pointer rests on the entry a moment first, as a menu takes a click only on
# the entry it has highlighted.
click_menu_entry() {
  local id="menu:${1// /_}" x y w h
  wait_until 10 is_id_shown "$id" || fail "no menu entry \"$1\""
  read -r x y w h _ <<<"$(skin_bounds "$id")"
  xdotool mousemove $((x + w / 2)) $((y + h / 2))
  rest_pointer 0.5
  click $((x + w / 2)) $((y + h / 2)) 1
}

press_key() { xdotool key "$1"; }   # key name: "Return", "Escape", "ctrl+o"

type_text() { xdotool type --delay 30 "$1"; }   # text typed key by key

# drag x1 y1 x2 y2 [button]: presses at the first point, moves to the second
# in steps, releases there.
drag() {
  local button=${5:-1} i
  xdotool mousemove "$1" "$2"
  rest_pointer 0.2
  xdotool mousedown "$button"
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
    hand_pace
  done
  rest_pointer 0.2
  xdotool mouseup "$button"
}

# drop_files x y file...: drops the files at that screen point as a file
# manager does (XDND); fails when no window there takes the drop.
drop_files() {
  [ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"
  "$TANDRO_XDND_DROP" --timeout 30 "$@" || fail "the drop at $1 $2 failed"
}

# drop_files_on_id id file...: drops the files on the middle of the component.
drop_files_on_id() {
  local id=$1 x y w h; shift
  wait_for_id "$id" || fail "no visible skin component \"$id\" to drop on"
  read -r x y w h _ <<<"$(skin_bounds "$id")"
  drop_files $((x + w / 2)) $((y + h / 2)) "$@"
}

#==============================================================================
# Time a check spends on purpose
#
# A check waits for what it observes (wait_until, settle, stays_for), never
# a fixed time for the program to catch up. The time that stays fixed is
# time the DJ, a device or the check itself takes on purpose, and each kind
# has its name here, so that a reader sees which it is (the sweep check
# counts the sleeps of the app checks and of this file):
#
#   record_for s        a recording (the check's own from start_recording, or
#                       the program's from its record button) takes in that
#                       many seconds of what plays
#   let_run s           the program runs on that long with nothing asked of it,
#                       because the check measures what it does over time: a
#                       deck plays on, a loop repeats, a clock or a display runs
#   hold_for s          a button, a pad or a player's key is held down that long
#   past_double_click   a second click on one place comes later than the
#                       framework's double-click time (400 ms): it is a click
#                       of its own, not a double-click
#   rest_pointer [s]    the pointer rests where it is before it presses or
#                       moves on (0.3 s unless told), as a hand does: a popup
#                       menu highlights the entry under the pointer on its own
#                       timer and takes a click only on that entry, and a
#                       button looks hovered only once the pointer stayed
#   hand_pace [s]       between two moves of a hand's drag (50 ms unless told)
#   device_pace s       between two messages a controller sends on its own
#                       (a wheel held, a fader swept)
record_for() { sleep "$1"; }
let_run() { sleep "$1"; }
hold_for() { sleep "$1"; }
past_double_click() { sleep 0.6; }
rest_pointer() { sleep "${1:-0.3}"; }
hand_pace() { sleep "${1:-0.05}"; }
device_pace() { sleep "$1"; }

# stays_for seconds command...: the command holds at every look, 0.1 s
# apart, for that many seconds; false at the first look it does not. A
# watch of what must not happen (a warning that must not come, a display
# that must not change) for as long as it would take to happen.
stays_for() {
  local until
  until=$(awk -v now="$EPOCHREALTIME" -v s="$1" 'BEGIN { printf "%.3f", now + s }'); shift
  while awk -v now="$EPOCHREALTIME" -v until="$until" 'BEGIN { exit !(now < until) }'; do
    "$@" || return 1
    sleep 0.1
  done
  "$@"
}

#==============================================================================
# The screen

# screenshot file [x y width height]: the screen, or that part of it, as PNG.
screenshot() {
  if [ $# -ge 5 ]; then
    import -window root -crop "$4x$5+$2+$3" +repage "$1"
  else
    import -window root "$1"
  fi
}

# screenshot_window file: the main window.
screenshot_window() {
  local x y w h
  read -r x y w h <<<"$(geometry)"
  screenshot "$1" "$x" "$y" "$w" "$h"
}

# keep_file file name: copies a file (a recording, a log) to the build's
# app-screenshots folder as <name> (nothing when the build gave none);
# keep_screenshot file name: a screenshot, as <name>.png.
keep_file() {
  [ -n "${TANDRO_APP_SCREENSHOTS:-}" ] || return 0
  mkdir -p "$TANDRO_APP_SCREENSHOTS" && cp "$1" "$TANDRO_APP_SCREENSHOTS/$2"
}
keep_screenshot() { keep_file "$1" "$2.png"; }

colour_count() { convert "$1" -format '%k' info:; }   # file: its number of distinct colours

# mean_colour file: "r g b" (0 to 255), the average over the picture.
mean_colour() { convert "$1" -resize '1x1!' -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:; }

# assert_drawn file [what] [colours] [spread]: fails unless the picture has
# at least that many distinct colours (2 unless told: not all one colour) and
# at least that spread of grey (standard deviation, 0 to 1; 0 unless told).
assert_drawn() {
  local what=${2:-$1} colours spread
  colours=$(colour_count "$1")
  [ "$colours" -ge "${3:-2}" ] || fail "$what: $colours colours, at least ${3:-2} expected"
  spread=$(convert "$1" -format '%[fx:standard_deviation]' info:)
  awk -v s="$spread" -v m="${4:-0}" 'BEGIN { exit !(s >= m) }' || fail "$what: spread $spread, at least ${4:-0} expected"
}

# window_line name: xwininfo's line of the top-level window with exactly that
# name (its id, name, size and place), empty when there is none.
window_line() { window_tree | grep "^ *0x[0-9a-f]* \"$1\":" | head -n 1; }

# window_origin name: "x y" of the top-level window with exactly that name
# (the program's popup menus are named "menu"), empty when there is none.
window_origin() { window_line "$1" | sed 's/.*  [0-9]*x[0-9]*+\([0-9-]*\)+\([0-9-]*\)  .*/\1 \2/'; }

# window_size name: "width height" of that top-level window, empty when none.
window_size() { window_line "$1" | sed 's/.*  \([0-9]*\)x\([0-9]*\)+[0-9-]*+[0-9-]*  .*/\1 \2/'; }

# window_drawn name: the top-level window with that name is painted (its
# picture spreads over more than one grey); wait_for_window_drawn name
# [seconds] waits for it (30 s). A window is mapped before it is painted.
window_drawn() {
  local x y w h
  read -r x y <<<"$(window_origin "$1")"
  read -r w h <<<"$(window_size "$1")"
  [ -n "$x" ] && screenshot "$home/window_drawn.png" "$x" "$y" "$w" "$h" \
    && [ "$(convert "$home/window_drawn.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
wait_for_window_drawn() { wait_until "${2:-30}" window_drawn "$1"; }

has_window_named() { [ -n "$(window_origin "$1")" ]; }   # name
# window_mapped name: a window of that name is on the screen (a hidden one
# keeps its place in the window tree, unmapped).
window_mapped() {
  local id
  for id in $(window_tree | grep "^ *0x[0-9a-f]* \"$1\":" | awk '{print $1}'); do
    timeout 10 xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}

# box_says title message: a message box with that title shows that message
# (its line breaks written "\n"), as the probe reads it from the box's label
# for screen readers ("title. message", spaces and line breaks as "_").
box_says() {
  local shown
  shown=$(printf '%b' "text:$1. $2" | tr ' \n' '__')
  grep -qF -- "$shown " "$probe_file" 2>/dev/null
}


# has_focus_named name: the top-level window with that name has the keyboard
# focus. A window takes the focus a moment after it shows; a key pressed
# before goes to the window that had it.
has_focus_named() {
  local named focused
  named=$(window_line "$1" | awk '{print $1}')
  focused=$(xdotool getwindowfocus 2>/dev/null) || return 1
  [ -n "$named" ] && [ "$(printf '0x%x' "$focused")" = "$named" ]
}

# answer_window name key: once the window with that name has the focus (at
# most 10 s), presses the key there.
answer_window() {
  wait_until 10 has_focus_named "$1" || echo "the \"$1\" window did not take the focus; pressing $2 anyway"
  press_key "$2"
}

# answer_until_gone name key [seconds]: answers the window with that name
# once, and waits (30 s unless told) until no window has that name; false
# when it stays: the answer was lost. A second window of that name coming
# behind the first (another question) is answered too, once, and the count
# of such windows is said.
window_count_named() { window_tree | grep -c "^ *0x[0-9a-f]* \"$1\":"; }
answer_until_gone() {
  local name=$1 key=$2 deadline=$((SECONDS + ${3:-30})) answered="" wid
  while has_window_named "$name"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "the \"$name\" window stayed after its answer"; return 1; }
    wid=$(window_line "$name" | awk '{print $1}')
    if [ -n "$wid" ] && [[ " $answered " != *" $wid "* ]]; then
      [ -n "$answered" ] && echo "another window named \"$name\" came behind the first ($(window_count_named "$name") open): answering it"
      answer_window "$name" "$key"
      answered="$answered $wid"
    fi
    sleep 0.1
  done
}

# move_window name x y until command...: moves the top-level window with
# that name to x y, as a window manager does for a DJ's drag, until the
# command (what shows the program has taken the place) succeeds; false when
# it has not within 30 s. A move made right after the window showed can be
# lost: the move is made again every 3 s.
move_window() {
  local name=$1 x=$2 y=$3 deadline=$((SECONDS + 30)) wid
  shift 3
  [ "${1:-}" = until ] && shift
  while [ "$SECONDS" -lt "$deadline" ]; do
    wid=$(window_line "$name" | awk '{print $1}')
    [ -n "$wid" ] && xdotool windowmove "$wid" "$x" "$y"
    wait_until 3 "$@" && return 0
  done
  return 1
}

#==============================================================================
# The collection

collection_file="$home/Music/Quorvel/collection.tandrodb"   # the default collection

# collection_query sql [file]: runs the statement on the collection file
# opened read-only (a write fails), one row a line, columns split by "|".
# While the program runs it holds the file locked: the query then reads the
# file as it stands (SQLite's "immutable"), which shows every committed
# change; a check polls for what it expects (wait_until) rather than reading
# once.
collection_query() {
  local file=${2:-$collection_file} uri out
  [ -f "$file" ] || fail "no collection file $file"
  uri=$(printf '%s' "$file" | sed 's/%/%25/g; s/?/%3F/g; s/#/%23/g')
  if ! out=$(sqlite3 "file:$uri?mode=ro" "$1" 2>&1); then
    [[ "$out" == *"database is locked"* ]] || { printf '%s\n' "$out" >&2; return 1; }
    sqlite3 "file:$uri?mode=ro&immutable=1" "$1" || return 1
    return 0
  fi
  [ -z "$out" ] || printf '%s\n' "$out"
}

# first_row_point: "x y" of a point in the title column of the track
# table's first row. The music list shows at start, under the decks; its
# first row lies a header and a column-title line below the collection
# panel's top.
first_row_point() {
  local cx cy
  read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
  echo "$((cx + 900)) $((cy + 57))"
}

# choose_from_first_row_menu entry: selects the track table's first row and
# chooses that entry of its menu ("Load in Player A").
choose_from_first_row_menu() {
  wait_for_id collection || fail "no collection panel"
  local x y
  read -r x y <<<"$(first_row_point)"
  click "$x" "$y" 1
  open_menu "$x" "$y" 3 || fail "the row's menu did not open"
  click_menu_entry "$1"
}

# collection_holding file title artist: a first start makes the default
# collection (and remembers it for the next), then the track goes into its
# music list; the program is not running afterwards.
collection_holding() {
  start_program
  stop_program
  [ -f "$collection_file" ] || fail "no collection was made"
  sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName)
                              VALUES ('$2', '$3', '$1', '$(basename "$1")');" \
    || fail "the track could not be put into the collection"
}

#==============================================================================
# Files

# write_silent_wav file seconds: a 16-bit stereo 44.1 kHz WAV file of silence.
write_silent_wav() {
  local bytes=$(($2 * 44100 * 4))
  le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
  { printf 'RIFF'; le32 $((bytes + 36)); printf 'WAVEfmt '; le32 16; printf '\x01\x00\x02\x00'; le32 44100; le32 176400
    printf '\x04\x00\x10\x00data'; le32 "$bytes"; head -c "$bytes" /dev/zero; } >"$1"
}
