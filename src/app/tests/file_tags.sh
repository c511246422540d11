#!/usr/bin/env bash
# Tags in the files, as the running program reads them. Three files dropped
# on "Music": a 1280 by 720 MPEG-4 video; an MP3 whose ID3v2 tag holds a
# title, an artist, the popularimeter of another program (rating 64, count
# 12) and a red PNG front cover; an M4A with a title and an artist (the M4A
# and the video written by our AAC file writer).
# The collection lists the tracks' titles and artists, the video's resolution
# (through MediaInfo), the MP3's rating (the first popularimeter's, whatever
# its owner) and its cover, which its artwork cell draws (and draws again
# from the collection after a restart).
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/collection_checks.sh"
[ -x "${TANDRO_WRITE_AAC:-}" ] || fail "TANDRO_WRITE_AAC does not name the built tandro_write_aac"
[ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"
for tool in sox lame convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

crate="$home/Crate" work="$home/work"
mkdir -p "$crate" "$work"
convert -size 64x64 xc:'#e00000' "$work/cover.png" || fail "the cover could not be drawn"
sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 3 sine 550 || fail "the tone could not be written"
lame --quiet "$work/tone.wav" "$work/plain.mp3" || fail "the MP3 could not be encoded"
# The ID3v2.3 tag, frame by frame, in front of the MP3 stream.
python3 - "$work/cover.png" "$work/plain.mp3" "$crate/Covered.mp3" <<'PY' || fail "the MP3's tag could not be written"
import struct, sys
cover, audio, out = (open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(), sys.argv[3])
def frame(name, data):
    return name + struct.pack(">I", len(data)) + b"\0\0" + data
body = (frame(b"TIT2", b"\0Covered Song") + frame(b"TPE1", b"\0Mp3 Artist")
        + frame(b"POPM", b"other@example.org\0" + bytes([64]) + struct.pack(">I", 12))
        + frame(b"APIC", b"\0image/png\0" + bytes([3]) + b"\0" + cover))
size = len(body)
header = b"ID3\x03\x00\x00" + bytes([(size >> 21) & 127, (size >> 14) & 127, (size >> 7) & 127, size & 127])
open(out, "wb").write(header + body + audio)
PY
"$TANDRO_WRITE_AAC" "$crate/Tagged.m4a" --seconds 3 --title "M4A Title" --artist "M4A Artist" || fail "the M4A file could not be written"
"$TANDRO_WRITE_AAC" "$crate/Clip.mp4" --seconds 1 --video-only --size 1280x720 || fail "the video could not be written"

set_window_geometry 0 0 1280 820
start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_music "$crate" 3
check_tags "Clip.mp4=Clip/
Covered.mp3=Covered Song/Mp3 Artist
Tagged.m4a=M4A Title/M4A Artist"
video=$(collection_query "SELECT videoResolution || ' ' || mediaType FROM Music WHERE fileName = 'Clip.mp4'")
[ "$video" = "1280x720 1" ] || fail "the video is listed as \"$video\", \"1280x720 1\" (its resolution, a video) expected"
rating=$(collection_query "SELECT rating FROM Music WHERE fileName = 'Covered.mp3'")
[ "$rating" = 64 ] || fail "the MP3's rating is \"$rating\" in the collection, 64 expected"

# The MP3's cover is in the collection (the artwork column's picture), which
# may be stored a moment after the tags.
covered() { [ "$(collection_query "SELECT length(artwork) > 0 FROM Music WHERE fileName = 'Covered.mp3'")" = 1 ]; }
wait_until 30 covered || fail "the collection holds no cover for the MP3"
# and its artwork cell draws it: most of the cell is the cover's red, as
# the track lists it and again after a restart (read from the collection).
track_cell() {   # title property: "x y w h" of that cell of the row
  awk -v row="$1" -v column="trackColumn:$2" '
    $1 == column && $4 > 0 { x = $2; w = $4 }
    $1 ~ /^trackRow:/ { split($1, f, ":"); if (f[3] == row) { y = $3; h = $5 } }
    END { if (x == "" || y == "") exit 1; print x, y, w, h }' "$probe_file"
}
cover_drawn() {
  local x y w h
  read -r x y w h <<<"$(track_cell Covered_Song artwork)" || return 1
  screenshot "$home/cover_cell.png" "$x" "$y" "$w" "$h" || return 1
  [ "$(convert "$home/cover_cell.png" -fuzz 15% -fill white -opaque '#e00000' -fill black +opaque white -format '%[fx:mean > 0.5]' info:)" = 1 ]
}
wait_until 30 cover_drawn || {
  screenshot_window "$home/no_cover.png" && keep_screenshot "$home/no_cover.png" file_tags_no_cover
  fail "the MP3's artwork cell does not draw its cover"
}
screenshot_window "$home/table.png" && keep_screenshot "$home/table.png" file_tags_table
stop_program
start_program
wait_for_layout || fail "the skin did not fill the window after the restart"
wait_until 30 shows_rows 3 || fail "after the restart the table shows \"$(probe_titles)\""
wait_until 30 cover_drawn || {
  screenshot_window "$home/no_cover.png" && keep_screenshot "$home/no_cover.png" file_tags_no_cover_restart
  fail "after a restart the MP3's artwork cell does not draw its stored cover"
}
stop_program
echo "the tracks' tags, the MP3's rating and its cover came from the files"
