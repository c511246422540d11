#!/usr/bin/env bash
# The splash at start and Help > About: the splash window shows the version
# until the main window is up; the About window shows the version and the
# answer of the update server (a local one here), the two lines apart and
# above the program's name its picture draws, opens its links through the
# browser (a stand-in "xdg-open" that notes the address) and goes on Escape,
# Return or a click outside it.
source "$(dirname "$0")/app_test_lib.sh"

# The update server answers with the text of $reply; $requests logs what it was asked.
reply="$home/reply" requests="$home/requests" portfile="$home/port"
echo '<answer/>' >"$reply"
start_update_server "$reply" "$portfile" "$requests"
server=$update_server
on_failure() {
  kill "$server" 2>/dev/null
  tail -n 20 "$app_log"
  screenshot "$home/failure.png" && keep_screenshot "$home/failure.png" about_splash_failure
}

# The browser: a stand-in first on the PATH.
mkdir -p "$home/bin"
opened="$home/opened"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$opened" >"$home/bin/xdg-open"
chmod +x "$home/bin/xdg-open"
export PATH="$home/bin:$PATH"

start_dummy_jack
set_window_geometry 0 0 1280 720
set_setting updateCheckUrl "http://127.0.0.1:$(cat "$portfile")/request.php"

now_ms() { date +%s%3N; }
request_count() { [ -f "$requests" ] && wc -l <"$requests" || echo 0; }
asked_more_than() { [ "$(request_count)" -gt "$1" ]; }   # count: polled by wait_until
# mapped name: a window of that name is on the screen (a hidden window keeps
# its place in the window tree, unmapped).
mapped() {
  local id
  id=$(window_line "$1" | awk '{print $1}')
  [ -n "$id" ] && timeout 10 xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'
}
not_mapped() { ! mapped "$1"; }
# grey_pixels file: how many pixels are the version text's grey (204, 204, 204).
grey_pixels() {
  convert "$1" -fuzz 3% -fill red -opaque 'rgb(204,204,204)' -fill black +opaque red \
    -format '%[fx:int(mean.r*w*h+0.5)]' info:
}

