#!/usr/bin/env bash
# "Save collection as..." (ctrl+shift+S) of a collection of 20,100 tracks
# (some 45 MB) where the disk refuses, and a kill during the copy. Two small
# memory disks of the check's own (tmpfs in its own user and mount
# namespace): on the first, filled until 64 KB are left, the copy over an
# older collection of 100 tracks ("Overwrite" answered) is refused in one
# box, "Save collection as", naming the target, "The disk is full" and that
# the open collection is unchanged; the older file stays byte for byte and
# nothing of the try is left beside it. The second, read-only, gets no file
# and the box says "The folder cannot be written to". Through a link to the
# collection's own folder (~/Alias) onto its own file nothing happens: no
# box, the file is the same and the table keeps its rows. A kill (SIGKILL)
# while the copy is made over the older collection on the home disk leaves
# that file as it was; the next start removes what the copy left and opens
# the collection whole; a save with room then replaces the older file with
# the whole copy, nothing beside it.
source "$(dirname "$0")/own_mount_namespace.sh"
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
source "$(dirname "$0")/collection_checks.sh"
set_window_geometry 0 0 1280 720

title="Save collection as..."
box="Save collection as"
overwrite="File already exists"
tracks() { collection_query "SELECT count(*) FROM Music" "${1:-$collection_file}" 2>/dev/null; }
beside() { (cd "$1" && find . -maxdepth 1 ! -name . ! -name .filler | sort | paste -sd ' '); }
on_failure() {
  keep_file "$app_log" collection_save_as_app.log
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" collection_save_as_failure
}

# save_as path: ctrl+shift+S (the command is on no menu), the path given to
# the chooser (an existing file's question answered "Overwrite"). After a
# box has closed the main window takes the keyboard back with a click on
# deck A's title line.
save_as() {
  local path=$1
  click 263 112 1
  wait_until 10 has_keyboard_focus || fail "the main window did not take the keyboard"
  settle   # the program has taken the focus in before the keys come
  press_key ctrl+shift+s
  wait_until 30 has_window_named "$title" || fail "no \"$title\" chooser opened"
  wait_for_window_drawn "$title" || fail "the chooser is not drawn"
  chooser_saves_to "$title" "$path"
}
# refused_with cause picture: the one box names the target, the cause and
# the open collection unchanged; kept as a picture and closed.
refused_with() {
  local target=$1 cause=$2 picture=$3 bx by bw bh
  wait_until 120 has_window_named "$box" || fail "the refused copy to $target said nothing"
  wait_for_window_drawn "$box" || fail "the box is not drawn"
  read -r bx by <<<"$(window_origin "$box")"; read -r bw bh <<<"$(window_size "$box")"
  screenshot "$home/$picture.png" "$bx" "$by" "$bw" "$bh" && keep_screenshot "$home/$picture.png" "collection_save_as_$picture"
  grep -qF "Save collection as $target failed: $cause" "$app_log" || fail "the box does not say \"$cause\": $(grep 'Save collection as' "$app_log")"
  [ "$(window_count_named "$box")" = 1 ] || fail "$(window_count_named "$box") boxes came"
  # Its "OK" clicked (a Return there would reach the main window's
  # keyboard mapping as a key still held).
  click $((bx + bw / 2)) $((by + bh - 14)) 1
  wait_until 30 no_box || fail "\"OK\" did not close the box"
}
no_box() { ! has_window_named "$box"; }

# The DJ's collection: 20,100 tracks with long comments; an older one of 100.
start_program
stop_program
sqlite3 "$collection_file" <<SQL || fail "the tracks could not be put into the collection"
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)
  INSERT INTO Music (name, artist, fullpath, fileName) SELECT 'Old ' || i, 'Artist', '/gone/old' || i || '.mp3', 'old' || i || '.mp3' FROM n;
COMMIT;
SQL
older="$home/older.tandrodb"
cp "$collection_file" "$older"
sqlite3 "$collection_file" <<SQL || fail "the tracks could not be put into the collection"
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
  INSERT INTO Music (name, artist, fullpath, fileName, comments)
  SELECT 'Tune ' || i, 'Artist ' || (i % 97), '/gone/tune' || i || '.mp3', 'tune' || i || '.mp3', printf('%.2000c', 'x') FROM n;
COMMIT;
SQL
[ "$(tracks)" = 20100 ] || fail "the collection holds $(tracks) tracks"
echo "the collection holds 20100 tracks in $(stat -c %s "$collection_file") bytes"

