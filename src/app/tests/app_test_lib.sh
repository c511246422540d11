# Shared by the program's start-up tests: a private home, a display of its own
# and helpers that wait for the main window and quit the program, and, for
# the tests that work the program's interface, a sound server of their own,
# input to the display and screenshots.

if [ -z "${TANDRO_APP_TEST_XVFB:-}" ]; then
  export TANDRO_APP_TEST_XVFB=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi

set -u
app="$1"
home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
settings_file="$XDG_CONFIG_HOME/Quorvel/Tandro DJ Kv/Tandro DJ Kv.settings"
trap 'rm -rf "$home"' EXIT

fail() { echo "FAILED: $*"; exit 1; }

# wait_until seconds command...: runs the command every 0.1 s until it
# succeeds; false when it has not within the seconds. The bounds are
# generous: the checked build (under the sanitizers) starts, answers and
# quits several times slower than the Release build, and a passing run
# never waits for the bound.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# window_id: the id of the program's main window, empty when there is none.
# The main window's title ends with the version ("main - Tandro DJ Kv 2.3.0");
# a message box of the program has the bare name.
window_id() { timeout 10 xwininfo -root -tree 2>/dev/null | grep 'Tandro DJ Kv [0-9][^"]*"' | head -n 1 | awk '{print $1}'; }
window_count() { timeout 10 xwininfo -root -tree 2>/dev/null | grep -c 'Tandro DJ Kv [0-9][^"]*"'; }

has_no_window() { [ -z "$(window_id)" ]; }

has_window_or_ended() {   # pid: true once the main window is there or the program ended
  [ -n "$(window_id)" ] || ! kill -0 "$1" 2>/dev/null
}

wait_for_window() {   # pid
  wait_until 120 has_window_or_ended "$1" && [ -n "$(window_id)" ]
}

# geometry: "x y width height" of the main window.
geometry() {
  timeout 10 xwininfo -id "$(window_id)" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

has_geometry() { [ "$(geometry)" = "$1" ]; }

wait_for_geometry() {   # "x y width height": polls until the main window has it
  wait_until 60 has_geometry "$1"
}

has_ended() { ! kill -0 "$1" 2>/dev/null; }   # pid

quit_program() {     # pid: SIGTERM, then the exit code must be 0
  kill -TERM "$1" 2>/dev/null
  if ! wait_until 120 has_ended "$1"; then kill -KILL "$1"; fail "program did not quit on SIGTERM"; fi
  wait "$1"
  local rc=$?
  [ "$rc" = 0 ] || fail "exit code $rc"
}

setting() {          # key: the stored value
  sed -n "s/.*name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$settings_file"
}

# start_dummy_jack: a private JACK server on the dummy driver, so that the
# program opens a sound card and its decks load tracks; stopped at the end.
start_dummy_jack() {
  export JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER="tandro-app-test-$$"
  jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 44100 -p 512 >"$home/jackd.log" 2>&1 &
  jack_pid=$!
  trap 'kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null; rm -rf "$home"' EXIT
  sleep 1.5
  kill -0 "$jack_pid" 2>/dev/null || { cat "$home/jackd.log"; fail "the JACK server did not start"; }
}

# click x y [button]: moves the pointer there, then clicks (1 left, 3 right).
click() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click "${3:-1}"
}

press_key() { xdotool key "$1"; }   # key name: "Return", "Escape"

# screenshot file [x y width height]: the screen, or that part of it, as PNG.
screenshot() {
  if [ $# -ge 5 ]; then
    import -window root -crop "$4x$5+$2+$3" +repage "$1"
  else
    import -window root "$1"
  fi
}

# window_origin name: "x y" of the top-level window with exactly that name
# (the program's popup menus are named "menu"), empty when there is none.
window_origin() {
  timeout 10 xwininfo -root -tree 2>/dev/null | grep "^ *0x[0-9a-f]* \"$1\":" | head -n 1 \
    | sed 's/.*  [0-9]*x[0-9]*+\([0-9-]*\)+\([0-9-]*\)  .*/\1 \2/'
}

has_window_named() { [ -n "$(window_origin "$1")" ]; }   # name
