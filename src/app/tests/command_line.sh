#!/usr/bin/env bash
# Command lines: options the program does not declare are a bad command line
# (message, usage, non-zero exit, no window); after "--" anything is a
# repository to edit.
source "$(dirname "$0")/app_test_lib.sh"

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

for good in "" "a.tdb" "-- -h" "a.tdb b.tdb"; do
  # shellcheck disable=SC2086
  "$app" $good >"$home/good.log" 2>&1 &
  pid=$!
  wait_for_window "$pid" || { cat "$home/good.log"; fail "'$good' opened no window"; }
  quit_program "$pid"
done
echo "command lines checked"
