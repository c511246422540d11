#!/usr/bin/env bash
# Tag writes keep the file the DJ had. Five MP3s of clicks, as lame writes
# them with a title (an ID3v2 tag without padding: the tempo and gain make
# the tag grow), in shapes DJs keep them: hard1.mp3, whose second name
# Elsewhere/hard2.mp3 is outside the collection; one with two user
# attributes; one whose POSIX ACL gives another account (1234) writing; one
# of another owner (uid 1234, group 5555, mode 664) that the program may
# write only through its group; a plain one. The program runs as a member of
# group 5555 in a user namespace that knows only its own account, so that
# the other owner cannot be given to a new file, nor the ACL naming account
# 1234. "Write in files tags" is on; the crate is dropped on "Music" and
# analysed ("Analyze All"). Afterwards every file's TBPM is the collection's
# tempo and its gain comment the collection's gain; both names of the
# hard-linked pair show the tempo and are still one file (one inode, two
# links); attributes, ACL, owner, group and mode are as they were; the
# audio decodes to the same samples; no copy is left beside the files and
# no write is said to have failed.
if [ -z "${TANDRO_KEEP_FILE_TRACKS:-}" ]; then
  for tool in sox lame python3 unshare; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps installs it)"; exit 1; }
  done
  [ "$(id -u)" = 0 ] || { echo "SKIP: files of another account are made by root only"; exit 77; }
  unshare -Urm true 2>/dev/null || { echo "SKIP: no user namespaces here (unshare -Urm)"; exit 77; }
  tracks=$(mktemp -d "${TMPDIR:-/tmp}/tag-keep.XXXXXX")
  mkdir -p "$tracks/Crate" "$tracks/Elsewhere"
  home="$tracks" # for click_mp3's scratch file
  fail() { echo "FAIL: $*"; rm -rf "$tracks"; exit 1; }
  source "$(dirname "$0")/tag_file_checks.sh"
  crate="$tracks/Crate"
  click_mp3 "$crate/hard1.mp3" 124 "Hard One"
  ln "$crate/hard1.mp3" "$tracks/Elsewhere/hard2.mp3" || fail "no hard link could be made"
  click_mp3 "$crate/attributes.mp3" 128 "With Attributes"
  click_mp3 "$crate/acl.mp3" 132 "With An ACL"
  click_mp3 "$crate/group.mp3" 136 "Of Another Owner"
  click_mp3 "$crate/plain.mp3" 140 "Plain"
  python3 - "$crate" <<'PY' || fail "the attributes could not be set (the file system keeps none)"
import os, struct, sys
crate = sys.argv[1]
os.setxattr(crate + "/attributes.mp3", "user.comment", b"bought at the shop")
os.setxattr(crate + "/attributes.mp3", "user.xdg.origin.url", b"https://example.org/track/128")
entry = lambda tag, perm, uid: struct.pack("<HHI", tag, perm, uid)
acl = struct.pack("<I", 2) + entry(1, 6, 0xffffffff) + entry(2, 6, 1234) + entry(4, 4, 0xffffffff) + entry(0x10, 6, 0xffffffff) + entry(0x20, 4, 0xffffffff)
os.setxattr(crate + "/acl.mp3", "system.posix_acl_access", acl)
PY
  chown 1234:5555 "$crate/group.mp3" && chmod 664 "$crate/group.mp3" || fail "the other account's file could not be made"
  export TANDRO_KEEP_FILE_TRACKS="$tracks"
  # A member of group 5555 (and of root's group), in a namespace of its own.
  exec python3 -c 'import os, sys; os.setgroups([0, 5555]); os.execvp("unshare", ["unshare", "-Urm", "bash"] + sys.argv[1:])' "$0" "$@"
fi
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
source "$(dirname "$0")/collection_checks.sh"
source "$(dirname "$0")/tag_file_checks.sh"
tracks="$TANDRO_KEEP_FILE_TRACKS" crate="$TANDRO_KEEP_FILE_TRACKS/Crate" other_name="$TANDRO_KEEP_FILE_TRACKS/Elsewhere/hard2.mp3"
on_failure() {
  keep_file "$app_log" tag_writes_keep_the_file_app.log
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" tag_writes_keep_the_file_failure
  rm -rf "$tracks"
}
set_window_geometry 0 0 1280 720

