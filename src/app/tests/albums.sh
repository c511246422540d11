#!/usr/bin/env bash
# Albums in the running program, watched from outside. Six tagged MP3 tones
# dropped on "Music": two of the album "Blue" by the album artist "Band"
# (one with a 600 by 300 blue front cover), two of "Red" by "The Others",
# two of "Loose" without an album artist (nor an artist). The collection
# file's "Albums" table then holds the three albums, "Loose" with the empty
# album artist; the tree's "Albums" node lists them, the blue cover drawn in
# the "Blue" row; a click on the chosen "Blue" row's rating cell opens its
# editor, and its fifth star clicked (255) is stored for the album; removing the two "Red"
# tracks (Ctrl+Delete in the track table) removes the "Red" album with the
# second of them.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/collection_checks.sh"
[ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"
for tool in sox lame convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

crate="$home/Crate" work="$home/work"
mkdir -p "$crate" "$work"
convert -size 600x300 xc:'#0000e0' "$work/cover.png" || fail "the cover could not be drawn"
sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 2 sine 440 || fail "the tone could not be written"
lame --quiet "$work/tone.wav" "$work/plain.mp3" || fail "the MP3 could not be encoded"
# tagged file title album [album artist] [cover]: an ID3v2.3 tag in front of the tone.
tagged() {
  python3 - "$work/plain.mp3" "$crate/$1.mp3" "$2" "$3" "${4:-}" "${5:-}" <<'PY' || fail "the tag of $1 could not be written"
import struct, sys
audio, out, title, album, album_artist, cover = open(sys.argv[1], "rb").read(), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]
def frame(name, data):
    return name + struct.pack(">I", len(data)) + b"\0\0" + data
def text(name, value):
    return frame(name, b"\0" + value.encode("latin-1"))
body = text(b"TIT2", title) + text(b"TALB", album)
if album_artist:
    body += text(b"TPE1", album_artist) + text(b"TPE2", album_artist)
if cover:
    body += frame(b"APIC", b"\0image/png\0" + bytes([3]) + b"\0" + open(cover, "rb").read())
size = len(body)
header = b"ID3\x03\x00\x00" + bytes([(size >> 21) & 127, (size >> 14) & 127, (size >> 7) & 127, size & 127])
open(out, "wb").write(header + body + audio)
PY
}
tagged blue1 "Blue One" Blue Band "$work/cover.png"
tagged blue2 "Blue Two" Blue Band
tagged red1 "Red One" Red "The Others"
tagged red2 "Red Two" Red "The Others"
tagged loose1 "Loose One" Loose
tagged loose2 "Loose Two" Loose

set_window_geometry 0 0 1280 820
start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_music "$crate" 6

albums_now() { collection_query "SELECT title || '|' || artist FROM Albums ORDER BY title" | paste -sd ' '; }
albums_are() { [ "$(albums_now)" = "$1" ]; }
wait_until 30 albums_are "Blue|Band Loose| Red|The Others" || fail "the Albums table holds \"$(albums_now)\""

# The tree's nodes are found by name (a track list's header band moves the
# tree, and the albums have none).
probe_albums() { awk '$1 ~ /^albumRow:/ { split($1, f, ":"); print f[3] }' "$probe_file" 2>/dev/null | paste -sd ' '; }
shows_albums() { [ "$(probe_albums)" = "$1" ]; }
wait_until 20 tree_node_point Albums >/dev/null || fail "the tree shows no \"Albums\""
read -r ax ay <<<"$(tree_node_point Albums)"
click "$ax" "$ay" 1
wait_until 20 shows_albums "Blue Loose Red" || {
  screenshot_window "$home/no_albums.png" && keep_screenshot "$home/no_albums.png" albums_not_shown
  fail "the Albums node shows \"$(probe_albums)\", not the three albums"
}

