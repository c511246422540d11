#!/usr/bin/env bash
# Damaged settings files, a stopped first instance and an early SIGTERM, each
# through a real start of the program.
source "$(dirname "$0")/app_test_lib.sh"

settings_dir=$(dirname "$settings_file")
mkdir -p "$settings_dir"

start_and_quit() {   # log file: starts the program, waits for its window, quits it
  "$app" >"$1" 2>&1 &
  local pid=$!
  wait_for_window "$pid" || { cat "$1"; fail "no main window"; }
  quit_program "$pid"
}

# 1. Unreadable files are kept beside the settings, and the program starts
#    with its defaults and writes a good file.
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="mainWindowSize" val="1500 9' >"$home/truncated"
printf 'PROP\000\000\000\002\377\376binary' >"$home/binary"
printf '<VALUE name="s.settings\341' >"$home/utf8"
printf '<a>&#x41' >"$home/reference"
for damaged in truncated binary utf8 reference; do
  rm -f "$settings_dir"/*
  cp "$home/$damaged" "$settings_file"
  start_and_quit "$home/$damaged.log"
  backups=("$settings_file".bad-*)
  [ -f "${backups[0]}" ] || { ls -la "$settings_dir"; cat "$home/$damaged.log"; fail "$damaged: no backup of the file"; }
  cmp -s "${backups[0]}" "$home/$damaged" || fail "$damaged: the backup differs from the file"
  [[ "${backups[0]}" =~ \.bad-[0-9]{8}-[0-9]{6}$ ]] || fail "$damaged: backup named ${backups[0]}"
  grep -q "is unreadable" "$home/$damaged.log" || { cat "$home/$damaged.log"; fail "$damaged: nothing logged"; }
  grep -q "<PROPERTIES>" "$settings_file" || fail "$damaged: no good file written"
done

# 2. Text around a processing instruction (the framework's parser hangs on it).
rm -f "$settings_dir"/*
printf '<?xml version="1.0"?>\n<PROPERTIES>x<?p?>y</PROPERTIES>\n' >"$settings_file"
start_and_quit "$home/instruction.log"
[ -z "$(ls "$settings_dir" | grep bad-)" ] || fail "a readable file was set aside"

# 3. Values out of range fall back to their defaults, with a log line.
rm -f "$settings_dir"/*
cat >"$settings_file" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="mainWindowKioskMode" val="2147483648"/>
  <VALUE name="crossfaderPreset" val="9"/>
  <VALUE name="BPM detection range" val="150,75"/>
  <VALUE name="Refresh Rate" val="fast"/>
  <VALUE name="autoloadITunes" val="0"/>
</PROPERTIES>
XML
start_and_quit "$home/range.log"
for key in mainWindowKioskMode crossfaderPreset "BPM detection range" "Refresh Rate"; do
  grep -q "The setting \"$key\" holds" "$home/range.log" || { cat "$home/range.log"; fail "no log line for the refused $key"; }
done
[ "$(setting mainWindowKioskMode)" = 0 ] || fail "kiosk mode stored as $(setting mainWindowKioskMode)"
[ "$(setting crossfaderPreset)" = 3 ] || fail "crossfader preset stored as $(setting crossfaderPreset)"
[ "$(setting "BPM detection range")" = "75,150" ] || fail "BPM range stored as $(setting "BPM detection range")"
[ "$(setting "Refresh Rate")" = 30 ] || fail "refresh rate stored as $(setting "Refresh Rate")"
[ "$(setting autoloadITunes)" = 0 ] || fail "a good value was not kept: $(setting autoloadITunes)"

# 4. A second start that gets no answer from a stopped first instance fails.
"$app" >"$home/first.log" 2>&1 &
first=$!
wait_for_window "$first" || { cat "$home/first.log"; fail "no main window"; }
kill -STOP "$first"
timeout 30 "$app" "lost.tdb" >"$home/second.log" 2>&1
rc=$?
kill -CONT "$first"
[ "$rc" != 0 ] && [ "$rc" != 124 ] || { cat "$home/second.log"; fail "second start ended with $rc"; }
grep -q "did not answer" "$home/second.log" || { cat "$home/second.log"; fail "no message from the second start"; }
quit_program "$first"

# 5. SIGTERM early in the start takes the quit path too: it is sent the moment
#    /proc shows the handler, long before the window. (A fixed delay would
#    race the dynamic loader, which maps the libraries before any code of the
#    program runs, and under load takes longer than any delay chosen.)
for round in 1 2 3; do
  # The X server drops an ended program's window a moment after the program
  # exits: wait until the last one is gone, so that only this start counts.
  wait_until 60 has_no_window || fail "a window of an earlier start stayed ($round)"
  "$app" >"$home/early.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 2500); do
    caught=$(awk '/^SigCgt:/{print $2}' "/proc/$pid/status" 2>/dev/null)
    [ -n "$caught" ] && (( 0x$caught & 0x4000 )) && break
    sleep 0.002
  done
  [ -z "$(window_id)" ] || fail "the window was already there ($round)"
  kill -TERM "$pid"
  wait_until 120 has_ended "$pid" || { kill -KILL "$pid"; fail "no quit after an early SIGTERM ($round)"; }
  wait "$pid"
  rc=$?
  [ "$rc" = 0 ] || { cat "$home/early.log"; fail "early SIGTERM ($round): exit code $rc"; }
done
echo "damaged files, a stopped instance and early signals handled"