declare -A identity attributes decoded
for f in "$crate"/*.mp3 "$other_name"; do
  identity[$f]=$(file_identity "$f") attributes[$f]=$(attributes_of "$f") decoded[$f]=$(mp3_decoded "$f")
done
echo "before: $(for f in "$crate"/*.mp3; do echo "$(basename "$f") ${identity[$f]} ${attributes[$f]:0:60}"; done | paste -sd '|')"

start_program
wait_for_layout || fail "the skin did not fill the window"
[ "$(setting "Write in files tags")" != 0 ] || fail "tag writing is off in the settings"
drop_on_music "$crate" 5
analyse_all 5
none_lacking() { [ -z "$(files_lacking_tempo)$(files_lacking_gain)" ]; }
wait_until 60 none_lacking || fail "these files lack the collection's tempo or gain: $(files_lacking_tempo; files_lacking_gain | paste -sd '|')"
no_marks() { [ "$(collection_query "SELECT count(*) FROM PendingTagWrites")" = 0 ]; }
wait_until 30 no_marks || fail "tag writes are still marked: $(collection_query "SELECT m.fileName || '/' || p.property FROM PendingTagWrites p JOIN Music m ON m.id = p.trackID" | paste -sd ' ')"

hard_tempo=$(collection_query "SELECT CAST(round(bpm) AS INTEGER) FROM Music WHERE fileName = 'hard1.mp3'")
[ -n "$hard_tempo" ] && [ "$hard_tempo" != 0 ] || fail "hard1.mp3 has no tempo in the collection"
other_tempo=$(python3 -c "$id3_python"'
import sys
_, found = frames(open(sys.argv[1], "rb").read())
print(next((f[1][11:].decode("latin-1").strip("\0") for f in found if f[0] == b"TBPM"), "none"))' "$other_name")
[ "$other_tempo" = "$hard_tempo" ] || fail "the other name of hard1.mp3 shows the tempo \"$other_tempo\", $hard_tempo expected: the pair was split"
for f in "$crate"/*.mp3 "$other_name"; do
  [ "$(file_identity "$f")" = "${identity[$f]}" ] || [ "$f" = "$crate/plain.mp3" ] || [ "$f" = "$crate/attributes.mp3" ] \
    || fail "$(basename "$f") is not the file it was: $(file_identity "$f"), ${identity[$f]} before (device:inode links mode owner:group)"
  [ "$(file_identity "$f" | cut -d' ' -f2-)" = "$(echo "${identity[$f]}" | cut -d' ' -f2-)" ] \
    || fail "$(basename "$f") lost its links, mode or owner: $(file_identity "$f"), ${identity[$f]} before"
  [ "$(attributes_of "$f")" = "${attributes[$f]}" ] || fail "$(basename "$f") has the attributes \"$(attributes_of "$f")\", \"${attributes[$f]}\" before"
  [ "$(mp3_decoded "$f")" = "${decoded[$f]}" ] || fail "$(basename "$f") decodes to \"$(mp3_decoded "$f")\", \"${decoded[$f]}\" before"
done
[ "$(stat -c %i "$crate/hard1.mp3")" = "$(stat -c %i "$other_name")" ] || fail "hard1.mp3 and its other name are two files now"
[ -z "$(left_tag_copies "$crate" "$tracks/Elsewhere")" ] || fail "the writes left files behind: $(left_tag_copies "$crate" "$tracks/Elsewhere")"
has_window_named "Tags not written" && fail "the program says tags were not written: $(grep -A3 "^Tags not written" "$app_log" | paste -sd '|')"
grep -q "^Tags not written\|^Tag write failed" "$app_log" && fail "the log says: $(grep "^Tags not written\|^Tag write failed" "$app_log" | head -n 3 | paste -sd '|')"
echo "after: $(for f in "$crate"/*.mp3; do echo "$(basename "$f") $(file_identity "$f")"; done | paste -sd '|'); both names show $hard_tempo BPM"
screenshot_window "$home/after.png" && keep_screenshot "$home/after.png" tag_writes_keep_the_file
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
rm -rf "$tracks"
echo "tag writes keep the files' names, attributes, ACL, owner and mode"
