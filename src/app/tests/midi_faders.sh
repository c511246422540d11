#!/usr/bin/env bash
# A fader on a MIDI controller moves deck A's volume, as heard. The stand-in
# ports "Test Fader" (a FIFO in TANDRO_MIDI_DIR, see midi_controllers.sh) come
# with the user's document mapping note 0x10 to deck A's play/pause and CC 7
# on channel 1 to channel A's mixer volume through "Direct Fader/Knob" with no stored
# options (its defaults: not inverted, take-over on). Deck A plays a steady
# tone; CC 7 swept from 127 down to 0, one message after another, silences
# the recorded JACK output; swept back up to 127 it plays at full level again.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
on_failure() {
  grep -i "midi\|controller\|mapping" "$app_log" | tail -20
}

midi_user_document "Test Fader" 4661 <<'XML'
      <input-mappings>
        <mapping>
          <events><midi type="Note" parameter="0x10" channel="0x1"/></events>
          <controls><control alias="fam(Player)[0x1].PlayPause"/></controls>
          <preset name="Toggler Button"><parameters/></preset>
        </mapping>
        <mapping>
          <events><midi type="CC" parameter="0x07" channel="0x1"/></events>
          <controls><control alias="fam(Mixer).VolumeA"/></controls>
          <preset name="Direct Fader/Knob"><parameters/></preset>
        </mapping>
      </input-mappings>
      <output-mappings/>
XML

set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
write_beat_wav "$home/Music/tone.wav" 120 120 440

rms_of() { audio_stats "$1" | awk '{ for (i = 1; i < NF; i++) if ($i == "rms") print $(i + 1) }'; }

start_program
wait_for_layout || fail "the skin did not fill the window"
drop_and_see_loaded A "$home/Music/tone.wav"
in_collection() { [ "$(collection_query "SELECT count(*) FROM Music;")" = 1 ]; }
wait_until 30 in_collection || fail "the dropped file is not in the collection"

fader_in="$midi/in/Test Fader"
touch "$midi/out/Test Fader"
mkfifo "$fader_in"
# The FIFO is open once the program's reader holds it: the first note plays deck A.
midi_bytes "$fader_in" 90 10 7f 80 10 00
level=""
loud() {
  record_output 1.5 "$home/level.wav"
  level=$(rms_of "$home/level.wav")
  awk -v r="$level" 'BEGIN { exit !(r > 0.05) }'
}
wait_until 20 loud || fail "note 0x10 did not play deck A (rms $level)"
full=$level
echo "deck A plays at rms $full"

# Down from 127 to 0, one controller message after another.
sweep() {
  local v
  for v in "$@"; do midi_bytes "$fader_in" b0 07 "$(printf %02x "$v")"; device_pace 0.005; done
}
sweep $(seq 127 -1 0)
silent() {
  record_output 1.5 "$home/down.wav"
  level=$(rms_of "$home/down.wav")
  awk -v r="$level" 'BEGIN { exit !(r < 0.001) }'
}
wait_until 10 silent || fail "CC 7 swept to 0 left deck A at rms $level (it played at $full)"
echo "swept to 0: rms $level"

sweep $(seq 0 127)
restored() {
  record_output 1.5 "$home/up.wav"
  level=$(rms_of "$home/up.wav")
  awk -v r="$level" -v f="$full" 'BEGIN { exit !(r > 0.9 * f) }'
}
wait_until 10 restored || fail "CC 7 swept back to 127 gave rms $level (it played at $full)"
echo "swept back to 127: rms $level"
screenshot_window "$home/fader.png" && keep_screenshot "$home/fader.png" midi_faders

stop_program
echo "a controller's fader takes deck A's volume down to silence and back to full level"
