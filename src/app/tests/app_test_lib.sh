# Shared by the program's app checks: the app-test harness of tests/support
# (a private home, a display of its own, the program started and quit, a
# sound server, input, screenshots, the skin's bounds; see the file).
source "$(dirname "${BASH_SOURCE[0]}")/../../../tests/support/app_harness.sh"

# rss_mb pid: the program's resident memory in MB.
rss_mb() { echo $(( $(ps -o rss= -p "$1") / 1024 )); }
# memory_allowance_mb N: the N MB a check allows the program a DJ gets; a
# sanitized build (its shadow memory, redzones and the quarantine of freed
# blocks, 256 MB) is allowed 512 MB more.
memory_allowance_mb() {
  if ldd "$app" 2>/dev/null | grep -q 'lib[at]san'; then echo $(( $1 + 512 )); else echo "$1"; fi
}

# tone_collection: the collection holds one track, "Tone" by "Tester", the
# file $track ($home/Music/tone.wav: 60 s of kicks at 120 bpm over a 440 Hz
# tone), and the main window is stored at 0,0 in 1280 by 720.
tone_collection() {
  track="$home/Music/tone.wav"
  mkdir -p "$home/Music"
  write_beat_wav "$track" 120 60 440
  set_window_geometry 0 0 1280 720
  collection_holding "$track" Tone Tester
}

# write_beat_wav file bpm seconds [tone_hz [tone_peak]]: a 16-bit stereo
# 44.1 kHz WAV file of short kicks (a 10 ms burst at 60 Hz) on every beat,
# over a steady tone (peak 0.2 unless given, at most 0.4) when a frequency
# is given; its waveform is never flat. The tempo analysis finds the kicks'
# tempo; a steady tone alone (write_tone) has none.
write_beat_wav() {
  python3 - "$1" "$2" "$3" "${4:-0}" "${5:-0.2}" <<'PY'
import math, struct, sys, wave
path, bpm, seconds, tone, rate = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), 44100
peak = min(float(sys.argv[5]), 0.4)
frames = bytearray()
beat = rate * 60.0 / bpm
for i in range(int(seconds * rate)):
    phase = math.fmod(i, beat)
    v = peak * math.sin(2 * math.pi * tone * i / rate) if tone > 0 else 0.0
    if phase < 0.01 * rate:
        v += 0.6 * math.sin(2 * math.pi * 60 * phase / rate) * (1 - phase / (0.01 * rate))
    frames += struct.pack("<hh", int(v * 32000), int(v * 32000))
with wave.open(path, "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(frames))
PY
}

# write_kick_pattern file bpm seconds: a 16-bit stereo 44.1 kHz WAV file with
# a kick on every beat, 60 Hz decaying over about 100 ms (the tempo
# analysis needs more than the 10 ms bursts of the sync check to find its
# onsets).
write_kick_pattern() {
  python3 - "$1" "$2" "$3" <<'PY'
import math, struct, sys, wave
path, bpm, seconds, rate = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), 44100
frames = bytearray()
beat = rate * 60.0 / bpm
for i in range(int(seconds * rate)):
    t = math.fmod(i, beat) / rate
    v = 0.8 * math.sin(2 * math.pi * 60 * t) * math.exp(-t * 30) if t < 0.15 else 0.0
    frames += struct.pack("<hh", int(v * 32000), int(v * 32000))
with wave.open(path, "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(frames))
PY
}

# write_tone file hz seconds: a 16-bit stereo 44.1 kHz WAV file of a sine of
# peak 0.25, a whole number of periods long so that a loop never clicks.
write_tone() {
  python3 - "$@" <<'PY'
import math, struct, sys, wave
path, hz, seconds, rate = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), 44100
period = bytearray()
for i in range(rate):
    s = int(round(0.25 * math.sin(2 * math.pi * hz * i / rate) * 32767))
    period += struct.pack("<hh", s, s)
with wave.open(path, "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(bytes(period) * int(seconds))
PY
}

