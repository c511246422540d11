#!/usr/bin/env bash
# A card's own low-latency driver chosen in Preferences > Audio: the stand-in
# ASIO driver lies in the folder TANDRO_ASIO_DIR names, with a JACK dummy
# server as the device the program starts on. The device box lists the driver
# under "ASIO:" beside "JACK:"; picked, it plays deck A's 440 Hz tone into its
# WAV file, in its own format (32-bit integers, least significant byte
# first), at the level the tone has in its file plus the gain that the deck
# gives the track. The driver asks for a reset: the silence that follows
# lasts at most 1.1 s, then the tone is back. The driver's rate changes from
# 44100 to 48000 Hz: 440 Hz comes at the new rate. A new start opens the
# stand-in again, and the page shows it.
#
# The driver's file is what a listener of the card hears (silence while the
# driver plays nothing), so a gap in the sound is a stretch of silence in it.
source "$(dirname "$0")/app_test_lib.sh"
[ -f "${TANDRO_ASIO_STANDIN:-}" ] || fail "TANDRO_ASIO_STANDIN does not name the built stand-in driver"
start_dummy_jack_or_skip -r 44100 -p 512 -P 6 -C 4

drivers="$home/AsioDrivers"
mkdir -p "$drivers"
cp "$TANDRO_ASIO_STANDIN" "$drivers/standin.so"
cat >"$drivers/standin.control" <<EOF2
name = TandroDeck Stand-in
inputs = 4
outputs = 6
type = 18
rates = 44100 48000
rate = 44100
preferred = 512
wav = $drivers/out
EOF2
export TANDRO_ASIO_DIR="$drivers"
driver="TandroDeck Stand-in"

track="$home/Music/tone.wav"
mkdir -p "$home/Music"
write_tone "$track" 440 120
set_window_geometry 0 0 1280 720
collection_holding "$track" Tone Tester
tone_db=-12.04   # 20 log10 (0.25)

# wav_stats file seconds: of the last seconds of the driver's file, the first
# channel's "rate R bits B format F db D hz H" (level against a full-scale
# sine, frequency from zero crossings); false while the file is shorter.
wav_stats() {
  python3 - "$1" "$2" <<'PY'
import math, struct, sys
path, seconds = sys.argv[1], float(sys.argv[2])
data = open(path, "rb").read()
fmt, channels, rate = struct.unpack_from("<HHI", data, 20)
bits = struct.unpack_from("<H", data, 34)[0]
frame = channels * bits // 8
frames = (len(data) - 44) // frame
count = int(seconds * rate)
if frames < count or bits != 32:
    print("rate %d bits %d format %d db -200 hz 0" % (rate, bits, fmt)); sys.exit(1 if frames < count else 0)
first = frames - count
x = [struct.unpack_from("<i", data, 44 + (first + i) * frame)[0] / 2147483648.0 for i in range(count)]
rms = math.sqrt(sum(v * v for v in x) / count)
db = 20 * math.log10(rms * math.sqrt(2)) if rms > 0 else -200
crossings = sum(1 for a, b in zip(x, x[1:]) if a <= 0 < b)
print("rate %d bits %d format %d db %.2f hz %.1f" % (rate, bits, fmt, db, crossings * rate / count))
PY
}
# longest_silence file from: the longest run of silence (seconds) after the
# first second from the file's start that is not silent, past second "from".
longest_silence() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
path, start = sys.argv[1], float(sys.argv[2])
data = open(path, "rb").read()
channels, rate = struct.unpack_from("<HI", data, 22)
frame = channels * 4
frames = (len(data) - 44) // frame
run = longest = 0
for i in range(int(start * rate), frames):
    if abs(struct.unpack_from("<i", data, 44 + i * frame)[0]) < 2000:
        run += 1
        longest = max(longest, run)
    else:
        run = 0
print("%.3f %.3f" % (longest / rate, run / rate))
PY
}
seconds_in() { python3 -c 'import os, sys; s = os.path.getsize(sys.argv[1]); print((s - 44) / (6 * 4) / float(sys.argv[2]))' "$1" "$2"; }
tone_heard_in() {   # file [seconds]: the last half second (or as given) holds the 440 Hz tone
  local s; s=$(wav_stats "$1" "${2:-0.5}") || return 1
  awk '{ exit !($8 > -40 && $10 > 430 && $10 < 450) }' <<<"$s"
}

part() { skin_bounds "part:$1"; }
open_audio_page() {
  click_id preferences
  wait_for_id "part:Audio" || fail "the preferences window shows no \"Audio\" button"
  click_id "part:Audio"
  wait_for_id "part:device" || fail "the Audio page shows no device box"
}
open_device_box() {
  local x y w h
  read -r x y w h _ <<<"$(part device)"
  open_menu $((x + w / 2)) $((y + h / 2)) || fail "the device box opened no list"
}
has_no_menu() { ! has_window_named menu; }
keep_page() {
  local x y w h
  read -r x y <<<"$(window_origin "Tandro DJ Kv Preferences")"
  read -r w h <<<"$(window_size "Tandro DJ Kv Preferences")"
  [ -n "$x" ] && screenshot "$home/$1.png" "$x" "$y" "$w" "$h" && keep_screenshot "$home/$1.png" "asio_$1"
}
close_preferences() {
  click_id preferences
  wait_until 10 prefs_hidden || fail "the preferences window did not go"
}
prefs_hidden() { ! is_id_shown "part:Audio"; }

