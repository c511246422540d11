#!/usr/bin/env bash
# Sampler pads and the previewer load from a stick that is slow or fails
# (a library loaded into the program makes every open, read and fstat of the
# files under $home/Stick take 1 s, or fail with EIO), while deck B plays a
# 660 Hz tone from the local disk and the output is recorded. "Load to
# Sampler C" > "Pad 1" of a loop on the slow stick: the pad shows
# "Loading...", every click on "File" in the menu bar meanwhile opens the menu
# within 1 s, the pad then holds the loop and plays it, and deck B's tone is
# unbroken in every 10-ms window. The previewer likewise: "Loading..." under
# its button, the clicks answered, then it plays. With the stick failing, a
# loop loaded onto pad 2 is refused in a notice that blocks nothing
# ("Pad 2 of sampler C did not load "Stick Loop Two": the disk cannot be
# read."), pad 1 and a local loop on pad 3 play on; a preview of a file there
# says so too. On a share whose every call, a look at a file included, takes
# 5 s (a second library loaded into the program), "Load to Sampler C" >
# "Pad 4" of a loop there and a preview chosen there leave every click
# answered within 1 s (whether the file is there is asked off the message
# thread); the pad then holds the loop. A loop whose stick gives out while
# pad 5 decodes it is refused in a notice once ("Pad 5 of sampler C did not
# load "Stick Loop Three": the disk cannot be read.") and leaves the pad
# empty, never a sample cut short. A capture of deck B on sampler D's first pad, saved ("Save to
# disk") into a samples folder on the failing stick, is refused with the
# disk's words, leaves nothing in the folder and stays on its pad; once the
# stick is back, the same capture is saved. The sampler and the window are
# kept as pictures.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
kept_prefix=pad_disk_loads
source "$(dirname "$0")/hearing.sh"
source "$(dirname "$0")/deck_checks.sh"
source "$(dirname "$0")/collection_checks.sh"
[ -f "${TANDRO_FAILING_READS_SHIM:-}" ] || fail "TANDRO_FAILING_READS_SHIM does not name the built tandro_failing_reads"
command -v flac >/dev/null || { echo "SKIP: no flac to write the preview's track"; exit 77; }

stick="$home/Stick"
disk_state="$home/disk_state"
mkdir -p "$stick" "$home/Music"
: >"$disk_state"
write_beat_wav "$home/Music/b660.wav" 126 240 660 0.25
write_tone "$stick/loop1.wav" 880 2
write_tone "$stick/loop2.wav" 880 2
write_tone "$stick/loop3.wav" 880 20
share="$home/Share"
mkdir -p "$share"
# The share is fast for the check's own set-up and the program's start.
: >"$share/.fast"
write_tone "$share/share_loop.wav" 990 2
write_tone "$home/Music/local_loop.wav" 1320 2
write_beat_wav "$home/preview.wav" 120 30 550
flac --silent --force -o "$stick/preview.flac" "$home/preview.wav" || fail "flac did not write the preview's track"
rm -f "$home/preview.wav"
set_window_geometry 0 0 1280 800
collection_holding "$home/Music/b660.wav" "Tone 660" Tester
for row in "Stick Loop One|$stick/loop1.wav" "Stick Loop Two|$stick/loop2.wav" "Local Loop|$home/Music/local_loop.wav" \
           "Stick Preview|$stick/preview.flac" "Stick Loop Three|$stick/loop3.wav" "Share Loop|$share/share_loop.wav"; do
  IFS='|' read -r name path <<<"$row"
  sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES ('$name', 'Tester', '$path', '$(basename "$path")');" \
    || fail "the track $name could not be put into the collection"
done
set_setting masterVolume 0.5
set_setting "User Samples Directory" "$stick/Samples"

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" pad_disk_loads_failure
  keep_file "$app_log" pad_disk_loads_app.log
  : >"$disk_state"
  : >"$share/.fast"
}

# The program alone sees the stick and the share.
[ -f "${TANDRO_SLOW_DISK:-}" ] || fail "TANDRO_SLOW_DISK does not name the built tandro_slow_disk"
LD_PRELOAD="$TANDRO_SLOW_DISK:$TANDRO_FAILING_READS_SHIM${LD_PRELOAD:+:$LD_PRELOAD}" TANDRO_FAILING_READS="$stick" TANDRO_FAILING_READS_CONTROL="$disk_state" \
  TANDRO_SLOW_DISK_DIR="$share" TANDRO_SLOW_DISK_MS=5000 TANDRO_SLOW_DISK_LOOKS=1 \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_for_id menuBar || fail "no menu bar shows"
read -r bx by _ bh _ <<<"$(skin_bounds menuBar)"
for id in PreviewComponent ON/OFF; do
  wait_for_id "$id" || fail "the tool dock shows no \"$id\""
done
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
row_x=$((cx + 900))
load_title "Tone 660" B
play B
# The samplers' lines push the track table down.
show_samplers S1P1-Pad
settle

