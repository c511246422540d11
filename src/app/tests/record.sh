#!/usr/bin/env bash
# Recording the mix in the running program. Deck A plays a 440 Hz tone; the
# DJ clicks the toolbar's record button, waits, and clicks it again: the
# recordings folder then holds one "YYYY-MM-DD HHMMSS.wav", 16-bit stereo at
# the JACK rate, whose tone is the one heard at the program's JACK output
# (within 0.5 dB), without a gap, as long as the recording ran; the time
# display read 00:02 or more. With "recInput" 5 the recording gives
# " Channel A.wav" and " Master Mix.wav"; with "recAutoStart" it waits until
# deck A plays. A folder that cannot be made refuses the start with an alert
# naming it; a nearly full disk pauses the recording with an alert and the
# file stays readable.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack_or_skip

kept="${TANDRO_APP_SCREENSHOTS:-}"
recordings="$home/Recordings"

# A 16-bit stereo 44.1 kHz WAV of a 440 Hz sine of peak 0.25.
python3 - "$home/tone440.wav" <<'PY'
import math, struct, sys, wave
rate, seconds = 44100, 60
period = 44100 // math.gcd(44100, 440)   # the sine repeats after this many samples
one = b"".join(struct.pack("<hh", s, s) for s in
               (int(round(0.25 * 32767 * math.sin(2 * math.pi * 440 * i / rate))) for i in range(period)))
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(one * (rate * seconds // period))
PY

# check_wav file: "frames rate channels bits gaps level" of a 16-bit WAV
# file; gaps counts the half periods of the 440 Hz tone that are not 50 +- 1.5
# samples long (a lost block breaks the sine's phase); level is the tone's
# level in dB against a full-scale sine from 0.5 s to 2 s (as the JACK
# tool's levels give it for its float recordings).
check_wav() {
  python3 - "$1" <<'PY'
import cmath, math, struct, sys, wave
with wave.open(sys.argv[1], "rb") as w:
    n, rate, ch, width = w.getnframes(), w.getframerate(), w.getnchannels(), w.getsampwidth()
    data = w.readframes(n)
left = struct.unpack("<%dh" % (len(data) // 2), data)[::ch] if width == 2 else []
crossings = [i for i in range(1, len(left)) if (left[i - 1] < 0) != (left[i] < 0)]
half = 44100 / 440 / 2
gaps = sum(1 for a, b in zip(crossings, crossings[1:]) if abs(b - a - half) > 1.5)
part = left[int(0.5 * rate):int(2.0 * rate)]
level = -200.0
if part:
    z = sum(x * cmath.exp(-2j * math.pi * 440 * i / rate) for i, x in enumerate(part))
    amplitude = 2 * abs(z) / len(part) / 32767
    level = 20 * math.log10(amplitude) if amplitude > 0 else -200.0
print(n, rate, ch, width * 8, gaps, "%.2f" % level)
PY
}

tone_db() {   # file from to: the 440 Hz level in dB
  tone_levels "$1" "$2" "$3" 440 | awk '$1 == "tone" { print $3 }'
}

step_failed() {   # name message: keeps a screenshot and the log, then fails
  if [ -n "$kept" ]; then
    screenshot_window "$home/$1.png" && keep_screenshot "$home/$1.png" "record_$1"
    keep_file "$app_log" "record_$1.log"
  fi
  fail "$2"
}

# run_deck: starts the program, drops the tone onto deck A and waits for it to load.
run_deck() {
  start_program
  wait_for_layout || fail "the skin did not fill the window"
  wait_for_id toggleRecord || step_failed no_button "the toolbar shows no record button"
  drop_and_see_loaded A "$home/tone440.wav"
}

wav_files() { find "$1" -maxdepth 1 -name '*.wav' -printf '%f\n' 2>/dev/null | sort; }
wav_count() { wav_files "$1" | wc -l; }
closed() {   # file: its header counts its frames (the writer closed it)
  python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); sys.exit(0 if w.getnframes() > 0 else 1)' "$1" 2>/dev/null
}

set_window_geometry 0 0 1280 720
set_setting masterVolume 0.5
set_setting recBasePath "$recordings"
set_setting recInput 4

#------------------------------------------------------------------------------
# 1. The master mix alone.
run_deck
play A
[ "$(wav_count "$recordings")" = 0 ] || fail "a recording exists before the record button was clicked"
start_recording "$home/heard.wav"
click_id toggleRecord
let_run 1.5
screenshot_id recordTime "$home/time_early.png"
let_run 2
screenshot_id recordTime "$home/time.png"
keep_screenshot "$home/time.png" record_time
screenshot_window "$home/recording.png" && keep_screenshot "$home/recording.png" record_recording
click_id toggleRecord
stop_recording
one_recording() { [ "$(wav_count "$recordings")" = 1 ]; }
wait_until 20 one_recording || step_failed master "the recordings folder holds $(wav_count "$recordings") files: $(wav_files "$recordings")"
name=$(wav_files "$recordings")
[[ "$name" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{6}\.wav$ ]] || fail "the recording is named \"$name\""
file="$recordings/$name"
wait_until 20 closed "$file" || fail "the recording was not completed"
read -r frames rate channels bits gaps recorded_db <<<"$(check_wav "$file")"
echo "recorded: $name, $frames frames at $rate Hz, $channels channels, $bits bits, $gaps gaps"
[ "$rate" = 44100 ] && [ "$channels" = 2 ] && [ "$bits" = 16 ] || fail "the recording is not 16-bit stereo at 44100 Hz"
[ "$frames" -ge $((44100 * 5 / 2)) ] && [ "$frames" -le $((44100 * 6)) ] || fail "the recording lasts $frames frames, not about 3.5 s"
[ "$gaps" = 0 ] || fail "the recorded tone has $gaps gaps"
heard_db=$(tone_db "$home/heard.wav" 1.0 3.0)
echo "440 Hz: recorded $recorded_db dB, heard $heard_db dB"
awk -v r="$recorded_db" -v h="$heard_db" 'BEGIN { d = r - h; exit !(d < 0.5 && d > -0.5 && r > -30) }' \
  || fail "the recorded tone ($recorded_db dB) is not the one heard ($heard_db dB)"
# The time display showed the seconds and counted them (its text changed
# between 1.5 s and 3.5 s).
[ "$(convert "$home/time.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ] || fail "the time display shows nothing"
[ "$(differing_pixels "$home/time_early.png" "$home/time.png")" -gt 4 ] || fail "the time display did not count"
stop_program

#------------------------------------------------------------------------------
# 2. Channel A and the master: two stems.
rm -rf "$recordings"
set_setting recInput 5
run_deck
play A
click_id toggleRecord
record_for 3
click_id toggleRecord
stems_written() { [ "$(wav_count "$recordings")" = 2 ]; }
wait_until 20 stems_written || step_failed stems "the stems are $(wav_files "$recordings")"
for suffix in "Channel A" "Master Mix"; do
  stem=$(wav_files "$recordings" | grep " $suffix\.wav$") || fail "no \"$suffix\" stem among $(wav_files "$recordings")"
  wait_until 20 closed "$recordings/$stem" || fail "the stem \"$stem\" was not completed"
  read -r frames rate channels bits gaps level <<<"$(check_wav "$recordings/$stem")"
  echo "stem \"$stem\": $frames frames, $channels channels, $bits bits, $gaps gaps, 440 Hz $level dB"
  [ "$frames" -ge $((44100 * 2)) ] && [ "$channels" = 2 ] && [ "$bits" = 16 ] && [ "$gaps" = 0 ] \
    || fail "the stem \"$stem\" is not a 16-bit stereo recording of the tone"
done
stop_program

#------------------------------------------------------------------------------
# 3. The automatic start: the recording waits until deck A plays.
rm -rf "$recordings"
set_setting recInput 4
set_setting recAutoStart 1
run_deck
click_id toggleRecord
armed_at=$(date +%s.%N)
let_run 3
played_at=$(date +%s.%N)
play A
record_for 3
click_id toggleRecord
stopped_at=$(date +%s.%N)
wait_until 20 one_recording || step_failed auto "the recordings folder holds $(wav_files "$recordings")"
file="$recordings/$(wav_files "$recordings")"
wait_until 20 closed "$file" || fail "the waiting recording was not completed"
read -r frames _ _ _ gaps _ <<<"$(check_wav "$file")"
echo "auto-start: $frames frames, $gaps gaps"
# Started with the deck, not with the click 3 s before it: no longer than the
# deck played (and the block of 16384 frames, 0.37 s, that the start falls in).
awk -v f="$frames" -v a="$armed_at" -v p="$played_at" -v s="$stopped_at" \
  'BEGIN { d = f / 44100; print "recorded " d " s, armed " s - a " s, played " s - p " s"; exit !(d > 2 && d < s - p + 0.5 && d < s - a - 2) }' \
  || fail "the automatic start recorded $frames frames, not only what played"
stop_program
set_setting recAutoStart 0

#------------------------------------------------------------------------------
# 4. A folder that cannot be made: the start is refused with an alert.
: >"$home/blocker"
set_setting recBasePath "$home/blocker/Recordings"
run_deck
click_id toggleRecord
alerted() { has_window_named Recording; }
wait_until 20 alerted || step_failed folder "no alert for a recordings folder that cannot be made"
screenshot_window "$home/alert.png" && keep_screenshot "$home/alert.png" record_folder_alert
answer_until_gone Recording Return 30 || step_failed folder "the alert did not close"
[ ! -e "$home/blocker/Recordings" ] || fail "a recordings folder appeared under a file"
kill -0 "$pid" || fail "the program ended"
stop_program

#------------------------------------------------------------------------------
# 5. A nearly full disk: a 2 MiB volume (when one can be mounted here) pauses
# the recording with an alert; what was written stays readable.
small="$home/small"
mkdir -p "$small"
if mount -t tmpfs -o size=2m tmpfs "$small" 2>/dev/null; then
  set_setting recBasePath "$small"
  run_deck
  play A
  click_id toggleRecord
  wait_until 30 alerted || { umount -l "$small"; step_failed full "no alert when the disk filled"; }
  # The record button takes the click only once the alert has gone (a busy
  # machine closes it late).
  answer_until_gone Recording Return 30 || { umount -l "$small"; step_failed full "the alert did not close"; }
  click_id toggleRecord
  file="$small/$(wav_files "$small" | head -n 1)"
  wait_until 60 closed "$file" || { umount -l "$small"; fail "the recording on the full disk is not readable"; }
  read -r frames _ _ _ gaps _ <<<"$(check_wav "$file")"
  echo "full disk: $frames frames kept, $gaps gaps"
  kill -0 "$pid" || { umount -l "$small"; fail "the program ended"; }
  stop_program
  umount -l "$small"
  [ "$frames" -gt 44100 ] || fail "the recording on the full disk kept $frames frames"
else
  echo "no small volume could be mounted here: the full disk is left to the unit tests"
fi
echo "the record button records the mix"
