#!/usr/bin/env bash
# Small damaged files of each kind, made here, dropped on "Music" and then on
# deck A while it plays a good track: an M4A cut after 1,500 bytes, a FLAC of
# zeros, random bytes named ".mp3", a WAV whose header claims 4 GB of
# 8-channel audio over 64 bytes, an MP3 whose JPEG cover claims 65,000 by
# 65,000 pixels and one whose cover is 8 MB of noise behind a JPEG header.
# On "Music" the unreadable ones are named in the "Files Not Added" window and
# the others join the collection; on the deck each unreadable one brings the
# "Track Loading Error" window naming it, and the deck plays on; the two
# MP3s load on deck B. The
# program stays under 1 GB throughout (its peak resident size) and quits
# cleanly.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
[ -x "${TANDRO_WRITE_AAC:-}" ] || fail "TANDRO_WRITE_AAC does not name the built tandro_write_aac"
for tool in sox lame; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
set_window_geometry 0 0 1280 720
crate="$home/Crate" work="$home/work"
mkdir -p "$crate" "$work" "$home/Music"
write_beat_wav "$home/Music/kicks.wav" 120 20 440

"$TANDRO_WRITE_AAC" "$work/whole.m4a" --seconds 3 || fail "the M4A file could not be written"
head -c 1500 "$work/whole.m4a" >"$crate/cut.m4a"
head -c 100000 /dev/zero >"$crate/zeroed.flac"
head -c 200000 /dev/urandom >"$crate/random.mp3"
sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 3 sine 550 || fail "the tone could not be written"
lame --quiet "$work/tone.wav" "$work/plain.mp3" || fail "the MP3 could not be encoded"
python3 - "$work/plain.mp3" "$crate" <<'PY' || fail "the damaged files could not be written"
import os, struct, sys
audio, crate = open(sys.argv[1], "rb").read(), sys.argv[2]
fmt = struct.pack("<HHIIHH", 1, 8, 384000, 384000 * 32, 32, 32)
open(os.path.join(crate, "huge.wav"), "wb").write(
    b"RIFF" + struct.pack("<I", 0xFFFFFFF0) + b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt
    + b"data" + struct.pack("<I", 0xFFFFFFE0) + os.urandom(64))
def jpeg(width, height, noise):
    # Start of image, a baseline frame header of three components, noise.
    sof = struct.pack(">BHHB", 8, height, width, 3) + b"\x01\x22\x00\x02\x11\x01\x03\x11\x01"
    return b"\xff\xd8" + b"\xff\xc0" + struct.pack(">H", len(sof) + 2) + sof + os.urandom(noise)
def tagged(name, cover):
    def frame(kind, data):
        return kind + struct.pack(">I", len(data)) + b"\0\0" + data
    body = frame(b"TIT2", b"\0" + name.encode()) + frame(b"APIC", b"\0image/jpeg\0" + bytes([3]) + b"\0" + cover)
    size = len(body)
    header = b"ID3\x03\x00\x00" + bytes([(size >> 21) & 127, (size >> 14) & 127, (size >> 7) & 127, size & 127])
    open(os.path.join(crate, name + ".mp3"), "wb").write(header + body + audio)
tagged("tall cover", jpeg(65000, 65000, 2000))
tagged("noise cover", jpeg(3000, 2000, 8 * 1024 * 1024))
PY
unreadable=(cut.m4a zeroed.flac random.mp3)
readable=(huge.wav "tall cover.mp3" "noise cover.mp3")