# load_to_pad title pad: "Load to Sampler C" > "Pad <pad>" from the row's menu.
load_to_pad() {
  wait_until 60 listed "$1" || fail "the probe lists no row of \"$1\""
  load_row_onto_pad "$(row_of "$1")" "$2"
  wait_until 10 menu_closed || press_key Escape
}
pad_shows() { [ "$(pad_name "S1P$1-Pad")" = "${2// /_}" ]; }
caption_shows() { grep -q "^previewCaption:${1// /_} " "$probe_file" 2>/dev/null; }
click_pad() { local x y w h; read -r x y w h _ <<<"$(skin_bounds "S1P$1-Pad")"; click $((x + w / 2)) $((y + h / 2)); }
# level recording from to hz: the tone's level (dB) in the recording.
level() { tone_levels "$1" "$2" "$3" "$4" | awk '{ print int($3) }'; }
menus=0 held=0 worst=0

# 1. A loop from the slow stick onto pad 1; deck B's tone is recorded meanwhile.
echo "delay 1000" >"$disk_state"
start_recording "$home/slow_pad.wav"
record_until 1
load_to_pad "Stick Loop One" 1
if wait_until 10 pad_shows 1 "Loading..."; then
  screenshot_id sampler1 "$home/loading.png" && keep_screenshot "$home/loading.png" pad_disk_loads_pad_loading
else
  pad_shows 1 "Stick Loop One" || fail "pad 1 shows neither that it loads nor its loop: \"$(pad_name S1P1-Pad)\""
  echo "pad 1 held its loop at the first look"
fi
clicks_answer_until "pad 1 loaded its loop from the slow stick" pad_shows 1 "Stick Loop One"
pad_menus=$menus
record_until "$(awk -v m="$(recording_mark)" 'BEGIN { print m + 1 }')"
stop_recording
# The rest is checked all the same: a broken tone fails the check at its end.
tone_unbroken "$home/slow_pad.wav" || { keep_file "$home/slow_pad.wav" pad_disk_loads_slow_pad.wav; problem "deck B's tone broke while pad 1 loaded from the slow stick"; }
has_window_named "Track Loading Error" && fail "the slow stick's loop was refused"

# 2. The previewer from the slow stick.
menus=0
wait_until 60 listed "Stick Preview" || fail "no row of \"Stick Preview\""
click "$row_x" "$(row_of "Stick Preview")" 1
settle
click_id ON/OFF
if wait_until 10 caption_shows "Loading..."; then
  screenshot_id PreviewComponent "$home/preview_loading.png" && keep_screenshot "$home/preview_loading.png" pad_disk_loads_preview_loading
else
  echo "the previewer held its file at the first look"
fi
clicks_answer_until "the previewer loaded its file from the slow stick" caption_shows "Preview"
preview_menus=$menus
click_id ON/OFF
: >"$disk_state"

# 2b. The share answers every call, a look at a file too, after 5 s: a loop
# there chosen for pad 4, and a preview chosen there, hold no click.
menus=0
rm -f "$share/.fast"
load_to_pad "Share Loop" 4
clicks_answer_until "pad 4 loaded its loop from the share at 5 s a call" pad_shows 4 "Share Loop"
share_pad_menus=$menus
menus=0
click "$row_x" "$(row_of "Share Loop")" 1
for _ in 1 2 3; do
  click_menu_bar
  [ "$answered" = menu ] || fail "a click on the menu bar was not answered within 1 s (${took} ms) after a preview was chosen on the share"
  count_menu_bar_answer
  rest_until_next_click
done
share_preview_menus=$menus
screenshot_window "$home/share.png" && keep_screenshot "$home/share.png" pad_disk_loads_share
: >"$share/.fast"
has_window_named "Track Loading Error" && fail "the share's loop was refused"

# 2c. The stick gives out while pad 5 decodes a loop from it.
echo "delay 1000" >"$disk_state"
load_to_pad "Stick Loop Three" 5
wait_until 60 pad_shows 5 "Stick Loop Three" || fail "pad 5 took no loop from the slow stick: \"$(pad_name S1P5-Pad)\""
echo "EIO" >"$disk_state"
says_cut() {
  grep -qF -- "$(printf '%s' 'text:Pad 5 of sampler C did not load "Stick Loop Three": the disk cannot be read.' | tr ' ' '_') " "$probe_file" 2>/dev/null
}
wait_until 60 says_cut || fail "pad 5 did not say that its loop could not be read: $(grep -o '^text:[^ ]*' "$probe_file" | paste -sd ' ')"
pad_lets_go() { ! pad_shows "$@"; }
wait_until 10 pad_lets_go 5 "Stick Loop Three" || fail "pad 5 kept a loop its stick gave only in part"
: >"$disk_state"

# 3. Pad 1 plays the loop it holds.
start_recording "$home/pad1.wav"
record_until 0.5
click_pad 1
record_until 2.5
click_pad 1
record_until 3.5
stop_recording
pad1=$(level "$home/pad1.wav" 1.2 2.4 880)
[ "$pad1" -gt -30 ] || { keep_file "$home/pad1.wav" pad_disk_loads_pad1.wav; fail "pad 1 did not play its loop ($pad1 dB)"; }

