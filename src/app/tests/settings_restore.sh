#!/usr/bin/env bash
# The program settings are written at the end of a run and restored at the
# next start.
source "$(dirname "$0")/app_test_lib.sh"

# First run: no file; the window starts maximised, the defaults are written.
"$app" >"$home/run1.log" 2>&1 &
pid=$!
wait_for_window "$pid" || { cat "$home/run1.log"; fail "no main window"; }
quit_program "$pid"
[ -f "$settings_file" ] || fail "no settings file written"
[ "$(setting mainWindowMaximized)" = 1 ] || fail "first run not maximised: $(setting mainWindowMaximized)"
[ "$(setting mainWindowKioskMode)" = 0 ] || fail "kiosk mode stored"
[ "$(setting programVersion)" = "2.3.0" ] || fail "programVersion: $(setting programVersion)"
[ "$(setting mainWindowSize)" = "1280 720" ] || fail "default size: $(setting mainWindowSize)"

# Stored geometry is applied at the next start.
write_settings() {  # position size maximised [kiosk]
  mkdir -p "$(dirname "$settings_file")"
  cat >"$settings_file" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="mainWindowKioskMode" val="${4:-0}"/>
  <VALUE name="mainWindowMaximized" val="$3"/>
  <VALUE name="mainWindowPosition" val="$1"/>
  <VALUE name="mainWindowSize" val="$2"/>
  <VALUE name="forgottenUpdatesVersion" val="TANDRO-DJ_KV2.4.0.3"/>
  <VALUE name="unknownKey" val="kept"/>
</PROPERTIES>
XML
}

write_settings "200 150" "1400 800" 0
"$app" >"$home/run2.log" 2>&1 &
pid=$!
wait_for_window "$pid" || { cat "$home/run2.log"; fail "no main window"; }
wait_for_geometry "200 150 1400 800" || fail "restored geometry: $(geometry)"
quit_program "$pid"
[ "$(setting mainWindowPosition)" = "200 150" ] || fail "position after run: $(setting mainWindowPosition)"
[ "$(setting mainWindowSize)" = "1400 800" ] || fail "size after run: $(setting mainWindowSize)"
[ "$(setting mainWindowMaximized)" = 0 ] || fail "maximised after run"
[ "$(setting forgottenUpdatesVersion)" = "TANDRO-DJ_KV2.4.0.3" ] || fail "forgotten offers lost"
[ "$(setting unknownKey)" = "kept" ] || fail "unknown key lost"

# A stored size below the minimum opens at the minimum.
write_settings "10 20" "800 600" 0
"$app" >"$home/run3.log" 2>&1 &
pid=$!
wait_for_window "$pid" || { cat "$home/run3.log"; fail "no main window"; }
wait_for_geometry "10 20 1280 720" || fail "small size not raised to the minimum: $(geometry)"
quit_program "$pid"
# Kiosk mode covers the whole monitor, one pixel beyond each edge, and keeps
# the stored geometry for when it is left.
write_settings "200 150" "1400 800" 0 1
"$app" >"$home/run4.log" 2>&1 &
pid=$!
wait_for_window "$pid" || { cat "$home/run4.log"; fail "no main window"; }
wait_for_geometry "-1 -1 1922 1082" || fail "kiosk geometry: $(geometry)"
quit_program "$pid"
[ "$(setting mainWindowKioskMode)" = 1 ] || fail "kiosk mode not kept"
[ "$(setting mainWindowPosition)" = "200 150" ] || fail "kiosk mode stored its position: $(setting mainWindowPosition)"
[ "$(setting mainWindowSize)" = "1400 800" ] || fail "kiosk mode stored its size: $(setting mainWindowSize)"
echo "settings restored across starts"
