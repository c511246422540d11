#!/usr/bin/env bash
# The settings file on a disk that fills and frees again, then in a folder
# made read-only while the program runs. The settings folder is a small
# memory disk of its own (a tmpfs mounted in a user namespace the check runs
# in). Each time the disk fills, a click on "toggleQuantize" brings one box
# "Settings not saved" ("The settings could not be saved: the disk is full.
# Changes made now are lost when the program ends."), and the file stays byte
# for byte; a click more while it is still full brings none. With room again
# the next click is written (the file holds quantize as the clicks left it)
# and no box comes. The folder made read-only (a read-only bind mount) says
# "the settings folder is read-only" the same way, once. The quit writes the
# last state.
source "$(dirname "$0")/own_mount_namespace.sh"
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip

settings_dir=$(dirname "$settings_file")
mkdir -p "$settings_dir"
mount -t tmpfs -o size=2m tmpfs "$settings_dir" || fail "no small disk could be mounted at $settings_dir"
set_window_geometry 0 0 1280 720

title="Settings not saved"
said() { printf 'The settings could not be saved: %s. Changes made now are lost when the program ends.' "$1"; }
boxes() { grep -c "^$title: " "$app_log"; }
no_box() { ! has_window_named "$title"; }
fill() { cat /dev/zero >"$settings_dir/.filler" 2>/dev/null; [ "$(df --output=avail -B1 "$settings_dir" | tail -n 1)" -lt 4096 ]; }
free() { rm -f "$settings_dir/.filler"; }
no_parts() { [ -z "$(find "$settings_dir" -maxdepth 1 -name '*.part-*')" ]; }
read_only=""
on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" settings_full_disk_failure
  keep_file "$app_log" settings_full_disk_app.log
  [ -n "$read_only" ] && umount -l "$settings_dir" 2>/dev/null
}

# Quantize starts on; each click switches it. The file, once written,
# holds the state the clicks left: a click the program lost shows there.
clicks=0
quantize() { [ $((clicks % 2)) = 0 ] && echo 1 || echo 0; }
toggle() { click_id toggleQuantize; clicks=$((clicks + 1)); }
written() { [ "$(setting quantizeActive)" = "$(quantize)" ] && no_parts; }

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id toggleQuantize || fail "the skin shows no \"toggleQuantize\""
# The run's first write, on a disk with room.
toggle
wait_until 30 written || fail "the settings file does not hold quantize $(quantize): \"$(setting quantizeActive)\""

# told text n: the box says the text, and it is the n-th box of the run.
told() {
  wait_until 30 box_says "$title" "$1" || fail "no box \"$title\" says \"$1\": $(grep "^$title" "$app_log" | tail -n 1)"
  [ "$(boxes)" = "$2" ] || fail "$(boxes) boxes \"$title\" came, not $2"
}
# The disk fills and frees three times.
for round in 1 2 3; do
  fill || fail "the settings' disk could not be filled"
  cp "$settings_file" "$home/before"
  toggle
  told "$(said "the disk is full")" "$round"
  [ "$round" = 1 ] && { screenshot_window "$home/full.png"; keep_screenshot "$home/full.png" settings_full_disk_box; }
  answer_until_gone "$title" Return || fail "the box \"$title\" did not close"
  cmp -s "$home/before" "$settings_file" || fail "the settings file changed on the full disk"
  no_parts || fail "a part of a write stayed beside the settings file: $(ls -a "$settings_dir")"
  # Still full: a change more is not told again.
  toggle
  stays_for 5 no_box || fail "a second box came while the disk stayed full"
  [ "$(boxes)" = "$round" ] || fail "$(boxes) boxes came while the disk stayed full, not $round"
  cmp -s "$home/before" "$settings_file" || fail "the settings file changed on the full disk"
  free
  toggle
  wait_until 30 written || fail "with room again the settings file holds quantize \"$(setting quantizeActive)\", not $(quantize)"
  no_box || fail "a box came when the write went through"
done
echo "three fills of the disk, three boxes; each time the file stayed as it was and the next write with room went through"

# The folder made read-only while the program runs.
mount --bind "$settings_dir" "$settings_dir" && mount -o remount,ro,bind "$settings_dir" \
  || fail "the settings folder could not be made read-only"
read_only=1
touch "$settings_dir/probe" 2>/dev/null && fail "the read-only folder can be written"
cp "$settings_file" "$home/before"
toggle
told "$(said "the settings folder is read-only")" 4
answer_until_gone "$title" Return || fail "the box \"$title\" did not close"
toggle
stays_for 5 no_box || fail "a second box came while the folder stayed read-only"
cmp -s "$home/before" "$settings_file" || fail "the settings file changed in the read-only folder"
umount -l "$settings_dir" || fail "the read-only mount did not go"
read_only=""
toggle
wait_until 30 written || fail "in the writable folder the settings file holds quantize \"$(setting quantizeActive)\", not $(quantize)"

assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
[ "$(setting quantizeActive)" = "$(quantize)" ] || fail "after the quit the settings file holds quantize \"$(setting quantizeActive)\", not $(quantize)"
umount "$settings_dir" 2>/dev/null || true
echo "a settings file that cannot be written is said once each time, and the file stays whole"
