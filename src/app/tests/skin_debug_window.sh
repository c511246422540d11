#!/usr/bin/env bash
# A skin designer starts the program beside its layout debug window
# (TANDRO_SKIN_DEBUG=1): two top-level windows map, the main one titled with
# the size its skin is laid out for ("1280x720"), the debug one 850 x 700.
# Its "structure" tab lists the built-in skin's main document ("[root]").
# Ctrl+F5 in the main window and a test skin folder's "application.xml"
# typed into the chooser show that skin's text block (screenshot) and its
# sub-document in the structure list. "Reload Layout" builds the skin again
# from its folder (a block added to it shows); "Reload Style" keeps both
# windows. With "Enable debug mode" on in the "watch" tab, a press on the
# text block puts it into the property panel, and a text typed into its
# "text" row shows in the main window at once (screenshot). Closing the
# debug window (its close request carried by openbox, started for it) asks
# "Quit Tandro DJ Kv?", and Yes ends the program with exit code 0. Without
# the switch one window maps and Ctrl+F5 opens nothing.
source "$(dirname "$0")/app_test_lib.sh"
export TANDRO_SKIN_DEBUG=1
# A sound server, so that no alert about the output device stands over the
# window and takes the keys.
start_dummy_jack

skin="$home/skins/designed"
mkdir -p "$skin/parts"
cat >"$skin/application.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<application>
  <head>
    <style>
      <page background-color="ff202830"/>
      <designedText width="400" height="60" x="20" y="60" color="ffffffff" font-height="30" text-align="left center"
                    background-color="ffc02020"/>
      <extraBlock width="50" height="50" x="500" y="60" background-color="ff20c020"/>
      <addedBlock width="60" height="60" x="600" y="60" background-color="ff2020c0"/>
    </style>
  </head>
  <body class="page">
    <block id="designedText" class="designedText">designed</block>
    <block source="parts/extra.xml"/>
  </body>
</application>
XML
cat >"$skin/parts/extra.xml" <<'XML'
<part><body><block id="extraBlock" class="extraBlock"/></body></part>
XML

# pixels_of file colour: how many pixels of the picture have that colour.
pixels_of() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h+0.5)]' info:; }

wm_pid=""
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; harness_cleanup' EXIT
set_setting "Always Ask Before Quitting" 1
on_failure() {
  screenshot "$home/failed.png" && keep_screenshot "$home/failed.png" skin_debug_window_failed
  grep -E '^(window|part|text):' "$probe_file" 2>/dev/null | head -n 80
  tail -n 40 "$app_log" 2>/dev/null
}

debug="window:layoutDebug"
debug_line() { window_tree | grep ' 850x700+' | head -n 1; }
debug_shown() { [ -n "$(debug_line)" ] && is_id_shown "$debug"; }
has_main_titled() { [ -n "$(window_line "$1")" ]; }

chooser="$skin_chooser"
open_test_skin() {
  open_skin_with_chooser "$skin/application.xml"
  wait_until 30 is_id_shown designedText || fail "the test skin did not show its text block"
}

set_window_geometry 0 0 1280 720
start_program
wait_for_layout || fail "the built-in skin did not fill the window"
wait_until 30 debug_shown || fail "no 850x700 layout debug window beside the main window"
wait_until 30 has_main_titled "1280x720" || fail "the main window is not titled with its size: $(window_tree | grep -- "$(window_id)")"
[ "$(window_count)" = 1 ] || fail "the harness finds $(window_count) main windows"
wait_until 30 is_id_shown "part:[root]" || fail "the structure tab lists no main document"
for part in part:reloadLayoutAndStyle part:reloadLayout part:reloadStyle part:tabs part:rightPanel; do
  is_id_shown "$part" || fail "the debug window shows no $part"
done
read -r dx dy dw dh _ <<<"$(skin_bounds "$debug")"
debug_drawn() { screenshot "$home/debug.png" "$dx" "$dy" "$dw" "$dh" && [ "$(colour_count "$home/debug.png")" -gt 1 ]; }
wait_until 30 debug_drawn || echo "the debug window still shows one colour"
keep_screenshot "$home/debug.png" skin_debug_window_builtin
assert_drawn "$home/debug.png" "the layout debug window"
echo "two windows: the main one titled 1280x720, the debug one 850x700 listing [root]"

open_test_skin
wait_until 30 is_id_shown "part:parts/extra.xml" || fail "the structure list does not name the skin's sub-document"
read -r x y _ _ <<<"$(skin_bounds designedText)"
screenshot "$home/designed.png" "$x" "$y" 400 60
keep_screenshot "$home/designed.png" skin_debug_window_opened
[ "$(pixels_of "$home/designed.png" '#c02020')" -gt 10000 ] || fail "the opened skin's text block is not drawn"
echo "Ctrl+F5 opened the test skin; its sub-document is listed"

# The designer adds a block to the skin and reloads its layout.
sed -i 's|<block source="parts/extra.xml"/>|<block source="parts/extra.xml"/><block id="addedBlock" class="addedBlock"/>|' "$skin/application.xml"
is_id_shown addedBlock && fail "the added block shows before the reload"
click_id "part:reloadLayout"
reloaded() { is_id_shown designedText && is_id_shown extraBlock && debug_shown; }
added_shown() { is_id_shown addedBlock && reloaded; }
wait_until 30 added_shown || fail "\"Reload Layout\" did not build the edited skin again"
read -r ax ay _ _ <<<"$(skin_bounds addedBlock)"
screenshot "$home/reloaded.png" "$x" "$y" 660 60
keep_screenshot "$home/reloaded.png" skin_debug_window_reloaded
[ "$(pixels_of "$home/reloaded.png" '#2020c0')" -gt 3000 ] || fail "the added block is not drawn after the reload"
echo "\"Reload Layout\" built the skin again"

