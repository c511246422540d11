#!/usr/bin/env bash
# A skin of the DJ's own keeps its stored choice from one start to the next.
# Started with the skin designers' switch (TANDRO_SKIN_DEBUG=1), the program
# opens a test skin folder through Ctrl+F5 and its file chooser. The skin's
# script shows what it stored under "probe" (getSettingValue) and a mark
# that shows only when that is "kept"; its "keep" button stores "kept"
# (setSettingValue). The DJ clicks "keep" and quits by File > Quit: the
# settings file holds <VALUE name="probe" val="kept"/> in the engine's
# "maquillageInternalSettings" store. Started again, with the same skin
# opened, the mark shows before anything is clicked (screenshot). A start
# that changes the choice and is killed with SIGKILL leaves the stored choice
# as it was, the file whole. Without the switch, Ctrl+F5 opens no chooser.
source "$(dirname "$0")/app_test_lib.sh"
export TANDRO_SKIN_DEBUG=1
# A sound server, so that no alert about the output device stands over the
# window and takes the keys.
start_dummy_jack

skin="$home/skins/stores"
mkdir -p "$skin"
cat >"$skin/application.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<application>
  <head>
    <style>
      <page background-color="ff202830"/>
      <menuBar width="100%" height="23" x="0" y="0"/>
      <probeText width="400" height="60" x="20" y="60" color="ffffffff" font-height="30" text-align="left center"
                 background-color="ff303840"/>
      <keptMark width="200" height="60" x="440" y="60" background-color="ff20c020"/>
      <keepButton width="200" height="40" y="160" color="ff000000" font-height="20" text-align="center center"
                  background-color="ffe0e0e0"/>
      <keepAt x="20"/>
      <forgetAt x="240"/>
    </style>
    <script><![CDATA[
      function showProbe() {
        var value = getSettingValue('probe');
        getComponent('probeText').text = value == '' ? 'nothing stored' : value;
        getComponent('keptMark').visible = value == 'kept';
      }
      showProbe();
    ]]></script>
  </head>
  <body class="page">
    <block id="menuBar" class="menuBar"/>
    <block id="probeText" class="probeText">nothing stored</block>
    <block id="keptMark" class="keptMark"/>
    <button id="keep" class="keepButton keepAt" onClick="setSettingValue('probe', 'kept'); showProbe();">keep</button>
    <button id="forget" class="keepButton forgetAt" onClick="setSettingValue('probe', 'forgotten'); showProbe();">forget</button>
  </body>
</application>
XML

# The value the settings file keeps under "probe" in the engine's store,
# empty when none.
stored_probe() {
  [ -f "$settings_file" ] || return 0
  python3 - "$settings_file" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for value in root.iter("VALUE"):
    if value.get("name") == "Maquillage Internal Settings":
        # A value that is an XML document stands in the file as its element.
        store = ET.fromstring(value.get("val").encode("utf-8")) if value.get("val") else value[0]
        if store.tag != "maquillageInternalSettings":
            sys.exit("the store's root is " + store.tag)
        for entry in store.iter("VALUE"):
            if entry.get("name") == "probe":
                print(entry.get("val"))
PY
}

chooser="$skin_chooser"
# open_test_skin: opens the test skin; waits for its "keep" button, then
# for the program to settle: the skin's script, which shows or hides the
# mark, runs after its blocks show.
open_test_skin() {
  open_skin_with_chooser "$skin/application.xml"
  wait_until 30 is_id_shown keep || fail "the test skin did not show (no \"keep\" button)"
  wait_until 30 is_id_shown probeText || fail "the test skin shows no text block"
  settle
}

question="Quit Tandro DJ Kv?"
asked() { is_id_shown "window:${question// /_}"; }
quit_from_menu() {
  # The program's menu bar, placed by the test skin at its top: "File" first.
  local wx wy
  read -r wx wy _ _ <<<"$(geometry)"
  open_menu $((wx + 20)) $((wy + 10)) || fail "clicking \"File\" opened no menu"
  click_menu_entry "Quit"
  wait_until 60 asked_or_ended || fail "File > Quit neither asked nor ended the program"
  # The question takes a click once it has the focus; a click before may miss it.
  local try
  for try in 1 2 3; do
    has_ended "$pid" && break
    if asked; then
      wait_until 10 has_focus_named "$question" || true
      click_id "part:Yes"
    fi
    wait_until 20 has_ended "$pid" && break
  done
  wait_until 120 has_ended "$pid" || fail "File > Quit did not end the program"
  wait "$pid"
  local rc=$?
  pid=""
  [ "$rc" = 0 ] || fail "exit code $rc after File > Quit"
}
asked_or_ended() { asked || has_ended "$pid"; }

# First start: nothing is stored; the DJ keeps the choice.
set_window_geometry 0 0 1280 720
start_program
wait_for_layout || fail "the built-in skin did not fill the window"
open_test_skin
is_id_shown keptMark && fail "the mark shows before anything was stored"
click_id keep
wait_until 30 is_id_shown keptMark || fail "\"keep\" did not store the choice in the running skin"
quit_from_menu
[ "$(stored_probe)" = kept ] || fail "the settings file keeps \"$(stored_probe)\" for probe"
grep -q '<VALUE name="probe" val="kept"/>' "$settings_file" || fail "the settings file holds no <VALUE name=\"probe\" val=\"kept\"/>"
echo "File > Quit wrote the skin's stored choice into the settings file"

# Second start: the same skin remembers it.
start_program
wait_for_layout || fail "the built-in skin did not fill the window at the second start"
open_test_skin
wait_until 30 is_id_shown keptMark || fail "the stored choice was not kept across the restart"
read -r x y _ _ <<<"$(skin_bounds probeText)"
screenshot "$home/kept.png" "$x" "$y" 620 120
keep_screenshot "$home/kept.png" skin_stores_kept
assert_drawn "$home/kept.png" "the kept choice"
echo "started again, the skin shows the kept choice"

# A start that changes the choice and is killed keeps the stored choice: the
# skin's store reaches the settings only when the skin saves its state (at a
# quit), though the file itself is written while the program runs; the file
# reads whole.
click_id forget
mark_hidden() { ! is_id_shown keptMark; }
wait_until 30 mark_hidden || fail "\"forget\" did not change the running skin's choice"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""
[ "$(stored_probe)" = kept ] || fail "after the kill the file keeps \"$(stored_probe)\""
echo "a start killed with SIGKILL left the skin's stored choice as it was, the file whole"

# Without the switch the program opens no other skin: Ctrl+F5 does nothing.
unset TANDRO_SKIN_DEBUG
start_program
wait_for_layout || fail "the built-in skin did not fill the window without the switch"
click_id collection
press_key ctrl+F5
# Nothing comes: the wait gives a chooser the time it took with the switch.
wait_until 10 has_window_named "$chooser" && fail "Ctrl+F5 opened the chooser without the switch"
stop_program
echo "without the switch Ctrl+F5 opens nothing"