full="$home/Full" readonly="$home/ReadOnly"
mkdir -p "$full" "$readonly"
mount -t tmpfs -o size=4m tmpfs "$full" || fail "no small disk could be mounted at $full"
mount -t tmpfs -o size=4m tmpfs "$readonly" || fail "no small disk could be mounted at $readonly"
cp "$older" "$full/older.tandrodb"
mount -o remount,ro "$readonly" || fail "the second small disk could not be made read-only"
touch "$readonly/probe" 2>/dev/null && fail "the read-only disk can be written"
free=$(df --output=avail -B1 "$full" | tail -n 1)
fallocate -l $((free - 64 * 1024)) "$full/.filler" || fail "the small disk could not be filled"
ln -s "$home/Music/Quorvel" "$home/Alias"

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 120 shows_rows_at_least 5 || fail "the table shows no rows"

# A full disk, over the older collection.
before=$(md5sum <"$full/older.tandrodb")
save_as "$full/older.tandrodb"
refused_with "$full/older.tandrodb" "The disk is full" full_disk
[ "$(md5sum <"$full/older.tandrodb")" = "$before" ] || fail "the older collection on the full disk changed"
[ "$(beside "$full")" = "./older.tandrodb" ] || fail "the try left files on the full disk: $(beside "$full")"
echo "a full disk: said in one box, the older collection as it was, nothing left beside it"

# A read-only disk, a new name.
save_as "$readonly/copy.tandrodb"
refused_with "$readonly/copy.tandrodb" "The folder cannot be written to" read_only
[ -z "$(beside "$readonly")" ] || fail "files on the read-only disk: $(beside "$readonly")"
echo "a read-only disk: said in one box, no file"

# Onto the collection's own file through a link to its folder: nothing.
inode=$(stat -c %i "$collection_file")
save_as "$home/Alias/collection.tandrodb"
stays_for 3 no_box || fail "a box came for the save onto the collection's own file"
[ "$(stat -c %i "$collection_file")" = "$inode" ] || fail "the collection file was replaced"
[ "$(tracks)" = 20100 ] || fail "the collection holds $(tracks) tracks after the save onto itself"
shows_rows_at_least 5 || fail "the table lost its rows"
echo "onto its own file through a linked folder: nothing happened"
screenshot_window "$home/window.png" && keep_screenshot "$home/window.png" collection_save_as_window

# A kill during the copy over the older collection on the home disk: the
# copy is killed the moment its temporary file shows.
before=$(md5sum <"$older")
(
  shopt -s nullglob
  deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    parts=("$older".copying-*)
    if [ ${#parts[@]} -gt 0 ]; then kill -KILL "$pid"; echo killed >"$home/killed"; exit 0; fi
  done
) &
watcher=$!
save_as "$older"
wait "$watcher"
wait "$pid" 2>/dev/null
[ -f "$home/killed" ] || fail "the copy was not seen being made"
pid=""
[ "$(md5sum <"$older")" = "$before" ] || fail "the kill during the copy changed the older collection"
echo "killed during the copy; beside the older collection: $(beside "$home" | tr ' ' '\n' | grep older | paste -sd ' ')"

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_until 120 shows_rows_at_least 5 || fail "the table shows no rows after the kill"
left() { compgen -G "$older.copying-*" >/dev/null; }
! left || fail "the next start left what the killed copy made: $(ls "$home" | grep copying)"
grep -qF "The copy of the collection to $older was cut short" "$app_log" || problem "the log does not say the copy was cut short"
[ "$(tracks)" = 20100 ] || fail "the collection holds $(tracks) tracks after the kill"

# With room, over the older collection: the whole copy, opened. The copy
# runs behind the progress window, which the message thread keeps drawn and
# answering; a fast disk may end it before it is seen.
save_as "$older"
if wait_until 3 has_window_named "$title"; then
  screenshot "$home/progress.png" && keep_screenshot "$home/progress.png" collection_save_as_progress
  settle
  echo "the copy showed its progress window and the program answered meanwhile"
fi
copied() { [ "$(tracks "$older")" = 20100 ]; }
wait_until 120 copied || fail "the copy holds $(tracks "$older") tracks"
stays_for 2 no_box || fail "a box came for a save with room"
! left || fail "the save left a temporary file"
echo "with room the older collection was replaced by the whole copy"
assert_log_lacks "JUCE Assertion" "runtime error"
fail_on_problems
stop_program
umount "$full" "$readonly" 2>/dev/null || true
echo "\"Save collection as...\" replaces a file only with a whole copy and says what the disk refused"
