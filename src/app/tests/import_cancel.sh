#!/usr/bin/env bash
# Cancel in File > "Import Third Party Database..." of a rekordbox XML of
# 20,000 tracks and 2,000 playlists of 10 entries, and of another like it,
# in each phase, the import held there by the program's test hold (behind
# the phase's first entries) until the key or click has come:
# - in the track phase, a click on the window's Cancel: the window goes
#   within 1 s, one box says "The import was cancelled: N of the 20000
#   tracks of a.xml were imported, no playlist.", and the collection file
#   holds those N tracks and no list;
# - in the playlist phase of a second library (20,000 other tracks), Escape
#   pressed twice at once: the window goes within 1 s, the lists it had made
#   are taken back (none in the file), the 20,000 tracks stay, and the box
#   says so and stays (the second Escape does not close it).
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

lib="$home/Library" && mkdir -p "$lib"
write_rekordbox_library "$lib/a.xml" 20000 2000 10 a || fail "the rekordbox file could not be written"
write_rekordbox_library "$lib/b.xml" 20000 2000 10 b || fail "the rekordbox file could not be written"
# The phase the import waits in for the check (tests/support/app_probe.md).
hold_file="$home/hold"
export TANDRO_TEST_HOLD="$hold_file"
hold_in() { printf '%s\n' "$1" >"$hold_file"; }
held_in() { [ "$(cat "$hold_file.held" 2>/dev/null)" = "$1" ]; }

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" import_cancel_failure
  keep_file "$app_log" import_cancel_app.log
}
query() { collection_query "$1"; }
tracks_of() { query "SELECT count(*) FROM Music WHERE fullpath LIKE '/music/$1/%'"; }
lists_in_file() { query "SELECT count(*) FROM Playlists"; }
importing() { window_mapped "Importing Library"; }
not_importing() { ! importing; }
# cancelled_box file: the box's words, read from the probe, with the count in N.
cancelled_box() {
  local line
  line=$(grep -o "text:Import_Third_Party_Database._The_import_was_cancelled:_[0-9]*_of_20000_tracks_of_$1_were_imported,_no_playlist. " "$probe_file" 2>/dev/null) || return 1
  N=$(printf '%s' "$line" | sed 's/.*cancelled:_\([0-9]*\)_of.*/\1/')
}
not_cancelled_box() { ! cancelled_box "$1"; }
# window_gone_in since: took, the ms from that time (ns) until the import's
# window went.
window_gone_in() { wait_until 10 not_importing || fail "the import's window stayed after Cancel"; took=$(( ($(date +%s%N) - $1) / 1000000 )); }

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 60 test -f "$collection_file" || fail "no collection file"

# 1. Cancel clicked in the track phase.
hold_in "import tracks"
import_file "$lib/a.xml"
wait_until 120 importing || fail "the import's window did not show"
wait_until 120 held_in "import tracks" || fail "the import was never held in its track phase"
wait_for_window_drawn "Importing Library" || fail "the import's window is not drawn"
read -r ix iy <<<"$(window_origin "Importing Library")"
read -r iw ih <<<"$(window_size "Importing Library")"
screenshot "$home/tracks_phase.png" "$ix" "$iy" "$iw" "$ih" && keep_screenshot "$home/tracks_phase.png" import_cancel_track_phase
clicked=$(date +%s%N)
# Cancel: centred, its bottom at 95 % of the window's height.
click $((ix + iw / 2)) $((iy + ih * 95 / 100 - 12)) 1
window_gone_in "$clicked"
[ "$took" -le 1000 ] || fail "the window went ${took} ms after Cancel was clicked in the track phase"
wait_until 30 cancelled_box a.xml || fail "the box says: $(grep -o 'text:Import_Third_Party_Database[^ ]*' "$probe_file")"
[ "$N" -lt 20000 ] || fail "all 20,000 tracks came in after Cancel was clicked in the track phase"
[ "$(tracks_of a)" = "$N" ] || fail "the box says $N tracks came in, the collection holds $(tracks_of a)"
[ "$(lists_in_file)" = 0 ] || fail "the cancelled import made $(lists_in_file) lists"
screenshot_window "$home/cancelled_tracks.png" && keep_screenshot "$home/cancelled_tracks.png" import_cancel_track_phase_box
echo "Cancel clicked in the track phase: the window went in ${took} ms, $N of the 20,000 tracks came in, no list"
press_key Return
wait_until 20 not_cancelled_box a.xml || fail "the box did not close"

# 2. Escape twice in the playlist phase of the second library: its tracks
# are in the file while the window stays.
hold_in "import playlists"
import_file "$lib/b.xml"
wait_until 120 importing || fail "the second import's window did not show"
playlist_phase() { importing && held_in "import playlists" && [ "$(tracks_of b)" = 20000 ]; }
wait_until 240 playlist_phase || fail "the playlist phase never came: $(tracks_of b) tracks, window $(importing && echo up || echo gone)"
wait_until 10 has_focus_named "Importing Library" || fail "the import's window does not have the keyboard"
pressed=$(date +%s%N)
xdotool key Escape Escape
window_gone_in "$pressed"
[ "$took" -le 1000 ] || fail "the window went ${took} ms after Escape in the playlist phase"
wait_until 30 cancelled_box b.xml || fail "the box says: $(grep -o 'text:Import_Third_Party_Database[^ ]*' "$probe_file")"
[ "$N" = 20000 ] || fail "the box says $N tracks of the second library came in, all 20,000 had"
stays_for 1 cancelled_box b.xml || fail "the second Escape closed the box"
[ "$(lists_in_file)" = 0 ] || fail "the lists made before Escape stayed: $(lists_in_file)"
[ "$(tracks_of b)" = 20000 ] || fail "the second library's tracks went: $(tracks_of b)"
screenshot_window "$home/cancelled_lists.png" && keep_screenshot "$home/cancelled_lists.png" import_cancel_playlist_phase_box
echo "Escape twice in the playlist phase: the window went in ${took} ms, the 20,000 tracks stayed, no list"
press_key Return
wait_until 20 not_cancelled_box b.xml || fail "the second box did not close"
wait_until 20 tree_node_point Playlists >/dev/null || fail "the tree shows no \"Playlists\": $(tree_nodes)"
tree_node_point import-Rekordbox >/dev/null && fail "the tree shows the cancelled import's folder"
[ -f "$collection_file.importing-library" ] && fail "the cancelled import's record stayed"
screenshot_window "$home/after.png" && keep_screenshot "$home/after.png" import_cancel
assert_log_lacks "JUCE Assertion" "runtime error"
stop_program
echo "a cancelled import keeps what came in, takes back its lists and says so in one box"
