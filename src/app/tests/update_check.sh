#!/usr/bin/env bash
# The update check of a running program: it asks the address in the setting
# "updateCheckUrl" (none by default, and then nothing is asked), and a request
# still running when the program quits is aborted.
source "$(dirname "$0")/app_test_lib.sh"

# serve MODE PORTFILE LOGFILE: answers "<answer/>" (MODE=answer) or never (MODE=hang).
serve() {
  echo "$1" | sed 's|^answer$|<answer/>|' >"$home/reply-$1"
  start_update_server "$home/reply-$1" "$2" "$3"
  server=$update_server
}

write_url() {
  mkdir -p "$(dirname "$settings_file")"
  cat >"$settings_file" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="mainWindowMaximized" val="0"/>
  <VALUE name="updateCheckUrl" val="$1"/>
</PROPERTIES>
XML
}

# Without an address nothing is asked (and nothing breaks).
"$app" >"$home/run0.log" 2>&1 &
pid=$!
wait_for_window "$pid" || { cat "$home/run0.log"; fail "no main window"; }
quit_program "$pid"
grep -q 'name="updateCheckUrl" val=""' "$settings_file" || fail "updateCheckUrl not stored empty"

# An answer without an update: one request with the program's identity.
serve answer "$home/port1" "$home/requests1"
write_url "http://127.0.0.1:$(cat "$home/port1")/request.php"
"$app" >"$home/run1.log" 2>&1 &
pid=$!
wait_for_window "$pid" || { cat "$home/run1.log"; fail "no main window"; }
wait_until 60 test -s "$home/requests1"
quit_program "$pid"
kill "$server" 2>/dev/null
[ "$(cat "$home/requests1")" = "/request.php action=version&applicationId=TANDRO-DJ_KV&version=2.3.0.3" ] \
  || fail "request: $(cat "$home/requests1")"

# A server that never answers: quitting aborts the request at once.
serve hang "$home/port2" "$home/requests2"
write_url "http://127.0.0.1:$(cat "$home/port2")/request.php"
"$app" >"$home/run2.log" 2>&1 &
pid=$!
wait_for_window "$pid" || { cat "$home/run2.log"; fail "no main window"; }
wait_until 60 test -s "$home/requests2" || fail "no request made"
start=$(date +%s)
quit_program "$pid"
[ $(( $(date +%s) - start )) -lt 5 ] || fail "quitting waited for the request"
kill "$server" 2>/dev/null
echo "update check asked and aborted"