# write_tone_steps_wav file [bpm]: a 40-second 16-bit stereo 44.1 kHz WAV
# file whose tone changes every 10 seconds: 220, 440, 660, then 880 Hz; with
# a tempo, a short kick (a 10 ms burst at 60 Hz, as write_beat_wav's) on every
# beat under it, so that the tempo analysis finds that tempo (the tone alone
# has none).
write_tone_steps_wav() {
  python3 - "$1" "${2:-0}" <<'PY'
import math, struct, sys, wave
rate, frames = 44100, bytearray()
bpm = float(sys.argv[2])
beat = rate * 60.0 / bpm if bpm > 0 else 0
for i in range(40 * rate):
    f = (220, 440, 660, 880)[i // (10 * rate)]
    x = 0.3 * math.sin(2 * math.pi * f * i / rate)
    if beat:
        phase = math.fmod(i, beat)
        if phase < 0.01 * rate:
            x += 0.6 * math.sin(2 * math.pi * 60 * phase / rate) * (1 - phase / (0.01 * rate))
    v = int(x * 32000)
    frames += struct.pack("<hh", v, v)
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(frames))
PY
}

# The update server

# start_update_server replyfile portfile logfile: a local update-check server
# on 127.0.0.1 (its port in portfile, its pid in $update_server) that answers
# every POST with the text of replyfile, read at each request (the text
# "hang": it never answers), and logs each request's path and body in
# logfile, one a line.
update_server=""
start_update_server() {
  python3 - "$@" <<'PY' &
import http.server, socketserver, sys, time
replyfile, portfile, logfile = sys.argv[1:4]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()
        reply = open(replyfile, "rb").read()
        with open(logfile, "a") as f:
            f.write(self.path + " " + body + "\n")
        if reply.strip() == b"hang":
            time.sleep(60)
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    def log_message(self, *args):
        pass
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
with Server(("127.0.0.1", 0), Handler) as server:
    open(portfile, "w").write(str(server.server_address[1]))
    server.serve_forever()
PY
  update_server=$!
  wait_until 60 test -s "$2" || fail "test server did not start"
}

# The decks

# record_click file id: the program's output recorded from 2 s before a
# click on the skin component to 4.2 s after it, in the recording's own time
# (the dummy server runs behind the clock on a busy machine); the click's
# place in it, in seconds, in $clicked_at, known to a few milliseconds (the
# recorder's mark right after the click).
record_click() {
  start_recording "$1"
  record_until 2
  click_id "$2"
  clicked_at=$(recording_mark) || fail "the recorder did not mark the recording"
  record_until "$(awk -v t="$clicked_at" 'BEGIN { print t + 4.2 }')"
  stop_recording
}

# output_is_loud: 1.5 s of the JACK output recorded, louder than rms 0.01 (a
# deck plays); prints the level.
output_is_loud() {
  record_output 1.5 "$home/playing.wav"
  local rms
  rms=$(audio_stats "$home/playing.wav" | awk '{ for (i = 1; i < NF; i++) if ($i == "rms") print $(i + 1) }')
  echo "output rms $rms"
  awk -v r="$rms" 'BEGIN { exit !(r > 0.01) }'
}

# drop_on_deck letter file: drops the file on deck A's or B's drop zone (the
# waveform zone where the skin places none), as a file manager does; false
# when no window there takes the drop.
drop_on_deck() {
  local id="playerDropZone$1"
  skin_bounds "$id" >/dev/null || id="waveformZone$1"
  wait_for_id "$id" || fail "no visible skin component \"$id\" to drop on"
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "$id")"
  "$TANDRO_XDND_DROP" --timeout 30 $((x + w / 2)) $((y + h / 2)) "$2"
}

# drop_and_see_loaded letter file: drops the file on the deck and waits (at
# most 60 s) until the deck's information display changes; fails otherwise.
# The display is looked at before the drop once what waits to be painted is
# painted: a slow start could otherwise show it half drawn, and its first
# whole picture would pass for the track.
drop_and_see_loaded() {
  local slot="infoSlot$1"
  wait_for_id "$slot" || fail "no information display on deck $1"
  settle
  screenshot_id "$slot" "$home/info_before.png"
  drop_on_deck "$1" "$2" || fail "deck $1 took no drop"
  deck_info_changed() {
    screenshot_id "$slot" "$home/info_after.png" || return 1
    compare -metric AE "$home/info_before.png" "$home/info_after.png" null: 2>/dev/null
    [ $? = 1 ]
  }
  wait_until 60 deck_info_changed || fail "deck $1 shows no track after the drop"
}