# album_cell title property: "x y w h" of that cell of the album's row.
album_cell() {
  awk -v row="$1" -v column="albumColumn:$2" '
    $1 == column { x = $2; w = $4 }
    $1 ~ /^albumRow:/ { split($1, f, ":"); if (f[3] == row) { y = $3; h = $5 } }
    END { if (x == "" || y == "") exit 1; print x, y, w, h }' "$probe_file"
}
# The cover, scaled to fit 100 by 100 and drawn in its cell: most of the
# cell's middle is the cover's blue.
cover_drawn() {
  local x y w h
  read -r x y w h <<<"$(album_cell Blue artwork)" || return 1
  screenshot "$home/cover_cell.png" "$x" "$y" "$w" "$h" || return 1
  [ "$(convert "$home/cover_cell.png" -fuzz 15% -fill white -opaque '#0000e0' -fill black +opaque white -format '%[fx:mean > 0.2]' info:)" = 1 ]
}
wait_until 30 cover_drawn || {
  screenshot_window "$home/no_cover.png" && keep_screenshot "$home/no_cover.png" albums_no_cover
  fail "the Blue album's cover is not drawn (status $(collection_query "SELECT ifnull(artworkStatus, 'NULL') FROM Albums WHERE title = 'Blue'"))"
}
screenshot_window "$home/albums.png" && keep_screenshot "$home/albums.png" albums_with_cover

# The rating: a second click on the chosen row's cell opens its editor.
read -r rx ry rw rh <<<"$(album_cell Blue rating)" || fail "no rating cell for Blue: $(grep album "$probe_file" | paste -sd '|')"
rating_now() { collection_query "SELECT ifnull(rating, 'NULL') FROM Albums WHERE title = 'Blue'"; }
rated() { [ "$(rating_now)" = 255 ]; }
# Its stars: five from 4 px in, each 2 + 0.6 × the row height wide; the fifth gives 255.
star_x=$((rx + 4 + ((2 + rh * 6 / 10) * 5 - 2) * 9 / 10))
for try in 1 2 3; do
  # A click on the chosen row's cell again opens its editor.
  click $((rx + rw / 2)) $((ry + rh / 2)) 1
  past_double_click
  xdotool click 1
  settle
  click "$star_x" $((ry + rh / 2)) 1
  wait_until 10 rated && break
  press_key Escape
done
rated || fail "the Blue album's rating is \"$(rating_now)\" after its fifth star was clicked, 255 expected"
screenshot_window "$home/rated.png" && keep_screenshot "$home/rated.png" albums_rated

# The last track of an album removed: its row goes.
read -r mx my <<<"$(tree_node_point Tracks)" || fail "the tree shows no \"Tracks\""
click "$mx" "$my" 1
wait_until 20 shows_rows 6 || fail "the music list shows \"$(probe_titles)\""
remove_track() {
  local x y
  read -r x y <<<"$(row_point "$1")" || fail "no row \"$1\": $(probe_titles)"
  click "$x" "$y" 1
  press_key ctrl+Delete
}
count_is() { [ "$(collection_query "SELECT count(*) FROM Music")" = "$1" ]; }
remove_track Red_One
wait_until 30 count_is 5 || fail "Ctrl+Delete did not remove \"Red One\""
settle
albums_are "Blue|Band Loose| Red|The Others" || fail "with one Red track left the Albums table holds \"$(albums_now)\""
wait_until 20 shows_rows 5 || fail "the music list shows \"$(probe_titles)\""
remove_track Red_Two
wait_until 30 count_is 4 || fail "Ctrl+Delete did not remove \"Red Two\""
wait_until 30 albums_are "Blue|Band Loose|" || fail "without Red tracks the Albums table holds \"$(albums_now)\""
[ "$(rating_now)" = 255 ] || fail "the Blue album lost its rating: \"$(rating_now)\""
assert_log_lacks "JUCE Assertion" "ThreadSanitizer" "runtime error"
stop_program
echo "three albums stored and listed with the cover drawn, a rating stored, an album gone with its last track"