# peak_kb: the program's peak resident size so far, in kB.
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status"; }
limit_kb=$(( $(memory_allowance_mb 1024) * 1024 ))
under_a_gigabyte() {
  local peak
  peak=$(peak_kb)
  [ -n "$peak" ] && [ "$peak" -lt "$limit_kb" ] || fail "the program's peak resident size reached ${peak} kB $1"
  echo "peak resident size $1: $((peak / 1024)) MB"
}
# The program keeps some windows when they close (hidden), so a window counts
# as shown by the probe's word, not by the X server's list.
window_shown() { is_id_shown "window:${1// /_}"; }
window_hidden() { ! window_shown "$1"; }
# press_ok name: clicks the "OK" button of the window with that name (a key
# would go to whichever window has the focus, the main window's keys playing
# or stopping a deck) until the window is gone.
ok_point() {
  local wx wy ww wh
  read -r wx wy ww wh _ <<<"$(skin_bounds "window:${1// /_}")"
  [ -n "$wx" ] && awk -v x0="$wx" -v y0="$wy" -v x1=$((wx + ww)) -v y1=$((wy + wh)) \
    '$1 == "part:OK" && $6 == 1 && $2 >= x0 && $3 >= y0 && $2 < x1 && $3 < y1 { print $2 + int($4 / 2), $3 + int($5 / 2); found = 1; exit }
     END { exit !found }' "$probe_file"
}
has_ok() { ok_point "$1" >/dev/null; }
press_ok() {
  local deadline=$((SECONDS + 30)) x y
  while window_shown "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the \"$1\" window did not close on \"OK\""
    wait_until 5 has_ok "$1" || continue
    read -r x y <<<"$(ok_point "$1")"
    click "$x" "$y" 1
    wait_until 3 window_hidden "$1" && return 0
  done
}
# keep_window name picture: a picture of the shown window.
keep_window() {
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "window:${1// /_}")"
  screenshot "$home/$2.png" "$x" "$y" "$w" "$h" && keep_screenshot "$home/$2.png" "$2"
}
probe_text() { grep '^text:' "$probe_file" 2>/dev/null | cut -d' ' -f1 | tr '_' ' '; }
window_says() { probe_text | grep -qF "$1"; }

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"

# 1. On "Music".
"$TANDRO_XDND_DROP" --timeout 30 $(read -r x y w h _ <<<"$(skin_bounds collection)"; echo $((x + w / 2)) $((y + h / 2))) \
  "${unreadable[@]/#/$crate/}" "${readable[@]/#/$crate/}" || fail "the collection took no drop"
not_added="Files Not Added"
wait_until 120 window_shown "$not_added" || fail "no \"$not_added\" window after the drop: $(probe_text | paste -sd '|')"
for name in "${unreadable[@]}"; do
  wait_until 10 window_says "$name: not audio" || problem "the \"$not_added\" window does not name $name: $(probe_text | paste -sd '|')"
done
keep_window "$not_added" damaged_files_not_added
press_ok "$not_added"
listed() { [ "$(collection_query "SELECT COUNT(*) FROM Music WHERE fileName IN ('huge.wav', 'tall cover.mp3', 'noise cover.mp3');")" = 3 ]; }
wait_until 60 listed || problem "the readable files are not all in the collection: $(collection_query "SELECT fileName FROM Music;" | paste -sd '|')"
[ "$(collection_query "SELECT COUNT(*) FROM Music WHERE fileName IN ('cut.m4a', 'zeroed.flac', 'random.mp3');")" = 0 ] \
  || problem "an unreadable file went into the collection"
under_a_gigabyte "after the drop on Music"

# 2. On deck A, playing a good track.
drop_on_deck A "$home/Music/kicks.wav" || fail "deck A took no drop"
wait_until 60 shows_tempo bpmDisplayA || fail "deck A shows no tempo: the track was not loaded"
click_id playPauseSlotA
wait_until 30 output_is_loud || fail "deck A is not heard"
error="Track Loading Error"
for name in "${unreadable[@]}"; do
  drop_on_deck A "$crate/$name" || fail "deck A took no drop of $name"
  wait_until 60 window_shown "$error" || fail "dropping $name on deck A showed no \"$error\" window"
  wait_until 10 window_says "$name" || problem "the \"$error\" window does not name $name: $(probe_text | paste -sd '|')"
  [ "$name" = cut.m4a ] && keep_window "$error" damaged_files_deck_error
  press_ok "$error"
  output_is_loud || problem "deck A went silent after $name"
done
under_a_gigabyte "after the drops on deck A"

# 3. The two MP3s with damaged covers load on deck B and play.
for name in "tall cover.mp3" "noise cover.mp3"; do
  drop_and_see_loaded B "$crate/$name"
  window_shown "$error" && problem "loading $name on deck B showed \"$error\""
done
under_a_gigabyte "after the covers on deck B"
stop_program
fail_on_problems
echo "each unreadable file was named on Music and on the deck, the others came in, and the program stayed under 1 GB"
