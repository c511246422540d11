#!/usr/bin/env bash
# Tag edits made in the running program go into the files. Two files dropped
# on "Music": an MP3 whose ID3v2 tag holds the popularimeter of another
# program (rating 64, count 12), and a FLAC. In the track table (the rating
# and comments columns shown from the header's menu) the MP3's row gets the
# rating 204 (the fourth star of its editor) and the tempo 127.96, the FLAC's row the comment "Warm up",
# typed into its cell (a click on the chosen row's cell opens its
# editor). Read from outside: the MP3's tag holds the program's
# popularimeter "Quorvel" with rating 204 ahead of the other program's,
# which is intact, TBPM 128 and the comment "Quorvel_BPM" 127.96; the FLAC's
# Xiph comment COMMENT is "Warm up". With "Write in files tags" off in the
# settings file, an edit changes the collection and leaves the files' bytes
# as they were.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/collection_checks.sh"
[ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"
for tool in sox lame metaflac python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

crate="$home/Crate" work="$home/work"
mkdir -p "$crate" "$work"
sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 3 sine 550 || fail "the tone could not be written"
lame --quiet "$work/tone.wav" "$work/plain.mp3" || fail "the MP3 could not be encoded"
python3 - "$work/plain.mp3" "$crate/Rated.mp3" <<'PY' || fail "the MP3's tag could not be written"
import struct, sys
audio, out = open(sys.argv[1], "rb").read(), sys.argv[2]
def frame(name, data):
    return name + struct.pack(">I", len(data)) + b"\0\0" + data
body = frame(b"TIT2", b"\0Rated") + frame(b"POPM", b"other@example.org\0" + bytes([64]) + struct.pack(">I", 12))
size = len(body)
header = b"ID3\x03\x00\x00" + bytes([(size >> 21) & 127, (size >> 14) & 127, (size >> 7) & 127, size & 127])
open(out, "wb").write(header + body + audio)
PY
sox -q -n -r 44100 -c 2 -b 16 "$crate/Commented.flac" synth 3 sine 660 || fail "the FLAC could not be written"

# The MP3's ID3v2 frames as another program reads them: "POPM owner rating
# counter", "TBPM text", "COMM description=text", one line each, in tag order.
id3_frames() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
if data[:3] != b"ID3":
    sys.exit(0)
version = data[3]
def synchsafe(b): return (b[0] << 21) | (b[1] << 14) | (b[2] << 7) | b[3]
size = synchsafe(data[6:10])
tag, at = data[10:10 + size], 0
def text(encoding, b):
    b = b.rstrip(b"\0") if encoding in (0, 3) else b
    if encoding == 1: return b.decode("utf-16", "replace").rstrip("\0")
    if encoding == 2: return b.decode("utf-16-be", "replace").rstrip("\0")
    return b.decode("utf-8" if encoding == 3 else "latin-1", "replace")
while at + 10 <= len(tag) and tag[at] != 0:
    name = tag[at:at + 4].decode("latin-1")
    length = synchsafe(tag[at + 4:at + 8]) if version == 4 else struct.unpack(">I", tag[at + 4:at + 8])[0]
    body = tag[at + 10:at + 10 + length]
    at += 10 + length
    if name == "POPM":
        owner, rest = body.split(b"\0", 1)
        print("POPM", owner.decode("latin-1"), rest[0], int.from_bytes(rest[1:5], "big") if len(rest) > 1 else 0)
    elif name == "TBPM":
        print("TBPM", text(body[0], body[1:]))
    elif name == "COMM":
        encoding, rest = body[0], body[4:]
        sep = b"\0\0" if encoding in (1, 2) else b"\0"
        cut = rest.find(sep)
        while encoding in (1, 2) and cut % 2: cut = rest.find(sep, cut + 1)
        print("COMM", text(encoding, rest[:cut]) + "=" + text(encoding, rest[cut + len(sep):]))
PY
}
mp3="$crate/Rated.mp3" flac="$crate/Commented.flac"
mp3_has() { id3_frames "$mp3" | grep -qxF "$1"; }
flac_comment() { metaflac --show-tag=COMMENT "$flac" | sed 's/^COMMENT=//'; }
flac_says() { [ "$(flac_comment)" = "$1" ]; }

stored() { collection_query "SELECT ifnull($2, 'NULL') FROM Music WHERE fileName = '$1'"; }
rated() { [ "$(stored Rated.mp3 rating)" = "$1" ]; }
rated_204() { rated 204; }
rated_51() { rated 51; }
tempo_set() { [ "$(stored Rated.mp3 "round(bpm, 2)")" = 127.96 ]; }
commented() { [ "$(stored Commented.flac comments)" = "Warm up" ]; }

set_window_geometry 0 0 1920 1000
start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_music "$crate" 2
show_column Rating rating
show_column Comments comments

rate_cell Rated 4 rated_204 || fail "the MP3's rating is \"$(stored Rated.mp3 rating)\" after the fourth star was clicked"
popularimeters_written() { [ "$(id3_frames "$mp3" | grep '^POPM' | paste -sd '|')" = "POPM Quorvel 204 0|POPM other@example.org 64 12" ]; }
wait_until 20 popularimeters_written \
  || fail "the MP3's popularimeters are \"$(id3_frames "$mp3" | grep '^POPM' | paste -sd '|')\", the program's with 204 ahead of the other program's intact expected"

edit_cell Rated bpm 127.96 tempo_set || fail "the MP3's tempo is \"$(stored Rated.mp3 bpm)\" after typing 127.96"
tempo_written() { mp3_has "TBPM 128" && mp3_has "COMM Quorvel_BPM=127.96"; }
wait_until 20 tempo_written || fail "the MP3's tempo frames are \"$(id3_frames "$mp3" | grep -v '^POPM' | paste -sd '|')\", TBPM 128 and Quorvel_BPM 127.96 expected"

edit_cell Commented comments "Warm up" commented || fail "the FLAC's comment is \"$(stored Commented.flac comments)\" after typing it"
wait_until 20 flac_says "Warm up" || fail "the FLAC's COMMENT is \"$(flac_comment)\", \"Warm up\" expected"
screenshot_window "$home/edited.png" && keep_screenshot "$home/edited.png" file_tag_edits
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program

# "Write in files tags" off: the collection takes the edit, the files keep their bytes.
[ "$(setting "Write in files tags")" = 1 ] || fail "the settings file holds \"Write in files tags\" as \"$(setting "Write in files tags")\", 1 expected"
set_setting "Write in files tags" 0
before=$(md5sum "$mp3" "$flac")
start_program
wait_for_layout || fail "the skin did not fill the window after the restart"
wait_until 30 shows_rows 2 || fail "after the restart the table shows \"$(probe_titles)\""
wait_until 10 shows_column rating || show_column Rating rating
rate_cell Rated 1 rated_51 || fail "with tag writing off the MP3's rating is \"$(stored Rated.mp3 rating)\" after the first star was clicked"
# The tag writer writes a second after the last edit: the files are watched longer.
files_kept() { [ "$(md5sum "$mp3" "$flac")" = "$before" ]; }
stays_for 3 files_kept || fail "with \"Write in files tags\" off the files changed: $(id3_frames "$mp3" | paste -sd '|')"
stop_program
echo "a rating picked, a tempo and a comment typed in the program went into the files' tags, and with \"Write in files tags\" off into the collection only"