#------------------------------------------------------------------------------
start_program
wait_for_layout || fail "the skin did not fill the window"
open_audio_page
open_device_box
# The probe lists the open list's entries a moment after it shows.
list_has_asio() { menu_entries | grep -qx "ASIO:.*"; }
wait_until 10 list_has_asio || true
entries=$(menu_entries)
screenshot "$home/list.png"; keep_screenshot "$home/list.png" asio_device_list
grep -qx "ASIO:.*" <<<"$entries" || problem "the device box has no \"ASIO:\" heading: $(tr '\n' '|' <<<"$entries")"
grep -qx "JACK:.*" <<<"$entries" || problem "the device box has no \"JACK:\" heading beside it"
after_heading=$(awk '/^ASIO:/ { getline; print; exit }' <<<"$entries")
[ "$after_heading" = "$driver" ] || problem "under \"ASIO:\" comes \"$after_heading\", not the stand-in"
click_menu_entry "$driver"
wait_until 10 has_no_menu || fail "the device list stayed open"
wav44="$drivers/out-44100.wav"
wait_until 30 test -s "$wav44" || { keep_page not_opened; fail "picking the stand-in did not start it (the list held: $(tr '\n' '|' <<<"$entries")): $(tail -n 5 "$app_log")"; }
keep_page chosen
close_preferences

choose_from_first_row_menu "Load in Player A"
wait_until 60 test -e "$home/Music/Quorvel/Peak/tone.wav.analysis" || fail "\"Load in Player A\" loaded nothing"
gain=$(collection_query "SELECT gainDb FROM Music WHERE fileName = 'tone.wav'")
click_id playPauseSlotA
wait_until 30 tone_heard_in "$wav44" || fail "deck A's tone does not reach the driver: $(wav_stats "$wav44" 0.5); the log ends: $(tail -n 8 "$app_log")"
read -r _ rate _ bits _ format _ db _ hz <<<"$(wav_stats "$wav44" 0.5)"
echo "at 44100 Hz: $bits-bit format $format, $db dB (tone $tone_db dB, track gain $gain dB), $hz Hz"
[ "$bits" = 32 ] && [ "$format" = 1 ] || problem "the driver's file is $bits-bit format $format, not 32-bit integers"
awk -v d="$db" -v t="$tone_db" -v g="${gain:-0}" 'BEGIN { exit !(d > t + g - 1.5 && d < t + g + 1.5) }' \
  || problem "the tone is at $db dB, not $tone_db + $gain dB"

# The driver asks for a reset: a short silence, then the tone again.
asked=$(seconds_in "$wav44" 44100)
echo reset >"$drivers/standin.request"
back_after_reset() {
  local now; now=$(seconds_in "$wav44" 44100)
  awk -v n="$now" -v a="$asked" 'BEGIN { exit !(n > a + 3) }' && tone_heard_in "$wav44"
}
wait_until 30 back_after_reset || fail "after the driver's reset the tone is not heard again"
read -r longest trailing <<<"$(longest_silence "$wav44" "$(awk -v a="$asked" 'BEGIN { print (a > 1 ? a - 1 : 0) }')")"
echo "silence around the reset: $longest s"
awk -v l="$longest" 'BEGIN { exit !(l > 0.5 && l <= 1.1) }' || problem "the reset gave $longest s of silence (a reopening shows some, at most 1.1 s)"

# The driver's rate changes to 48000 Hz.
echo "rate 48000" >"$drivers/standin.request"
wav48="$drivers/out-48000.wav"
# The whole last second measured below must hold the tone (the file starts
# with the silence of the change).
wait_until 30 tone_heard_in "$wav48" 1.0 || fail "after the rate change the tone is not heard at 48000 Hz: $(wav_stats "$wav48" 0.5)"
read -r _ rate _ bits _ format _ db _ hz <<<"$(wav_stats "$wav48" 1.0)"
echo "at 48000 Hz: $db dB, $hz Hz"
[ "$rate" = 48000 ] || problem "the file after the change is at $rate Hz"
awk -v h="$hz" 'BEGIN { exit !(h > 437 && h < 443) }' || problem "at 48000 Hz the tone is $hz Hz, not 440"
stop_program
grep -q "deviceType=\"ASIO\" audioOutputDeviceName=\"$driver\"" "$settings_file" \
  || problem "the settings do not name the ASIO device \"$driver\": $(grep -o '<DEVICESETUP[^>]*' "$settings_file")"

# A new start opens the stand-in again, and the page shows it chosen.
rm -f "$drivers"/out-*.wav
start_program
wait_for_layout || fail "the skin did not fill the window on the second start"
wait_until 30 test -s "$wav44" || fail "the second start did not open the stand-in"
open_audio_page
keep_page second_start
# The box's list ticks the device in use.
open_device_box
screenshot "$home/second_list.png"; keep_screenshot "$home/second_list.png" asio_second_start_list
menu_ticked "$driver" || problem "the device box does not tick the stand-in: $(menu_items | tr '\n' '|')"
press_key Escape
wait_until 10 has_no_menu || fail "the device list stayed open"
close_preferences
stop_program
fail_on_problems
echo "the stand-in ASIO driver is chosen on the Audio page, plays deck A, survives a reset and a rate change and is kept"