# 4. The stick fails: a loop from it onto pad 2 is refused and said; pad 1
# and a local loop on pad 3 play on, deck B too.
echo "EIO" >"$disk_state"
load_to_pad "Stick Loop Two" 2
says_refused() {
  grep -qF -- "$(printf '%s' 'text:Pad 2 of sampler C did not load "Stick Loop Two": the disk cannot be read.' | tr ' ' '_') " "$probe_file" 2>/dev/null
}
wait_until 30 says_refused || fail "pad 2 did not say that the stick cannot be read: $(grep -o '^text:[^ ]*' "$probe_file" | paste -sd ' ')"
pad_shows 2 "Stick Loop Two" && fail "pad 2 shows the refused loop"
xdotool mousemove 5 780
settle
screenshot_window "$home/refused.png" && keep_screenshot "$home/refused.png" pad_disk_loads_refused
load_to_pad "Local Loop" 3
wait_until 30 pad_shows 3 "Local Loop" || fail "pad 3 did not take the local loop while the stick failed: \"$(pad_name S1P3-Pad)\""
start_recording "$home/failing.wav"
record_until 0.5
click_pad 1
click_pad 3
record_until 2.5
click_pad 1
click_pad 3
record_until 3.5
stop_recording
pad1=$(level "$home/failing.wav" 1.2 2.4 880)
pad3=$(level "$home/failing.wav" 1.2 2.4 1320)
deck_b=$(level "$home/failing.wav" 1.2 2.4 660)
echo "with the stick failing: pad 1 $pad1 dB, pad 3 $pad3 dB, deck B $deck_b dB"
[ "$pad1" -gt -30 ] && [ "$pad3" -gt -30 ] && [ "$deck_b" -gt -40 ] || { keep_file "$home/failing.wav" pad_disk_loads_failing.wav; fail "the pads or deck B went silent while the stick failed"; }

# 5. A preview of a file on the failing stick says so.
click "$row_x" "$(row_of "Stick Loop Two")" 1
settle
click_id ON/OFF
preview_refused() {
  grep -qF -- "$(printf '%s' 'text:"Stick Loop Two" cannot be previewed: the disk cannot be read.' | tr ' ' '_') " "$probe_file" 2>/dev/null
}
wait_until 30 preview_refused || fail "the previewer did not say that the stick cannot be read: $(grep -o '^text:[^ ]*' "$probe_file" | paste -sd ' ')"
click_menu_bar
[ "$answered" = menu ] || fail "the window did not answer after the refused preview (${took} ms)"
count_menu_bar_answer
: >"$disk_state"

# 6. A capture saved onto the failing stick is refused and kept, then saved.
capture_named() { [[ "$(pad_name S2P1-Pad)" == Hot_* ]]; }
click_id S2P1-Pad
wait_until 30 capture_named || fail "sampler D's first pad did not capture deck B: \"$(pad_name S2P1-Pad)\""
capture=$(pad_name S2P1-Pad)
# pad_menu id: the pad's menu, opened with a click on its number.
pad_menu() {
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "$1")"
  open_menu $((x + 15)) $((y + (h - 20) / 2)) 1 && wait_until 10 is_id_shown "menu:Unload_Sample"
}
echo "EIO" >"$disk_state"
pad_menu S2P1-Pad || fail "the capture's pad menu did not open"
click_menu_entry "Save to disk"
save_refused() { grep -q '^text:[^ ]*The_disk_could_not_be_written' "$probe_file" 2>/dev/null; }
wait_until 30 save_refused || fail "the refused save of the capture was not said: $(grep -o '^text:[^ ]*' "$probe_file" | paste -sd ' ')"
screenshot_window "$home/save_refused.png" && keep_screenshot "$home/save_refused.png" pad_disk_loads_save_refused
[ -z "$(ls -A "$stick/Samples" 2>/dev/null)" ] || fail "the refused save left files on the stick: $(ls -A "$stick/Samples" | paste -sd ' ')"
[ "$(pad_name S2P1-Pad)" = "$capture" ] || fail "the pad let its capture go after the refused save: \"$(pad_name S2P1-Pad)\""
press_key Return
alert_gone() { ! has_window_named "Save to disk"; }
wait_until 10 alert_gone || fail "the refusal's box did not close at Return"
: >"$disk_state"
pad_menu S2P1-Pad || fail "the capture's pad menu did not open again"
click_menu_entry "Save to disk"
saved_on_stick() { ls "$stick/Samples"/*.wav >/dev/null 2>&1; }
wait_until 30 saved_on_stick || fail "the capture was not saved once the stick was back"
hidden=$(ls -A "$stick/Samples" | grep '^\.' || true)
[ -z "$hidden" ] || fail "a hidden file was left beside the saved capture: $hidden"

screenshot_window "$home/end.png" && keep_screenshot "$home/end.png" pad_disk_loads_end
fail_on_problems
stop_program
echo "pad 1 loaded from the stick at 1 s a call with $pad_menus clicks answered, the previewer with $preview_menus, pad 4 from the share at 5 s a call with $share_pad_menus, a preview chosen there with $share_preview_menus (the slowest in ${worst} ms); deck B unbroken; a loop cut by its stick, a refused loop, preview and capture save said, the other pads played, the capture kept and saved later"
