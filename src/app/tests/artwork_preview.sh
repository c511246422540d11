#!/usr/bin/env bash
# The enlarged cover over the track table's Artwork column behaves as a
# tooltip of that cell: a click on a track's Artwork cell selects the track
# and, once the pointer has rested there, the cover (here the "No Artwork"
# square: the tracks have none) floats over the cell; it goes as soon as the
# pointer moves on to the title beside it, comes again when the pointer is
# back on the cell, and goes again when the pointer leaves the table.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/collection_checks.sh"
[ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"
for tool in sox lame; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

crate="$home/Crate" work="$home/work"
mkdir -p "$crate" "$work"
sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 3 sine 550 || fail "the tone could not be written"
lame --quiet --tt "Night Drive" --ta "Mira Vell" "$work/tone.wav" "$crate/Night.mp3" || fail "the first MP3 could not be encoded"
lame --quiet --tt "Gone Soon" --ta "Ada Kern" "$work/tone.wav" "$crate/Gone.mp3" || fail "the second MP3 could not be encoded"

on_failure() {
  grep '^artworkPreview\|^trackColumn:artwork\|^trackRow:' "$probe_file" 2>/dev/null | paste -sd '|'
  screenshot_window "$home/failed.png" && keep_screenshot "$home/failed.png" artwork_preview_failed
}

set_window_geometry 0 0 1920 1000
start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_music "$crate" 2

preview_shown() { is_id_shown artworkPreview; }
preview_gone() { ! grep -q '^artworkPreview ' "$probe_file" 2>/dev/null; }
preview_gone || fail "a cover floats over the table before any track was chosen"

# One click on the Artwork cell: the track is chosen and its cover comes.
read -r ax ay <<<"$(cell_point Night_Drive artwork)" || fail "no Artwork cell of \"Night Drive\" in view: $(probe_columns)"
click "$ax" "$ay" 1
wait_until 20 preview_shown || fail "no cover came over the Artwork cell the click chose (the click was lost, or the cover stays away)"
read -r px py pw ph _ <<<"$(skin_bounds artworkPreview)"
echo "the cover shows at $px,$py ${pw}x$ph over the cell at $ax,$ay"
screenshot "$home/shown.png" $((ax - 80)) $((ay - 40)) 480 200 && keep_screenshot "$home/shown.png" artwork_preview_shown

# The pointer moves on to the title of the same row: the cover goes.
read -r tx ty <<<"$(cell_point Night_Drive name)" || fail "no Title cell of \"Night Drive\" in view"
xdotool mousemove "$tx" "$ty"
wait_until 10 preview_gone || fail "the cover stayed over the Artwork column after the pointer moved on to the title"
screenshot "$home/gone.png" $((ax - 80)) $((ay - 40)) 480 200 && keep_screenshot "$home/gone.png" artwork_preview_gone

# Back on the cell it comes again; out of the table it goes.
xdotool mousemove "$ax" "$ay"
wait_until 20 preview_shown || fail "the cover did not come again with the pointer back on the Artwork cell"
xdotool mousemove 960 20   # the top of the window, far from the table
wait_until 10 preview_gone || fail "the cover stayed after the pointer left the table"

quit_program "$pid"
echo "the cover came with the pointer on the chosen track's Artwork cell and went when it left"
