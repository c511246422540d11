#!/usr/bin/env bash
# A MIDI controller plugged in while the program runs. The machine has no MIDI
# system, so the devices are files of a folder (TANDRO_MIDI_DIR): a FIFO in
# "in/" is an input of that name, a file in "out/" an output that collects
# what the program sends. The user's document for "Test Pad" maps note 0x10
# to deck A's play/pause, note 0x11 to the samplers, and lights note 0x10
# while deck A plays. The ports "Test Pad" appear after the start: within 3 s
# the pad's output holds the all-off burst (its light, note 0x10, at 0);
# note 0x10 starts deck A (heard in the JACK output) and lights note 0x10 at
# 127; note 0x11 shows the samplers; the pair "DN-SC2000" is mapped by its
# built-in document (its output gets the all-off burst of that document's
# 42 lights). At SIGTERM both outputs end with their
# "Shutdown" burst (every light off) and the program exits with 0.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
on_failure() {
  grep -i "midi\|controller" "$app_log" | tail -20
  ls -l "$home/midi/in" "$home/midi/out" 2>/dev/null
}

midi_user_document "Test Pad" 4660 <<'XML'
      <input-mappings>
        <mapping>
          <events><midi type="Note" parameter="0x10" channel="0x1"/></events>
          <controls><control alias="fam(Player)[0x1].PlayPause"/></controls>
          <preset name="Toggler Button"><parameters/></preset>
        </mapping>
        <mapping>
          <events><midi type="Note" parameter="0x11" channel="0x1"/></events>
          <controls><control alias="app(ShowSamplers)"/></controls>
          <preset name="Trigger Button"><parameters/></preset>
        </mapping>
      </input-mappings>
      <output-mappings>
        <mapping>
          <control alias="fam(Player)[0x1].PlayPause" value="true"/>
          <midi type="Note" parameter="0x10" channel="0x1" value="127"/>
        </mapping>
      </output-mappings>
XML

set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
write_beat_wav "$home/Music/tone.wav" 120 60 440

# hex file: the bytes of an output, as one line of hex pairs.
hex() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
holds() { [[ "$(hex "$1")" == *"$2"* ]]; }
ends_with() { [[ "$(hex "$1")" == *"$2" ]]; }
# note file channel-status note velocity as hex.
note() { printf "\\x$2\\x$3\\x$4" >"$1"; }

start_program
wait_for_layout || fail "the skin did not fill the window"
# The track is loaded before the controller comes: deck A shows it.
drop_and_see_loaded A "$home/Music/tone.wav"
in_collection() { [ "$(collection_query "SELECT count(*) FROM Music;")" = 1 ]; }
wait_until 30 in_collection || fail "the dropped file is not in the collection"

pad_in="$midi/in/Test Pad" pad_out="$midi/out/Test Pad"
touch "$pad_out"
mkfifo "$pad_in"
plugged=$SECONDS
# The all-off burst of the pad: note 0x10 at velocity 0.
wait_until 10 holds "$pad_out" "90 10 00" || fail "the pad's output got no all-off burst: \"$(hex "$pad_out")\""
[ $((SECONDS - plugged)) -le 3 ] || fail "the pad was found after $((SECONDS - plugged)) s"
echo "found the pad in $((SECONDS - plugged)) s: $(hex "$pad_out")"

# Note 0x10 (pressed and released) plays deck A.
record_output 1.5 "$home/before.wav"
note "$pad_in" 90 10 7f
note "$pad_in" 80 10 00
wait_until 10 holds "$pad_out" "90 10 7f" || fail "deck A's light was not lit: \"$(hex "$pad_out")\""
wait_until 20 output_is_loud || fail "note 0x10 did not play deck A"

# Note 0x11 shows the samplers.
samplers_shown() { is_id_shown samplerLineA; }
samplers_shown && fail "the samplers were shown before note 0x11"
note "$pad_in" 90 11 7f
note "$pad_in" 80 11 00
wait_until 20 samplers_shown || fail "note 0x11 did not show the samplers"
screenshot_window "$home/samplers.png" && keep_screenshot "$home/samplers.png" midi_controllers_samplers

# A pair of another name: its built-in document, with its lights.
sc_in="$midi/in/DN-SC2000" sc_out="$midi/out/DN-SC2000"
touch "$sc_out"
mkfifo "$sc_in"
# The built-in layout's lights, the last of them deck B's last meter light.
wait_until 10 holds "$sc_out" "91 47 00" || fail "the DN-SC2000 got no all-off burst of its built-in document: \"$(hex "$sc_out")\""
echo "DN-SC2000: $(hex "$sc_out" | cut -c1-60)..."
sc_before=$(stat -c %s "$sc_out")
pad_before=$(stat -c %s "$pad_out")

stop_program
# The "Shutdown" burst came last: the all-off burst again on each.
ends_with "$pad_out" "90 10 00" || fail "the pad's output does not end with its Shutdown burst: \"$(hex "$pad_out")\""
[ "$(stat -c %s "$pad_out")" -gt "$pad_before" ] || fail "the pad got nothing at quit"
[ "$(stat -c %s "$sc_out")" -gt "$sc_before" ] || fail "the DN-SC2000 got nothing at quit"
# Its layout has 42 lights (README.md of src/druvo/controllers): the last 42
# messages switch them all off, the last of them deck B's last meter light.
dark_at_end() {
  local size=$(stat -c %s "$1") bytes
  bytes=$(od -An -v -tx1 -j $((size - 3 * $2)) "$1" | tr -s ' \n' ' ')
  awk -v n="$2" '{ if (NF != 3 * n) exit 1; for (i = 3; i <= NF; i += 3) if ($i != "00" || $(i - 2) !~ /^9/) exit 1 }' <<<"$bytes"
}
dark_at_end "$sc_out" 42 || fail "the DN-SC2000's output does not end with its Shutdown burst: \"$(hex "$sc_out" | tail -c 400)\""
ends_with "$sc_out" "91 47 00" || fail "the DN-SC2000's Shutdown burst does not end with deck B's last meter light"
echo "a controller plugged in is found, mapped by its name, drives deck A and the samplers, and goes dark at quit"
