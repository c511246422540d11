#!/usr/bin/env bash
# "Export Mapping" over an existing mapping file on a full disk. Preferences
# (ctrl + ,) > Keyboard, "x2" and OK make "PC Desktop Keyboard (1)"; its
# "[]->" exports it into a folder on a small memory disk of the check's own
# (tmpfs in its own user and mount namespace) that holds an older
# "older.mappings", the disk filled until 4 KB are left, "Overwrite"
# answered: the box says "The mapping could not be written", with the file
# and "The disk is full", and the older file stays byte for byte, nothing
# beside it. A new name there leaves no file at all. With room again the
# export over the older file writes the whole mapping.
source "$(dirname "$0")/own_mount_namespace.sh"
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/migration_checks.sh"   # window_says
start_dummy_jack_or_skip
set_window_geometry 0 0 1280 720

chooser="Export Mapping"
disk="$home/Small"
mkdir -p "$disk"
mount -t tmpfs -o size=1m tmpfs "$disk" || fail "no small disk could be mounted at $disk"
older="$disk/older.mappings"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<main><version major="1" minor="0"/><controller kind="keyboard"><id ID="7"/></controller></main>\n' >"$older"
beside() { (cd "$disk" && find . -maxdepth 1 ! -name . ! -name .filler | sort | paste -sd ' '); }
fill() {
  local free
  free=$(df --output=avail -B1 "$disk" | tail -n 1)
  fallocate -l $((free - 4096)) "$disk/.filler" || fail "the small disk could not be filled"
}
on_failure() {
  keep_file "$app_log" mapping_export_full_disk_app.log
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" mapping_export_full_disk_failure
}

# export_to path: "[]->", the path given to the chooser (an existing
# file's question answered "Overwrite"); the chooser's window id stays in
# $chooser_window.
export_to() {
  click_id "part:[]->"
  wait_until 30 has_window_named "$chooser" || fail "\"[]->\" opened no \"$chooser\" chooser"
  wait_for_window_drawn "$chooser" || fail "the chooser is not drawn"
  chooser_saves_to "$chooser" "$1"
}
# A box of the chooser's title that is not the chooser.
the_box() { window_tree | grep "^ *0x[0-9a-f]* \"$chooser\":" | awk '{print $1}' | grep -qv "^$chooser_window\$"; }
refused() {   # path picture
  local bx by bw bh
  wait_until 30 the_box || fail "the refused export to $1 said nothing"
  wait_for_window_drawn "$chooser" || fail "the box is not drawn"
  read -r bx by <<<"$(window_origin "$chooser")"; read -r bw bh <<<"$(window_size "$chooser")"
  screenshot "$home/$2.png" "$bx" "$by" "$bw" "$bh" && keep_screenshot "$home/$2.png" "mapping_export_full_disk_$2"
  wait_until 10 window_says "The mapping could not be written" || fail "the box does not say the mapping could not be written: $(probe_text | paste -sd '|')"
  window_says "The disk is full" || fail "the box does not say the disk is full: $(probe_text | paste -sd '|')"
  grep -qF "The mapping $1 was not written" "$app_log" || fail "the log does not name $1"
  answer_until_gone "$chooser" Return 30 || fail "the box did not close"
}

start_program
wait_for_layout || fail "the skin did not fill the window"
open_desktop_layout_copy
click_id "text:PC_Desktop_Keyboard_(1)"

# Full: over the older file, then a new name.
before=$(md5sum <"$older")
fill
export_to "$older"
refused "$older" over_older
[ "$(md5sum <"$older")" = "$before" ] || fail "the older mapping changed: $(wc -c <"$older") bytes"
[ "$(beside)" = "./older.mappings" ] || fail "the export left files beside the older one: $(beside)"
export_to "$disk/fresh.mappings"
refused "$disk/fresh.mappings" new_name
[ "$(beside)" = "./older.mappings" ] || fail "the export to a new name left files: $(beside)"
echo "on a full disk the export is refused in a box, the older file as it was, nothing left"

# Room again: the whole mapping over the older file.
rm -f "$disk/.filler"
export_to "$older"
whole() { grep -q 'kind="keyboard"' "$older" && [ "$(grep -o '<mapping ' "$older" | wc -l)" -gt 10 ]; }
wait_until 20 whole || fail "the export with room did not write the whole mapping: $(wc -c <"$older") bytes"
no_box() { ! the_box; }
stays_for 2 no_box || fail "a box came for an export with room"
[ "$(beside)" = "./older.mappings" ] || fail "the export left files: $(beside)"
screenshot_window "$home/window.png" && keep_screenshot "$home/window.png" mapping_export_full_disk
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
umount "$disk" 2>/dev/null || true
echo "\"Export Mapping\" keeps an existing file until the new one is whole"
