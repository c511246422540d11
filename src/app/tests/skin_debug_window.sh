#!/usr/bin/env bash
# A skin designer starts the program beside its layout debug window
# (TANDRO_SKIN_DEBUG=1): two top-level windows map, the main one titled with
# the size its skin is laid out for ("1280x720"), the debug one 850 x 700.
# Its "structure" tab lists the built-in skin's main document ("[root]").
# Ctrl+F5 in the main window and a test skin folder's "application.xml"
# typed into the chooser show that skin's text block (screenshot) and its
# sub-document in the structure list. "Reload Layout" builds the skin again
# from its folder (a block added to it shows); "Reload Style" keeps both
# windows. Without the switch one window maps and Ctrl+F5 opens nothing.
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

debug="window:layoutDebug"
debug_line() { timeout 10 xwininfo -root -tree 2>/dev/null | grep ' 850x700+' | head -n 1; }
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
wait_until 30 has_main_titled "1280x720" || fail "the main window is not titled with its size: $(xwininfo -root -tree 2>/dev/null | grep -- "$(window_id)")"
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

stop_program

unset TANDRO_SKIN_DEBUG
start_program
wait_for_layout || fail "the built-in skin did not fill the window without the switch"
[ -z "$(debug_line)" ] || fail "a debug window shows without the switch"
click_id collection
press_key ctrl+F5
wait_until 10 has_window_named "$chooser" && fail "Ctrl+F5 opened the chooser without the switch"
stop_program
echo "without the switch one window and Ctrl+F5 opens nothing"
