#!/usr/bin/env bash
# The decks' cover areas in the running program, watched from outside. An MP3
# tone whose embedded front cover is a plain red square is dropped on deck A
# with the covers shown (View > Players > Covers / External Control): deck
# A's cover area ("extControlLeft", the left deck view) turns red. One click
# on it cuts the cover into a record: a red disc of 90 by 90 with the
# record's centre in the middle, the corners of the area no longer red. The
# settings file written at quit holds "Left Deck View" "staticDisk"; started
# again, deck A (loaded from the list again) shows the disc at once, and one
# click gives the whole cover back. Deck B, empty, shows the browser's
# picture of a track without artwork (grey, not red). Only a timecode
# engine turns the record: while deck A plays (its tone heard on the
# output) the record stays at rest (two pictures a second apart are the
# same). Pictures are kept in the build's app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
[ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"
for tool in sox lame convert python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
set_window_geometry 0 0 1280 720

music="$home/Music" work="$home/work"
mkdir -p "$music" "$work"
convert -size 300x300 xc:'#e00000' "$work/cover.png" || fail "the cover could not be drawn"
sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 20 sine 440 || fail "the tone could not be written"
lame --quiet "$work/tone.wav" "$work/plain.mp3" || fail "the MP3 could not be encoded"
python3 - "$work/plain.mp3" "$music/Red Cover.mp3" "$work/cover.png" <<'PY' || fail "the tag could not be written"
import struct, sys
audio, out, cover = open(sys.argv[1], "rb").read(), sys.argv[2], open(sys.argv[3], "rb").read()
def frame(name, data):
    return name + struct.pack(">I", len(data)) + b"\0\0" + data
body = frame(b"TIT2", b"\0Red Cover") + frame(b"APIC", b"\0image/png\0" + bytes([3]) + b"\0" + cover)
size = len(body)
header = b"ID3\x03\x00\x00" + bytes([(size >> 21) & 127, (size >> 14) & 127, (size >> 7) & 127, size & 127])
open(out, "wb").write(header + body + audio)
PY

keep() { screenshot_window "$home/$1.png"; keep_screenshot "$home/$1.png" "deck_covers_$1"; }
# share_of id colour [fuzz] [geometry]: the share (0 to 100) of the component's
# pixels (or of the part of it the geometry crops) near the colour.
share_of() {
  screenshot_id "$1" "$home/share.png" || { echo 0; return; }
  local crop=()
  [ -n "${4:-}" ] && crop=(-crop "$4" +repage)
  convert "$home/share.png" "${crop[@]}" -fuzz "${3:-25}%" -fill white -opaque "$2" -fill black +opaque white \
    -format '%[fx:int(100*mean+0.5)]' info:
}
# pixel_of id x y: "r g b" of one pixel of the component.
pixel_of() {
  screenshot_id "$1" "$home/pixel.png" || return 1
  convert "$home/pixel.png" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}
is_red() { local r g b; read -r r g b <<<"$1"; [ "$r" -gt 150 ] && [ "$g" -lt 70 ] && [ "$b" -lt 70 ]; }
cover_red() { [ "$(share_of extControlLeft '#e00000')" -ge 90 ]; }
# The disc: red in the middle of each side's half, not in the corners, and
# the record's dark centre in the middle of the area.
disc_shown() {
  local w h; read -r _ _ w h _ <<<"$(skin_bounds extControlLeft)" || return 1
  is_red "$(pixel_of extControlLeft $((w / 2)) $((h / 2 - 25)))" || return 1
  is_red "$(pixel_of extControlLeft $((w / 2 - 25)) $((h / 2)))" || return 1
  is_red "$(pixel_of extControlLeft $((w / 2 + 25)) $((h / 2)))" || return 1
  ! is_red "$(pixel_of extControlLeft 2 2)" || return 1
  ! is_red "$(pixel_of extControlLeft $((w - 3)) $((h - 3)))" || return 1
  ! is_red "$(pixel_of extControlLeft $((w / 2)) $((h / 2)))"
}
disc_centred() {   # the red disc's bounding box: 90 by 90 (within 4) about the area's centre
  local w h; read -r _ _ w h _ <<<"$(skin_bounds extControlLeft)" || return 1
  screenshot_id extControlLeft "$home/disc.png" || return 1
  local box; box=$(convert "$home/disc.png" -fuzz 25% -fill white -opaque '#e00000' -fill black +opaque white -trim \
    -format '%w %h %X %Y' info: 2>/dev/null) || return 1
  local bw bh bx by; read -r bw bh bx by <<<"${box//+/}"
  [ $((bw - 90)) -le 4 ] && [ $((90 - bw)) -le 8 ] && [ $((bh - 90)) -le 4 ] && [ $((90 - bh)) -le 8 ] || return 1
  local cx=$((bx + bw / 2)) cy=$((by + bh / 2))
  [ $((cx - w / 2)) -le 3 ] && [ $((w / 2 - cx)) -le 3 ] && [ $((cy - h / 2)) -le 3 ] && [ $((h / 2 - cy)) -le 3 ]
}
# The browser's picture of a track without artwork: a dark grey square with
# a black record and a grey label, nothing red.
default_picture() {
  [ "$(share_of extControlRight '#e00000')" -eq 0 ] || return 1
  local c; c=$(pixel_of extControlRight 45 36) || return 1
  local r g b; read -r r g b <<<"$c"
  [ "$r" -ge 80 ] && [ "$r" -le 130 ] && [ $((r - g)) -le 8 ] && [ $((g - r)) -le 8 ] && [ $((r - b)) -le 8 ] && [ $((b - r)) -le 8 ]
}

show_covers() { show_players_view "Covers / External Control" controlDeckA; }

start_program
wait_for_layout || fail "the skin's body does not fill the window"
show_covers
wait_for_id extControlLeft 30 || fail "deck A's cover area shows no \"extControlLeft\""
wait_for_id extControlRight 30 || fail "deck B's cover area shows no \"extControlRight\""
wait_until 30 default_picture || problem "empty deck B does not show the picture of a track without artwork (label pixel $(pixel_of extControlRight 45 36))"
drop_and_see_loaded A "$music/Red Cover.mp3"
wait_until 60 cover_red || problem "deck A's cover area is not red with the red-covered track loaded ($(share_of extControlLeft '#e00000')% red)"
keep cover
read -r x y w h _ <<<"$(skin_bounds extControlLeft)"
click $((x + w / 2)) $((y + h / 2))
wait_until 20 disc_shown || problem "one click on deck A's cover shows no red record (middle $(pixel_of extControlLeft $((w / 2)) $((h / 2))), corner $(pixel_of extControlLeft 2 2))"
disc_centred || problem "the red record is not 90 by 90 about the area's centre"
keep record
# Deck A plays; no timecode engine turns the record: it stays where it is.
click_id playPauseSlotA
playing() {
  record_output 1 "$home/play.wav"
  local level; level=$(tone_levels "$home/play.wav" 0 1 440 | awk '{print $3}')
  awk -v l="$level" 'BEGIN { exit !(l > -40) }'
}
wait_until 30 playing || problem "deck A's tone is not heard after its play button was clicked"
# Watched for two seconds: every look the same as the first.
screenshot_id extControlLeft "$home/rest1.png"
watched_until=$((SECONDS + 2))
while [ "$SECONDS" -lt "$watched_until" ]; do
  screenshot_id extControlLeft "$home/rest2.png"
  [ "$(compare -metric AE "$home/rest1.png" "$home/rest2.png" null: 2>&1)" = 0 ] || { problem "the record moves while deck A plays with no timecode engine"; break; }
done
keep record_playing
click_id playPauseSlotA
default_picture || problem "deck B's picture changed with deck A's view"
stop_program
[ "$(setting "Left Deck View")" = staticDisk ] || problem "\"Left Deck View\" is \"$(setting "Left Deck View")\" after the click, not \"staticDisk\""
[ "$(setting "Right Deck View")" = fullArtwork ] || problem "\"Right Deck View\" is \"$(setting "Right Deck View")\", not \"fullArtwork\""

# Started again: the stored view comes back; the track goes on deck A again.
start_program
wait_for_layout || fail "the skin's body does not fill the window on the second start"
show_covers
wait_for_id extControlLeft 30 || fail "deck A's cover area shows no \"extControlLeft\" on the second start"
drop_and_see_loaded A "$music/Red Cover.mp3"
wait_until 60 disc_shown || problem "the stored \"staticDisk\" view does not show deck A's cover as a record after the restart"
keep record_again
read -r x y w h _ <<<"$(skin_bounds extControlLeft)"
click $((x + w / 2)) $((y + h / 2))
wait_until 20 cover_red || problem "one click does not give the whole red cover back ($(share_of extControlLeft '#e00000')% red)"
keep cover_again
stop_program
[ "$(setting "Left Deck View")" = fullArtwork ] || problem "\"Left Deck View\" is \"$(setting "Left Deck View")\" after the second click, not \"fullArtwork\""

fail_on_problems
echo "deck A's cover shows the track's red artwork, as a cover or a record kept across starts; empty deck B shows the default picture"
