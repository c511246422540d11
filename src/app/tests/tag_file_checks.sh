# Helpers of the app checks that look at the tags written into MP3 files from
# outside, sourced after app_test_lib.sh and collection_checks.sh:
#
#   click_mp3 file bpm title     8 s of clicks at that tempo, as lame writes
#                                them with a title: an ID3v2 tag without
#                                padding, so that any new frame grows it
#   mp3_frames file              the MD5 of its MPEG frames (after the ID3v2
#                                tag, before an ID3v1 tag at the end)
#   mp3_decoded file             the count and MD5 of the samples lame decodes
#                                ("undecodable" when it cannot)
#   file_identity file           device:inode links mode owner:group
#   attributes_of file           its extended attributes, name=hex value each
#   files_lacking_gain [db]      the files whose gain the collection holds and
#                                whose "Quorvel_Gain" comment does not, one a line
#   strip_gain file...           the gain comment taken out of their tags, in
#                                the files themselves (inodes, names and
#                                attributes kept)
#   left_tag_copies folder...    what tag writes left beside the tracks
#   need_tools tool...           fails naming a tool that is missing
#   leave_cut_copy track bytes [device]
#                                the copy a kill leaves beside a track whose
#                                write it cut (below)

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
  done
}

click_mp3() {
  local wav="$home/click.wav" gap
  gap=$(awk -v b="$2" 'BEGIN { printf "%.5f", 60 / b - 0.03 }')
  sox -q -n -r 44100 -c 2 -b 16 "$wav" synth 0.03 sine 90 pad 0 "$gap" repeat $(( $2 * 8 / 60 )) || fail "the clicks could not be written"
  lame --quiet --tt "$3" --id3v2-only --pad-id3v2-size 0 "$wav" "$1" || fail "the MP3 could not be encoded"
  rm -f "$wav"
}

mp3_frames() {
  python3 -c '
import hashlib, sys
d = open(sys.argv[1], "rb").read()
start = 10 + ((d[6] << 21) | (d[7] << 14) | (d[8] << 7) | d[9]) if d[:3] == b"ID3" else 0
end = len(d) - 128 if len(d) >= 128 and d[-128:-125] == b"TAG" else len(d)
print(hashlib.md5(d[start:end]).hexdigest())' "$1"
}

mp3_decoded() {
  lame --quiet --decode "$1" "$home/decoded.wav" 2>/dev/null || { echo "undecodable"; return; }
  python3 -c '
import hashlib, sys, wave
w = wave.open(sys.argv[1]); print(w.getnframes(), hashlib.md5(w.readframes(w.getnframes())).hexdigest())' "$home/decoded.wav"
}

file_identity() { stat -c '%d:%i %h %a %u:%g' "$1"; }

attributes_of() {
  python3 -c '
import os, sys
print(" ".join("%s=%s" % (n, os.getxattr(sys.argv[1], n).hex()) for n in sorted(os.listxattr(sys.argv[1]))))' "$1"
}

# The ID3v2 frames of a file's tag, for the gain's reader and remover.
id3_python='
import struct
def safe(b): return (b[0] << 21) | (b[1] << 14) | (b[2] << 7) | b[3]
def frames(data):
    if data[:3] != b"ID3": return 0, []
    end, at, found = 10 + safe(data[6:10]), 10, []
    while at + 10 <= end and data[at] != 0:
        size = safe(data[at + 4:at + 8]) if data[3] == 4 else struct.unpack(">I", data[at + 4:at + 8])[0]
        found.append((data[at:at + 4], data[at:at + 10 + size]))
        at += 10 + size
    return end, found
def is_gain(frame):
    return frame[0] == b"COMM" and (b"Quorvel_Gain" in frame[1] or "Quorvel_Gain".encode("utf-16-le") in frame[1])
def gain_of(frame):
    body = frame[1][10:]
    if body[0] in (1, 2):
        text = body[4:].decode("utf-16-le" if body[0] == 1 and body[4:6] != b"\xfe\xff" else "utf-16-be", "ignore")
    else:
        text = body[4:].decode("utf-8" if body[0] == 3 else "latin-1")
    return text.replace("\ufeff", "").split("\0")[-1].strip("\0 ")
'

files_lacking_gain() {
  collection_query "SELECT fullpath || '|' || gainDb FROM Music WHERE gainDb IS NOT NULL AND gainDb <> 0" "$@" | python3 -c "$id3_python"'
import sys
for line in sys.stdin:
    path, gain = line.strip().rsplit("|", 1)
    _, found = frames(open(path, "rb").read())
    texts = [gain_of(f) for f in found if is_gain(f)]
    try:
        if len(texts) != 1 or abs(float(texts[0]) - float(gain)) > 0.051: print(path)
    except ValueError:
        print(path)
'
}

strip_gain() {
  python3 -c "$id3_python"'
import sys
for path in sys.argv[1:]:
    with open(path, "r+b") as f:
        data = f.read()
        end, found = frames(data)
        kept = b"".join(frame for frame in (x[1] for x in found) if not is_gain((frame[:4], frame)))
        size = len(kept)
        header = data[:6] + bytes([(size >> 21) & 127, (size >> 14) & 127, (size >> 7) & 127, size & 127])
        f.seek(0); f.write(header + kept + data[end:]); f.truncate()
' "$@"
}

left_tag_copies() { find "$@" -maxdepth 1 -name '.*tagwrite*' | paste -sd ' '; }

# kill_at_a_tag_write pid seconds folder...: the program killed (SIGKILL) as
# soon as a write's copy or new file shows beside a track, or after that
# many seconds; says which.
kill_at_a_tag_write() {
  python3 - "$@" <<'PY'
import os, signal, sys, time
pid, until, folders = int(sys.argv[1]), time.time() + float(sys.argv[2]), sys.argv[3:]
while time.time() < until:
    if any(".tagwrite-" in name for folder in folders for name in os.listdir(folder)):
        os.kill(pid, signal.SIGKILL); print("at a write"); sys.exit(0)
    time.sleep(0.0005)
os.kill(pid, signal.SIGKILL); print("at the time")
PY
}

# leave_cut_copy track bytes [device]: a copy beside the track as a write
# into it that a kill cut leaves: the new bytes (the file of that name), what
# the write started from (the track as it is now) and the trailer; device:
# the device number it names (another than the track's: its disk mounted
# again through another device).
leave_cut_copy() {
  python3 - "$@" <<'PY'
import os, struct, sys
track, new = sys.argv[1], open(sys.argv[2], "rb").read()
old, s = open(track, "rb").read(), os.stat(track)
device = int(sys.argv[3]) if len(sys.argv) > 3 else s.st_dev
def fnv(b):
    h = 0xcbf29ce484222325
    for x in b: h = ((h ^ x) * 0x100000001b3) & 0xffffffffffffffff
    return h
frm = 0
while frm < min(len(old), len(new)) and old[frm] == new[frm]: frm += 1
part = 256 * 1024
starts = list(range(frm, len(new), part)) + [len(new)]
sums = [fnv(old[min(at, len(old)):]) for at in starts]
ns = lambda t: (t // 1000000000, t % 1000000000)
trailer = struct.pack("<8s13Q", b"TDTAGW2\n", len(new), device, s.st_ino, fnv(new), len(old), fnv(old),
                      *ns(s.st_mtime_ns), *ns(s.st_ctime_ns), frm, part, len(sums))
folder, name = os.path.split(track)
with open(os.path.join(folder, "." + name + ".tagwrite-Kil1ed"), "wb") as f:
    f.write(new + struct.pack("<%dQ" % len(sums), *sums) + trailer)
PY
}
