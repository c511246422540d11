#!/usr/bin/env bash
# A drop on a full disk. The collection's folder is a small memory disk of
# its own (a tmpfs mounted in a user namespace the check runs in), filled
# once the program has made its collection until 57 KB are left. A folder
# of 300 WAVs dropped on "Music" then comes in only in part: the program
# says so ("Import stopped": "The disk is full: N of 300 files were not
# imported."), the collection file holds exactly the 300 - N, and the
# drop's list stays beside the collection. With room again,
# the next start asks about the N files ("Import stopped") and its "OK"
# brings them in: the collection holds the 300.
source "$(dirname "$0")/own_mount_namespace.sh"
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
source "$(dirname "$0")/collection_checks.sh"
command -v sox >/dev/null || fail "sox is missing (scripts/install-deps installs it)"
set_window_geometry 0 0 1280 720

crate="$home/Crate" && mkdir -p "$crate"
for n in $(seq 1 300); do
  sox -q -n -r 44100 -c 1 -b 16 "$crate/tone $n.wav" synth 0.2 sine $((200 + n)) || fail "the WAVs could not be written"
done
disk=$(dirname "$collection_file")
mkdir -p "$disk"
mount -t tmpfs -o size=2m tmpfs "$disk" || fail "no small disk could be mounted at $disk"

query() { collection_query "$1"; }
tracks() { query "SELECT count(*) FROM Music"; }
on_failure() {
  keep_file "$app_log" full_disk_drop_app.log
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" full_disk_drop_failure
}

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 60 test -f "$collection_file" || fail "no collection file"
settle
# The disk fills up: 57 KB are left.
free=$(df --output=avail -B1 "$disk" | tail -n 1)
fallocate -l $((free - 57 * 1024)) "$disk/filler" || fail "the small disk could not be filled"
echo "left on the collection's disk: $(df --output=avail -B1 "$disk" | tail -n 1) bytes"

read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
drop_files $((cx + 90)) $((cy + 35)) "$crate"
wait_until 180 has_window_named "Import stopped" || fail "the drop on a full disk said nothing; the collection holds $(tracks) of the 300"
wait_for_window_drawn "Import stopped" || fail "the word about the full disk is not drawn"
read -r ax ay <<<"$(window_origin "Import stopped")"; read -r aw ah <<<"$(window_size "Import stopped")"
screenshot "$home/stopped.png" "$ax" "$ay" "$aw" "$ah" && keep_screenshot "$home/stopped.png" full_disk_drop_stopped
said=$(grep -o "Import stopped: The disk is full: [0-9]* of 300 files were not imported\." "$app_log" | head -n 1)
[ -n "$said" ] || fail "the word does not say how many files were not imported: $(grep 'Import stopped' "$app_log")"
missing=$(printf '%s' "$said" | sed 's/.*full: \([0-9]*\) of.*/\1/')
in=$(tracks)
echo "$said ($in tracks in the collection)"
[ "$missing" -gt 0 ] || fail "$said"
[ $((in + missing)) = 300 ] || fail "the collection holds $in tracks, and $missing of 300 were said not imported"
[ -f "$collection_file.importing" ] || fail "the drop's list did not stay beside the collection"
answer_until_gone "Import stopped" Return 30 || fail "the word about the full disk did not close"
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program

# Room again: the next start offers the files that did not come in.
rm -f "$disk/filler"
start_program
wait_until 120 has_window_named "Import stopped" || fail "the next start did not ask about the files the full disk refused"
grep -qF "Import stopped: The last import was stopped before it ended: $missing of 300 dropped files were not imported." "$app_log" \
  || fail "the question does not count the files that were not imported: $(grep 'Import stopped' "$app_log")"
answer_until_gone "Import stopped" Return 60 || fail "\"OK\" did not close the question"
wait_for_layout || fail "the skin did not fill the window"
all_in() { [ "$(tracks)" = 300 ]; }
wait_until 180 all_in || fail "after \"OK\" the collection holds $(tracks) of the 300"
wait_until 60 no_progress_window || fail "the import's progress window stayed"
screenshot_window "$home/after.png" && keep_screenshot "$home/after.png" full_disk_drop
stop_program
umount "$disk" 2>/dev/null || true
echo "a drop on a full disk says how many files were not imported, and the next start brings them in"
