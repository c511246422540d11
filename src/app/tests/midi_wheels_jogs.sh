#!/usr/bin/env bash
# A controller's jog and pitch wheel drive deck A, as heard. The stand-in
# ports "Test Jog" (a FIFO in TANDRO_MIDI_DIR, see midi_controllers.sh) come
# with the user's document mapping note 0x10 to deck A's play/pause, note 0x20
# (the jog's touch) with CC 0x21 (its turns) to deck A's scratch jog through
# "Touch", and CC 0x22 to deck A's pitch bend through "Pitch Wheel", all with
# no stored options. Deck A plays a steady 440 Hz tone with its pitch mode on
# speed (the pitch follows the tempo): touching the jog without turning it
# holds the tone silent, releasing it lets it play on; CC 0x22 at 127 sent
# again and again raises the tone's frequency, and once the messages stop
# the wheel's time-out brings the pitch back.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
on_failure() {
  grep -i "midi\|controller\|mapping\|graph" "$app_log" | tail -20
}

midi_user_document "Test Jog" 4662 <<'XML'
      <input-mappings>
        <mapping>
          <events><midi type="Note" parameter="0x10" channel="0x1"/></events>
          <controls><control alias="fam(Player)[0x1].PlayPause"/></controls>
          <preset name="Toggler Button"><parameters/></preset>
        </mapping>
        <mapping>
          <events><midi type="Note" parameter="0x20" channel="0x1"/><midi type="CC" parameter="0x21" channel="0x1"/></events>
          <controls><control alias="fam(Player)[0x1].ScratchJog"/></controls>
          <preset name="Touch"><parameters/></preset>
        </mapping>
        <mapping>
          <events><midi type="CC" parameter="0x22" channel="0x1"/></events>
          <controls><control alias="fam(Player)[0x1].PitchBend"/></controls>
          <preset name="Pitch Wheel"><parameters/></preset>
        </mapping>
      </input-mappings>
      <output-mappings/>
XML

set_window_geometry 0 0 1280 720
set_setting pitchModePlayerA 0
mkdir -p "$home/Music"
write_tone "$home/Music/tone.wav" 440 120

stat_of() { audio_stats "$2" | awk -v k="$1" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'; }

start_program
wait_for_layout || fail "the skin did not fill the window"
drop_and_see_loaded A "$home/Music/tone.wav"
in_collection() { [ "$(collection_query "SELECT count(*) FROM Music;")" = 1 ]; }
wait_until 30 in_collection || fail "the dropped file is not in the collection"

jog_in="$midi/in/Test Jog"
touch "$midi/out/Test Jog"
mkfifo "$jog_in"
# The FIFO is open once the program's reader holds it: the first note plays deck A.
midi_bytes "$jog_in" 90 10 7f 80 10 00
level="" frequency=""
measure() {
  record_output "$1" "$home/$2.wav"
  level=$(stat_of rms "$home/$2.wav")
  frequency=$(stat_of frequency "$home/$2.wav")
}
loud() { measure 1.5 level; awk -v r="$level" 'BEGIN { exit !(r > 0.05) }'; }
wait_until 20 loud || fail "note 0x10 did not play deck A (rms $level)"
full=$level base=$frequency
echo "deck A plays at rms $full, $base Hz"

# The jog touched and not turned: the platter is held.
midi_bytes "$jog_in" 90 20 7f
held() { measure 1 held; awk -v r="$level" 'BEGIN { exit !(r < 0.005) }'; }
wait_until 10 held || fail "touching the jog left deck A at rms $level (it played at $full)"
echo "jog touched: rms $level"
measure 1 still
awk -v r="$level" 'BEGIN { exit !(r < 0.005) }' || fail "the touched jog let deck A sound again (rms $level)"
midi_bytes "$jog_in" 80 20 00
wait_until 10 loud || fail "releasing the jog left deck A at rms $level"
echo "jog released: rms $level"

# The pitch wheel pushed up and kept there: a message every 20 ms.
( for _ in $(seq 150); do midi_bytes "$jog_in" b0 22 7f; device_pace 0.02; done ) &
wheel_pid=$!
let_run 0.5   # the bend's start is not measured
measure 1.5 bent
kill "$wheel_pid" 2>/dev/null; wait "$wheel_pid" 2>/dev/null
bent=$frequency
echo "pitch wheel up: $bent Hz"
awk -v f="$bent" -v b="$base" 'BEGIN { exit !(f > b * 1.003) }' || fail "CC 0x22 at 127 left the tone at $bent Hz (it played at $base Hz)"
back() { measure 1 back; awk -v f="$frequency" -v b="$base" 'BEGIN { exit !(f < b * 1.002 && f > b * 0.998) }'; }
wait_until 10 back || fail "the pitch stayed at $frequency Hz after the wheel's messages stopped (it played at $base Hz)"
echo "pitch wheel left alone: $frequency Hz"
screenshot_window "$home/jog.png" && keep_screenshot "$home/jog.png" midi_wheels_jogs

stop_program
echo "a controller's jog holds deck A while touched and its pitch wheel bends the pitch until it is left alone"
