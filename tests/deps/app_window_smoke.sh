#!/usr/bin/env bash
# Starts the program, waits for its main window, then asks it to quit with
# SIGTERM and expects a clean exit.
# On a display of its own: other tests' windows on the shared one may carry
# the program's title, and a quit signal before the program's start-up has
# taken it ends the process instead.
if [ -z "${TANDRO_SMOKE_XVFB:-}" ]; then
  export TANDRO_SMOKE_XVFB=1
  exec xvfb-run -a -s "-noreset -screen 0 1280x800x24" bash "$0" "$@"
fi
set -u
app="$1"
home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$home"' EXIT
"$app" >"$home/out.log" 2>&1 &
pid=$!
found=0
for _ in $(seq 1 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"TandroDeck\|"Tandro DJ Kv'; then found=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "program did not quit on SIGTERM"; kill -KILL "$pid"; exit 1; fi
wait "$pid"; rc=$?
cat "$home/out.log"
[ "$found" = 1 ] || { echo "no main window appeared"; exit 1; }
[ "$rc" = 0 ] || { echo "exit code $rc"; exit 1; }
echo "window opened, quit cleanly"