# screenshot_id id file: a screenshot of the skin component.
screenshot_id() {
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "$1")"
  screenshot "$2" "$x" "$y" "$w" "$h"
}

# shows_tempo id: the tempo display draws digits (its grey spreads).
shows_tempo() {
  screenshot_id "$1" "$home/shown.png" && [ "$(convert "$home/shown.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}

# feed_timecode_tone: the timecode stand-in's signal, 1 kHz at -6 dB with the
# right channel 90 degrees behind the left, played into the program's in_1
# and in_2 (the player's process id in tone_pid).
feed_timecode_tone() {
  local c
  need_jack_tool
  "$TANDRO_JACK_RECORD" tone --name tandro_timecode --frequency 1000 --amplitude 0.5 --channels 2 --phase 90 >"$home/tone.log" 2>&1 &
  tone_pid=$!
  wait_until 30 grep -q '^playing' "$home/tone.log" || fail "the tone did not start"
  for c in 1 2; do
    JACK_NO_START_SERVER=1 jack_connect "tandro_timecode:out_$c" "TandroDeck:in_$c" || fail "the tone could not reach in_$c"
  done
}

# open_desktop_layout_copy: Preferences (ctrl + ,) > Keyboard, then "x2"
# and OK: "PC Desktop Keyboard (1)" shows in the list, selected.
open_desktop_layout_copy() {
  local title="Tandro DJ Kv Preferences"
  press_key ctrl+comma
  wait_until 30 is_id_shown "window:${title// /_}" || fail "ctrl + , opened no window \"$title\""
  wait_for_id part:Keyboard 30 || fail "the preferences show no \"Keyboard\" button"
  click_id part:Keyboard
  wait_for_id part:Controllers 30 || fail "the Keyboard page shows no \"Controllers\" list"
  click_id part:x2
  wait_until 30 has_window_named "Controller Info" || fail "\"x2\" opened no \"Controller Info\" window"
  answer_window "Controller Info" Return
  wait_for_id text:PC_Desktop_Keyboard_\(1\) 30 || fail "no \"PC Desktop Keyboard (1)\" after \"x2\" and OK"
}

# find_play_pause_row: on the Keyboard page, "play pause" typed into the
# search and the tree's nodes opened one by one until the current deck's
# "Play / Pause" row shows its Return mapping (that node's number in
# found); false when none does.
find_play_pause_row() {
  local tx ty k y
  found=""
  click_id part:EventMappingSearch
  type_text "play pause"
  read -r tx ty _ <<<"$(skin_bounds part:EventMappingTree)" || fail "no mapping tree"
  for k in 0 1 2 3 4 5 6 7 8 9 10 11; do
    y=$((ty + 14 + 28 * k))
    click $((tx + 8)) "$y" 1
    if wait_until 3 is_id_shown part:return; then found=$k; return 0; fi
    click $((tx + 8)) "$y" 1
  done
  return 1
}

# Learning a key for the current deck's "Play / Pause" row (found by
# find_play_pause_row) in its "Keyboard control mapping" dialog.
learn_dialog="Keyboard control mapping for \"Play / Pause\""
# mapping_row_of id: the "x y w h" of the mapping row that holds the button.
mapping_row_of() {
  local rx ry
  read -r rx ry _ <<<"$(skin_bounds "$1")"
  grep "^part:SimpleMappingRow " "$probe_file" | awk -v y="$ry" '$3 <= y && $3 + $5 > y { print $2, $3, $4, $5; exit }'
}
# open_learn_dialog: "+", the rightmost button of the row in row_x row_y
# row_w row_h, opens the dialog (retried: on a loaded machine the first click
# can come before the row takes clicks).
open_learn_dialog() {
  local try
  for try in 1 2 3; do
    click $((row_x + row_w - row_h / 2)) $((row_y + row_h / 2)) 1
    wait_until 10 has_window_named "$learn_dialog" && return 0
  done
  return 1
}
# preset_runs: the rows of the dialog's preset list top to bottom, one a
# line: "O" for the orange (selected) row or "W" for a white one, and its
# middle's screen y, read down a column of pixels below the list's title
# (its place in lx ly).
preset_runs() {
  screenshot "$home/pcol.png" $((lx + 4)) "$ly" 1 220
  convert "$home/pcol.png" txt:- | awk -F'[(),: ]+' -v top="$ly" '
      function flush() { if (n >= 12 && last != "-") print last, top + start + int(n / 2) }
      NR > 1 { y = $2; r = $3 + 0; g = $4 + 0; b = $5 + 0
        k = (r > 240 && g > 150 && g < 180 && b < 20) ? "O" : ((r > 240 && g > 240 && b > 240) ? "W" : "-")
        if (k == last) n++; else { flush(); last = k; n = 1; start = y } }
      END { flush() }'
}
preset_rows() { preset_runs | awk '{ printf "%s", $1 }'; }
learn_dialog_closed() { ! has_window_named "$learn_dialog"; }
# learn_toggler_key key button: the key learnt for the row that shows the
# button ("part:return"), with the "Toggler Button" preset, and OK.
learn_toggler_key() {
  read -r row_x row_y row_w row_h <<<"$(mapping_row_of "$2")"
  [ -n "$row_x" ] || fail "the \"$2\" button is in no row"
  open_learn_dialog || fail "\"+\" on \"Play / Pause\" opened no \"$learn_dialog\""
  wait_until 10 has_focus_named "$learn_dialog" || echo "the dialog did not take the focus; pressing $1 anyway"
  wait_for_window_drawn "$learn_dialog" || fail "the dialog is not drawn"
  wait_for_id text:Available_Presets 10 || fail "the dialog shows no \"Available Presets\""
  read -r lx ly lw _ <<<"$(skin_bounds text:Available_Presets)"
  press_key "$1"
  two_presets() { [ "$(preset_rows)" = OW ]; }
  wait_until 10 two_presets || fail "after $1 the list does not show two presets, the first selected: \"$(preset_rows)\""
  click $((lx + lw / 2)) "$(preset_runs | awk 'NR == 2 { print $2 }')" 1
  second_selected() { [ "$(preset_rows)" = WO ]; }
  wait_until 10 second_selected || fail "clicking the second preset did not select it: \"$(preset_rows)\""
  click_id part:OK
  wait_until 10 learn_dialog_closed || fail "OK did not close the dialog"
}

# Under openbox
# start_openbox: openbox on the check's display, ended with the check; its
# maximised state of the main window read by maximised and not_maximised.
start_openbox() {
  command -v openbox >/dev/null && command -v wmctrl >/dev/null || fail "openbox and wmctrl are needed (scripts/install-deps)"
  openbox >"$home/openbox.log" 2>&1 &
  wm_pid=$!
  trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; harness_cleanup' EXIT
  wm_running() { wmctrl -m >/dev/null 2>&1; }
  wait_until 30 wm_running || fail "openbox did not start: $(cat "$home/openbox.log")"
}
state_of_main() { xprop -id "$(window_id)" _NET_WM_STATE 2>/dev/null; }
maximised() { state_of_main | grep -q _NET_WM_STATE_MAXIMIZED_HORZ && state_of_main | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
not_maximised() { ! maximised; }

# MIDI controllers

# midi_user_document model id: makes the stand-in MIDI folder (TANDRO_MIDI_DIR
# = $midi, FIFOs in "in/", collecting files in "out/") and writes the user's
# controller document for ports of that name, its mappings read from stdin
# (the elements inside <mappings>).
midi_user_document() {
  midi="$home/midi"
  mkdir -p "$midi/in" "$midi/out"
  export TANDRO_MIDI_DIR="$midi"
  local folder="$XDG_CONFIG_HOME/Quorvel/Tandro DJ Kv/Controllers/Midi"
  mkdir -p "$folder"
  {
    cat <<XML
<?xml version="1.0" encoding="UTF-8"?>
<main>
  <version major="1" minor="0"/>
  <controller kind="midi">
    <id ID="$2"/>
    <properties Model="$1" Manufacturer="Tests" Version="1.0" Publisher="Tests" PCDevice="$1" MacDevice="" HiRes=""/>
    <icon/>
    <mappings>
XML
    cat
    printf '    </mappings>\n  </controller>\n</main>\n'
  } >"$folder/$1.mappings"
}

# midi_bytes fifo hex...: writes the bytes to a stand-in input port's FIFO in
# one go, as one burst of the device.
midi_bytes() { local f=$1; shift; local s=""; for b in "$@"; do s+="\\x$b"; done; printf "$s" >"$f"; }

# open_skin_with_chooser file: opens a skin under the skin designers' switch
# (TANDRO_SKIN_DEBUG=1): a click on the collection panel (the main window
# takes the keys), Ctrl+F5, the skin's "application.xml" typed into the
# "Open" chooser. Returns once the chooser closed; the caller waits for
# what the skin shows.
skin_chooser="Open"
skin_chooser_closed() { ! has_window_named "$skin_chooser"; }
open_skin_with_chooser() {
  local try
  for try in 1 2 3; do
    click_id collection
    press_key ctrl+F5
    wait_until 20 has_window_named "$skin_chooser" && break
  done
  has_window_named "$skin_chooser" || fail "Ctrl+F5 opened no \"$skin_chooser\" chooser"
  wait_until 10 has_focus_named "$skin_chooser" || echo "the chooser did not take the focus; typing anyway"
  # The chooser's "file:" box runs along its bottom, above the buttons.
  local cx cy cw ch
  read -r cx cy <<<"$(window_origin "$skin_chooser")"
  read -r cw ch <<<"$(window_size "$skin_chooser")"
  click $((cx + cw / 2)) $((cy + ch - 63))
  type_text "$1"
  # The first Return may only take the chooser into the folder, with the
  # file's name in the box: the next one opens it.
  for try in 1 2 3; do
    press_key Return
    wait_until 10 skin_chooser_closed && break
  done
  skin_chooser_closed || fail "the chooser did not take \"$1\""
}

# chooser_saves_to title path: in the framework's save chooser of that
# title (open and drawn), the path typed into its file box along the bottom:
# Return goes to the path's folder and takes the name, a second Return
# saves; an existing file's "File already exists" question is answered
# "Overwrite" (Return). Fails when the chooser stays.
chooser_saves_to() {
  local title=$1 path=$2 fx fy fw fh id
  read -r fx fy <<<"$(window_origin "$title")"
  read -r fw fh <<<"$(window_size "$title")"
  id=$(window_line "$title" | awk '{print $1}')
  chooser_window=$id
  click $((fx + fw / 2)) $((fy + fh - 62)) 1
  wait_until 10 has_focus_named "$title" || fail "the \"$title\" chooser did not take the focus"
  press_key ctrl+a
  type_text "$path"
  press_key Return
  settle
  press_key Return
  if [ -e "$path" ]; then
    wait_until 30 has_window_named "File already exists" || fail "no \"File already exists\" question for $path"
    answer_until_gone "File already exists" Return 30 || fail "\"Overwrite\" did not close the question"
  fi
  wait_until 30 window_gone "$id" || fail "the \"$title\" chooser stayed"
}

# chooser_takes_path title path: types the path into the framework's file
# chooser of that title, whose file name box runs along the bottom, above
# the buttons: Return goes to the path's folder and takes the name, a second
# Return confirms. A click or keys that come before the chooser is ready can
# miss: while it stays open, the path is typed again. False when it did not
# close. The chooser is told by its window: an alert that may follow has its
# title.
chooser_takes_path() {
  local title=$1 path=$2 fx fy fw fh id try
  read -r fx fy <<<"$(window_origin "$title")"
  read -r fw fh <<<"$(window_size "$title")"
  id=$(window_line "$title" | awk '{print $1}')
  for try in 1 2 3; do
    click $((fx + fw / 2)) $((fy + fh - 62)) 1
    settle
    press_key ctrl+a
    type_text "$path"
    press_key Return
    settle
    press_key Return
    wait_until 10 window_gone "$id" && return 0
  done
  return 1
}
window_gone() { ! window_tree | grep -q "^ *$1 \""; }   # window id

#==============================================================================
# The video plug-in

# install_video_standin folder: copies the stand-in plug-in (Ondrix.so in the
# folder) into the private HOME's plug-in folder, names it in the plug-in
# registry, and has it journal every call into $ONDRIX_STANDIN_JOURNAL.
install_video_standin() {
  [ -f "$1/Ondrix.so" ] || fail "no stand-in plug-in in \"$1\""
  local plugins="$XDG_CONFIG_HOME/Quorvel/Plugins"
  mkdir -p "$plugins"
  cp "$1/Ondrix.so" "$plugins/Ondrix.so"
  cat >"$plugins/pluginLocationRegistry.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<plugins>
  <PluginEntry file="$plugins/Ondrix.so"><d name="Stand-in" productId="STANDIN" version="1.0" versionString="1.0" api="9" tandroVersion="2.3.0"/></PluginEntry>
</plugins>
XML
  export ONDRIX_STANDIN_JOURNAL="$home/journal.txt"
}
journal_has() { [ -f "$ONDRIX_STANDIN_JOURNAL" ] && grep -qx "$1" "$ONDRIX_STANDIN_JOURNAL"; }   # a whole line
journal_lines() { paste -sd '|' "$ONDRIX_STANDIN_JOURNAL" 2>/dev/null; }

# show_players_view entry id: View > Players > entry chosen from the menu bar
# unless the skin component with that id shows already; fails unless it shows.
show_players_view() {
  is_id_shown "$2" && return 0
  wait_for_id menuBar || fail "no menu bar shows"
  local mx my mh px py pw ph
  read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
  open_menu $((mx + 15)) $((my + mh / 2)) || fail "clicking \"File\" in the menu bar opened no menu"
  press_key Right
  wait_until 10 is_id_shown "menu:Players" || fail "the \"View\" menu has no \"Players\": $(menu_items | paste -sd '|')"
  read -r px py pw ph _ <<<"$(skin_bounds "menu:Players")"
  xdotool mousemove $((px + pw / 2)) $((py + ph / 2))
  wait_until 5 is_id_shown "menu:$1" || click $((px + pw / 2)) $((py + ph / 2))
  click_menu_entry "$1"
  wait_until 20 is_id_shown "$2" || fail "View > Players > $1 did not show \"$2\""
}

# pad_name id: the name the sample pad shows (the probe's line after the pad's).
pad_name() { awk -v id="$1" 'found { if ($1 ~ /^padName:/) print substr($1, 9); exit } $1 == id { found = 1 }' "$probe_file"; }

# load_row_onto_pad y pad: the track row at that height (row_x: a point
# inside the rows) onto pad <pad> of sampler C from its menu: the pointer
# rests on "Load to Sampler C" until its pads show, then goes along to
# "Pad <pad>" and clicks it.
load_row_onto_pad() {
  local lx ly lw lh ex ey ew eh
  open_menu "$row_x" "$1" 3 || fail "the row's menu did not open"
  wait_until 10 is_id_shown "menu:Load_to_Sampler_C" || fail "no \"Load to Sampler C\": $(menu_items | paste -sd '|')"
  read -r lx ly lw lh _ <<<"$(skin_bounds "menu:Load_to_Sampler_C")"
  xdotool mousemove $((lx + lw / 2)) $((ly + lh / 2)); rest_pointer 0.5
  xdotool mousemove $((lx + lw - 5)) $((ly + lh / 2)); rest_pointer 0.5
  wait_until 10 is_id_shown "menu:Pad_$2" || fail "\"Load to Sampler C\" opened no pads: $(menu_items | paste -sd '|')"
  read -r ex ey ew eh _ <<<"$(skin_bounds "menu:Pad_$2")"
  xdotool mousemove $((ex + 10)) $((ey + eh / 2)); rest_pointer 0.5
  xdotool mousemove $((ex + ew / 2)) $((ey + eh / 2)); rest_pointer 0.5
  xdotool click 1
}

# show_samplers pad-id: View > Samplers chosen from the menu bar unless the
# pad with that id shows already; fails unless it shows within 60 s.
show_samplers() {
  if ! is_id_shown "$1"; then
    wait_for_id menuBar || fail "no menu bar shows"
    local mx my mh
    read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
    open_menu $((mx + 15)) $((my + mh / 2)) || fail "no \"File\" menu"
    press_key Right
    click_menu_entry "Samplers"
  fi
  wait_for_id "$1" 60 || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" "${kept_prefix:-check}_no_pad"; fail "no pad \"$1\" on the screen"; }
}

# id_enabled id / id_disabled id: the skin component with that id takes
# input / shows but is greyed.
id_enabled() { local e; read -r _ _ _ _ _ e <<<"$(skin_bounds "$1")" && [ "$e" = 1 ]; }
id_disabled() { is_id_shown "$1" && ! id_enabled "$1"; }

now_ms() { date +%s%3N; }
# main_window_mapped: the program's main window is on the screen (a window
# made hidden is in the window tree already, unmapped).
main_window_mapped() {
  local id
  id=$(window_id)
  [ -n "$id" ] && timeout 10 xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'
}
# timed_start: starts the program as start_program does and sets took_ms to
# the milliseconds from its start to its main window's first map, looked for
# without a pause between looks.
timed_start() {
  [ -f "$app_log" ] && mv "$app_log" "$app_log.$start_count"
  start_count=$((start_count + 1))
  rm -f "$probe_file" "$probe_file.settle" "$probe_file.settled"
  local started deadline=$((SECONDS + 120))
  started=$(now_ms)
  "$app" >"$app_log" 2>&1 &
  pid=$!
  until main_window_mapped; do
    [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null || { cat "$app_log" >&2; fail "no main window"; }
  done
  took_ms=$(($(now_ms) - started))
  wait_for_no_splash
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# start_program_on_slow_disk folder ms: the program started over the
# slow-disk library of tests/support (preloaded): every open and read of a
# file under the folder takes ms milliseconds (none while folder/.fast
# exists; every one waits while folder/.stall exists); then its skin, the
# collection panel and the menu bar have shown.
start_program_on_slow_disk() {
  [ -n "${TANDRO_SLOW_DISK:-}" ] && [ -f "$TANDRO_SLOW_DISK" ] || fail "no slow-disk library (TANDRO_SLOW_DISK)"
  export TANDRO_SLOW_DISK_DIR="$1" TANDRO_SLOW_DISK_MS="$2"
  # A sanitized program takes a library preloaded before its runtime.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
  LD_PRELOAD="$TANDRO_SLOW_DISK${LD_PRELOAD:+:$LD_PRELOAD}" start_program
  wait_for_layout || fail "the skin did not fill the window"
  wait_for_id collection || fail "no collection panel"
  wait_for_id menuBar || fail "no menu bar shows"
}

# kicks_flac path: a FLAC of kicks only (120 BPM, 90 s) written at the path;
# the check skips where no flac tool is installed.
kicks_flac() {
  command -v flac >/dev/null || { echo "SKIP: no flac to write the track"; exit 77; }
  mkdir -p "$(dirname "$1")"
  write_beat_wav "$home/kicks_for_flac.wav" 120 90
  flac --silent --force -o "$1" "$home/kicks_for_flac.wav" || fail "flac did not write the track"
  rm -f "$home/kicks_for_flac.wav"
}

# read_ahead_waits: a read-ahead thread of the program sleeps in a call of
# the slow disk (a read of a streamed track there; local tracks' never sleep).
read_ahead_waits() {
  local t
  for t in /proc/"$pid"/task/*; do
    [ "$(cat "$t/comm" 2>/dev/null)" = StreamReadAhead ] && grep -q nanosleep "$t/wchan" 2>/dev/null && return 0
  done
  return 1
}