#==============================================================================
# The splash.
look=$(now_ms)
"$app" >"$app_log" 2>&1 &
pid=$!
# Its window is looked for without a pause, so that its time shows to a few
# milliseconds: from the first look that finds it to the last. A look is a
# walk of the window tree that went through (window_tree): the program makes
# its main window anew while the splash shows, and a walk that meets the old
# one going lists none of the windows after it, the splash among them.
splash_listed() { window_tree | grep -q '^ *0x[0-9a-f]* "SplashScreen":'; }
deadline=$((SECONDS + 120))
missed_from=$look
until splash_listed; do
  [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null || { cat "$app_log"; fail "no splash window showed at start"; }
  missed_from=$look
  look=$(now_ms)
done
shown=$(now_ms)
[ "$(window_size SplashScreen)" = "400 200" ] || problem "the splash is $(window_size SplashScreen), not 400 200"
splash_version_drawn() {
  local x y
  read -r x y <<<"$(window_origin SplashScreen)"
  [ -n "$x" ] && screenshot "$home/splash_corner.png" $((x + 250)) "$y" 150 50 && [ "$(grey_pixels "$home/splash_corner.png")" -ge 5 ]
}
if wait_until 2 splash_version_drawn; then
  read -r sx sy <<<"$(window_origin SplashScreen)"
  screenshot "$home/splash.png" "$sx" "$sy" 400 200 && keep_screenshot "$home/splash.png" about_splash
else
  problem "the splash's top right corner shows no version text in (204, 204, 204)"
fi
last_seen=$shown
while splash_listed; do
  last_seen=$(now_ms)
  [ "$SECONDS" -lt "$deadline" ] || { problem "the splash stayed after start-up"; break; }
done
gone_by=$(now_ms)
wait_for_window "$pid" || { cat "$app_log"; fail "no main window"; }
# Each look takes a while to answer (on a busy machine far longer than a few
# milliseconds), so the splash's time is known only between two bounds: it
# was seen from the first look that found it to the last, and it can have
# been there from the start of the last look that missed it to the end of the
# first one that missed it again. The program's 1500 ms (from the splash's
# making) must fit in the wider bound; a splash gone with the main window
# (about 0.8 s here) stays below it on a machine that answers at once.
echo "the splash showed for $((last_seen - shown)) to $((gone_by - missed_from)) ms"
[ $((gone_by - missed_from)) -ge 1500 ] || problem "the splash showed for at most $((gone_by - missed_from)) ms, less than 1500"
wait_for_layout || fail "the skin's body does not fill the window"

# The start-up check asks once; each showing of About asks once more.
wait_until 60 asked_more_than 0 || fail "the start-up update check asked nothing"

#==============================================================================
# Help > About.
open_about() {
  local before mx my
  before=$(request_count)
  wait_for_id menuBar || fail "no menu bar shows"
  read -r mx my _ _ _ <<<"$(skin_bounds menuBar)"
  open_menu $((mx + 15)) $((my + 8)) || fail "clicking \"File\" opened no menu"
  press_key Right
  wait_until 10 is_id_shown "menu:Beatmatcher" || fail "the right arrow key did not open \"View\": $(menu_items | paste -sd '|')"
  press_key Right
  wait_until 10 is_id_shown "menu:About..." || fail "no \"About...\" entry after two menus: $(menu_items | paste -sd '|')"
  menu_entries | grep -qx "About..." || fail "\"About...\" is disabled"
  click_menu_entry "About..."
  wait_until 30 mapped About || fail "Help > About showed no window"
  [ "$(window_size About)" = "400 400" ] || problem "the About window is $(window_size About), not 400 400"
  [ "${1:-ask}" = ask ] || return 0
  wait_until 30 asked_more_than "$before" || problem "opening About asked the update server nothing"
}
shows() { grep -q "^$1" "$probe_file" 2>/dev/null; }
# lines_apart answer-id: the version line and the update answer do not
# overlap, and both stand above the program's name that the About picture
# draws from 62 pixels down.
lines_apart() {
  local ox oy vx vy vw vh ex ey ew eh
  read -r ox oy <<<"$(window_origin About)"
  read -r vx vy vw vh _ <<<"$(skin_bounds text:2.3.0)" || { problem "no version line in the probe"; return 1; }
  read -r ex ey ew eh _ <<<"$(skin_bounds "$1")" || { problem "no $1 in the probe"; return 1; }
  echo "About: the version at $vx,$vy ${vw}x$vh, the answer at $ex,$ey ${ew}x$eh (window at $ox,$oy)"
  [ "$eh" -gt 0 ] && [ "$vh" -gt 0 ] || { problem "an empty line: the version ${vw}x$vh, the answer ${ew}x$eh"; return 1; }
  [ "$ey" -ge $((vy + vh)) ] || [ $((ey + eh)) -le "$vy" ] || [ "$ex" -ge $((vx + vw)) ] || [ $((ex + ew)) -le "$vx" ] \
    || { problem "the answer ($ex,$ey ${ew}x$eh) overlaps the version line ($vx,$vy ${vw}x$vh)"; return 1; }
  [ $((ey + eh)) -le $((oy + 62)) ] && [ $((vy + vh)) -le $((oy + 62)) ] \
    || { problem "the lines reach down to $((ey + eh - oy)) and $((vy + vh - oy)), over the program's name from 62 down"; return 1; }
}

open_about
tail -n 1 "$requests" | grep -qx "/request.php action=version&applicationId=TANDRO-DJ_KV&version=2.3.0.3" \
  || problem "About asked: $(tail -n 1 "$requests")"
wait_until 30 shows "text:2.3.0 " || problem "the About window shows no version label 2.3.0"
wait_until 30 shows "text:I'm_up_to_date! " || problem "the About window does not say \"I'm up to date!\": $(grep '^text:' "$probe_file" | paste -sd '|')"
lines_apart "text:I'm_up_to_date!"
read -r ax ay <<<"$(window_origin About)"
screenshot "$home/about.png" "$ax" "$ay" 400 400 && keep_screenshot "$home/about.png" about_up_to_date
answer_window About Escape
wait_until 10 not_mapped About || problem "Escape left the About window open"

# An offer: the link to the new version; then the maker's site. The window stays.
cat >"$reply" <<'XML'
<answer><update><version>2.4.0.3</version><description>New+decks</description><link>https://www.quorvel.example/download%3Fv%3D2.4</link></update></answer>
XML
open_about
wait_until 30 shows "part:Update_to_2.4.0" || problem "no \"Update to 2.4.0\" link: $(grep '^part:\|^text:' "$probe_file" | paste -sd '|')"
screenshot "$home/about_update.png" "$ax" "$ay" 400 400 && keep_screenshot "$home/about_update.png" about_update
if read -r lx ly lw lh _ <<<"$(skin_bounds "$(awk '$1 ~ /^part:Update_to_2.4.0/ { print $1; exit }' "$probe_file")")"; then
  click $((lx + lw / 2)) $((ly + lh / 2))
  wait_until 20 grep -qx "https://www.quorvel.example/download?v=2.4" "$opened" \
    || problem "the update link opened: $(cat "$opened" 2>/dev/null)"
fi
mapped About || problem "clicking the update link closed the About window"
read -r wx wy ww wh _ <<<"$(skin_bounds part:WEBSITE)" || problem "no WEBSITE link in the About window"
click $((wx + ww / 2)) $((wy + wh / 2))
wait_until 20 grep -qx "https://www.quorvel.example" "$opened" || problem "WEBSITE opened: $(cat "$opened" 2>/dev/null)"
mapped About || problem "clicking WEBSITE closed the About window"
# A click beside the window closes it.
click 100 650
wait_until 10 not_mapped About || problem "a click outside left the About window open"

# A link that is not a web address is dropped: nothing opens.
cat >"$reply" <<'XML'
<answer><update><version>2.5.0.3</version><link>file:///etc/passwd</link></update></answer>
XML
open_about
wait_until 30 shows "part:Update_to_2.5.0" || problem "no \"Update to 2.5.0\" link"
lines_before=$(wc -l <"$opened")
if read -r lx ly lw lh _ <<<"$(skin_bounds "$(awk '$1 ~ /^part:Update_to_2.5.0/ { print $1; exit }' "$probe_file")")"; then
  click $((lx + lw / 2)) $((ly + lh / 2))
fi
answer_window About Return
wait_until 10 not_mapped About || problem "Return left the About window open"
[ "$(wc -l <"$opened")" = "$lines_before" ] || problem "a file link was opened: $(tail -n 1 "$opened")"

# Without a server: the window shows, says so, and nothing hangs.
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
start=$(now_ms)
open_about offline
wait_until 30 shows "text:Enable_your_internet_connection_to_check_for_new_version. " \
  || problem "without a server About says: $(grep '^text:' "$probe_file" | paste -sd '|')"
lines_apart "text:Enable_your_internet_connection_to_check_for_new_version."
screenshot "$home/about_offline.png" "$ax" "$ay" 400 400 && keep_screenshot "$home/about_offline.png" about_offline
answer_window About Escape
wait_until 10 not_mapped About || problem "Escape left the About window open"
echo "About without a server: $(( $(now_ms) - start )) ms"
quit_program "$pid"
fail_on_problems
echo "splash and About shown, the update answers and links as expected"