click_id "part:reloadStyle"
wait_until 30 reloaded || fail "\"Reload Style\" lost the skin or the debug window"
[ -n "$(window_id)" ] || fail "\"Reload Style\" lost the main window"
has_main_titled "1280x720" || fail "the main window lost its size title"
echo "\"Reload Style\" kept both windows"

# The designer turns debug mode on in the "watch" tab, picks the text block
# in the main window, and types a new text into the property panel's "text"
# row: the main window shows it at once.
screenshot "$home/before_edit.png" "$x" "$y" 400 60
same_as_before() { screenshot "$home/now.png" "$x" "$y" 400 60 && compare -metric AE "$home/before_edit.png" "$home/now.png" null: 2>/dev/null; }
# The two windows overlap on this screen, over the debug window's tabs: the
# designer brings it to the front before working in it.
raise_debug() { xdotool windowraise "$(debug_line | awk '{print $1}')"; }
raise_debug
click_id "part:watch"
wait_for_id "part:Enable_debug_mode" 30 || fail "the watch tab shows no \"Enable debug mode\" switch"
click_id "part:Enable_debug_mode"
read -r bx by bw bh _ <<<"$(skin_bounds designedText)"
for try in 1 2 3; do
  xdotool mousemove $((bx + bw / 2)) $((by + bh / 2 + 1))
  click $((bx + bw / 2)) $((by + bh / 2))
  wait_until 10 is_id_shown "text:designedText" && break
done
is_id_shown "text:designedText" || fail "a press on the text block in debug mode put nothing into the property panel"
is_id_shown "text:designed" || fail "the property panel does not show the block's text"
raise_debug
read -r px py pw ph _ <<<"$(skin_bounds "$debug")"
# Drawn once two screenshots in a row agree.
panel_steady() {
  screenshot "$home/panel.png" "$px" "$py" "$pw" "$ph" || return 1
  local same=1
  [ -f "$home/panel_last.png" ] && compare -metric AE "$home/panel_last.png" "$home/panel.png" null: 2>/dev/null && same=0
  cp "$home/panel.png" "$home/panel_last.png"
  return $same
}
wait_until 30 panel_steady || echo "the debug window's picture kept changing"
keep_screenshot "$home/panel.png" skin_debug_window_panel
# Debug mode off: the highlight over the block goes.
click_id "part:Enable_debug_mode"
wait_until 30 same_as_before || fail "the main window's text block did not come back from the debug highlight"
raise_debug
click_id "part:text"
press_key ctrl+a
type_text "EDITED IN PANEL"
press_key Return
wait_until 30 is_id_shown "text:EDITED_IN_PANEL" || fail "the panel's text row did not take the typed text"
edited_shown() { ! same_as_before && [ "$(pixels_of "$home/now.png" '#c02020')" -gt 10000 ]; }
wait_until 30 edited_shown || fail "the main window does not show the text edited in the panel"
keep_screenshot "$home/now.png" skin_debug_window_edited
[ "$(pixels_of "$home/now.png" '#ffffff')" -gt "$(pixels_of "$home/before_edit.png" '#ffffff')" ] \
  || fail "the longer edited text draws no more white than the old one"
echo "a block picked in debug mode took a text typed into the property panel"

# Closing the debug window quits the program through its quit question. The
# close request comes from a window manager, started now as a designer's
# desktop would have one.
command -v openbox >/dev/null && command -v wmctrl >/dev/null || fail "openbox and wmctrl are needed (scripts/install-deps)"
debug_id=$(debug_line | awk '{print $1}')
[ -n "$debug_id" ] || fail "no debug window to close"
openbox >"$home/openbox.log" 2>&1 &
wm_pid=$!
debug_managed() { wmctrl -l 2>/dev/null | grep -q "^0x0*${debug_id#0x} "; }
wait_until 60 debug_managed || fail "openbox lists no debug window: $(wmctrl -l 2>&1)"
question="window:Quit_Tandro_DJ_Kv?"
asked() { is_id_shown "$question"; }
wmctrl -i -c "$debug_id" || fail "wmctrl could not close the debug window"
wait_until 30 asked || fail "closing the debug window asked no \"Quit Tandro DJ Kv?\""
wait_for_window_drawn "Quit Tandro DJ Kv?" || echo "the quit question is not drawn"
click_id "part:Yes"
wait_until 30 has_ended "$pid" || fail "Yes did not end the program after the debug window closed"
wait "$pid"
rc=$?
pid=""
[ "$rc" = 0 ] || fail "the program ended with exit code $rc after the debug window closed"
kill "$wm_pid" 2>/dev/null
wait "$wm_pid" 2>/dev/null
wm_pid=""
echo "closing the debug window asked to quit, and Yes ended the program with exit code 0"

unset TANDRO_SKIN_DEBUG
start_program
wait_for_layout || fail "the built-in skin did not fill the window without the switch"
[ -z "$(debug_line)" ] || fail "a debug window shows without the switch"
click_id collection
press_key ctrl+F5
wait_until 10 has_window_named "$chooser" && fail "Ctrl+F5 opened the chooser without the switch"
stop_program
echo "without the switch one window and Ctrl+F5 opens nothing"
