#!/usr/bin/env bash
# Command lines: options the program does not declare are a bad command line
# (message, usage, non-zero exit, no window); after "--" anything is a
# repository to edit. An output whose reader has gone (a launcher that
# closed it) ends neither the message nor a start: the program's writes to
# it fail, SIGPIPE does not end it.
source "$(dirname "$0")/app_test_lib.sh"

# without_reader program argument...: becomes the program (run it in a
# subshell or in the background: the pid is then the program's), with its
# standard output and error a pipe whose reader has gone, SIGPIPE at its
# default.
without_reader() {
  exec python3 -c 'import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
reader, writer = os.pipe()
os.close(reader)
os.dup2(writer, 1)
os.dup2(writer, 2)
os.execvp(sys.argv[1], sys.argv[1:])' "$@"
}

name=$(basename "$app")
expected=$(printf 'Error: Bad command line.\n\n%s [ -- ] [ ... ]  ' "$name")
for bad in "-h" "--help" "-u" "--kiosk" "a.tdb -x"; do
  # shellcheck disable=SC2086
  out=$(timeout 20 "$app" $bad)
  rc=$?
  [ "$rc" != 0 ] || fail "'$bad' was accepted"
  [ "$rc" != 124 ] || fail "'$bad' started the program"
  [ "$out" = "$expected" ] || fail "'$bad' printed: $out"
done
[ -e "$settings_file" ] && fail "a bad command line wrote settings"
timeout 20 "$app" -h >/dev/null
told=$?
(without_reader timeout 20 "$app" -h)
rc=$?
[ "$rc" = "$told" ] || fail "a bad command line with no reader of its output ended with $rc, not $told (141: SIGPIPE)"

for good in "" "a.tdb" "-- -h" "a.tdb b.tdb"; do
  # shellcheck disable=SC2086
  "$app" $good >"$home/good.log" 2>&1 &
  pid=$!
  wait_for_window "$pid" || { cat "$home/good.log"; fail "'$good' opened no window"; }
  quit_program "$pid"
done
without_reader "$app" &
pid=$!
wait_for_window "$pid" || { wait "$pid"; fail "with no reader of its output the program ended ($?, 141: SIGPIPE) before its window"; }
quit_program "$pid"
echo "command lines checked"
