#!/usr/bin/env bash
# The beat matcher ("Sync Tools") as a DJ sees it: two kick tracks at 120 and
# 126 BPM; the first loaded from its row's menu on deck A; View > Beatmatcher
# shows the "hud" block with the view, deck A's peaks in its upper half and
# none in the lower half; the second track's row dragged from the track
# table onto the view's lower half loads deck B (and is analysed; the table
# lies lower once the hud shows, so its rows are found again): its peaks fill the lower
# half; deck A's beat marks show in the upper half and deck B's in the lower
# half, apart (120 against 126 BPM). Decks A and B play: the main sync meter
# ("mainSyncMeter") shows their phases apart; then deck B's "sync": a second
# later both halves' beat marks stand at the same columns (within 2 pixels)
# and the meter shows the in-sync picture (green alone). Deck A's grid
# editor colours the beat at its play head in the upper half, whose peaks
# are grey otherwise. The zoom dragged to
# its top is 10 in the settings file after a quit. Screenshots of the view and
# the meter go to the build's app-screenshots folder (beat_matcher_*).
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
here="$(cd "$(dirname "$0")" && pwd)"
kept_prefix=beat_matcher
source "$here/deck_checks.sh"
source "$here/matcher_checks.sh"

write_track() { python3 "$here/cue_kicks.py" write "$@" --kick-ms 20 --no-tags || fail "writing $1 failed"; }

# The first start makes the collection; the tracks go into it before the next.
set_window_geometry 0 0 1280 720
start_program
stop_program
write_track "$home/Music/kicks120.wav" 120 60 --side L
write_track "$home/Music/kicks126.wav" 126 60 --side R
sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES
  ('Kicks 120', 'Tester', '$home/Music/kicks120.wav', 'kicks120.wav'),
  ('Kicks 126', 'Tester', '$home/Music/kicks126.wav', 'kicks126.wav');" || fail "the tracks could not be put into the collection"

on_failure() {
  screenshot_window "$home/failed.png" && keep_screenshot "$home/failed.png" beat_matcher_failed
  keep_file "$app_log" beat_matcher.log 2>/dev/null
}

start_program
load_rows_on_decks A

# View > Beatmatcher shows the hud block with the view.
show_beat_matcher

shows_upper_peaks() { screenshot "$home/peaks.png" "$bx" "$by" "$bw" "$bh" && [ "$(upper_peaks "$home/peaks.png")" -ge 100 ]; }
wait_until 30 shows_upper_peaks || fail "deck A's peaks do not show in the upper half ($(upper_peaks "$home/peaks.png") columns)"
[ "$(lower_peaks "$home/peaks.png")" -le 10 ] || fail "the lower half shows peaks before deck B holds a track ($(lower_peaks "$home/peaks.png") columns)"
keep_screenshot "$home/peaks.png" beat_matcher_deck_a

# The 126 BPM track's row dragged onto the lower half loads deck B.
screenshot_id infoSlotB "$home/info_before.png"
# The hud pushed the track table down: its rows are found again.
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
drag "$row_x" $((cy + 57 + 19)) $((bx + bw / 2)) $((by + bh * 3 / 4))
nudge
info_changed() {
  screenshot_id infoSlotB "$home/info_after.png" || return 1
  differs "$home/info_before.png" "$home/info_after.png"
}
wait_until 60 info_changed || fail "a row dragged onto the beat matcher's lower half did not load deck B"
wait_until 60 shows_tempo bpmDisplayB || fail "deck B shows no tempo after the drop"
shows_lower_peaks() { screenshot "$home/peaks.png" "$bx" "$by" "$bw" "$bh" && [ "$(lower_peaks "$home/peaks.png")" -ge 100 ]; }
wait_until 30 shows_lower_peaks || fail "deck B's peaks do not show in the lower half ($(lower_peaks "$home/peaks.png") columns)"

# beat_columns file top: the columns where the three rows from that height
# of the region hold a beat mark (the grid's marks stand on both edges of
# each half; they are read on the view's outer edges, away from the peaks
# that meet in the middle), the play head in the middle left out.
beat_columns() {
  convert "$1" -crop "$((bw - 40))x3+0+$2" +repage -colorspace Gray -threshold 20% -scale "$((bw - 40))x1!" \
    -threshold 30% txt:- \
    | awk -F'[,:]' -v mid=$((bw / 2)) 'NR > 1 && /#FFFFFF|gray\(255\)|white/ && ($1 < mid - 4 || $1 > mid + 4) { print $1 }' \
    | awk 'NR == 1 || $1 > last + 1 { print } { last = $1 }'
}
upper_top=4 lower_top=$((bh - 7))
shows_lines() {
  screenshot "$home/matcher.png" "$bx" "$by" "$bw" "$bh" || return 1
  [ "$(beat_columns "$home/matcher.png" $upper_top | wc -l)" -ge 3 ] && [ "$(beat_columns "$home/matcher.png" $lower_top | wc -l)" -ge 3 ]
}
# aligned file: nine in ten of the upper half's marks have one of the lower
# half's within 2 pixels (at least five marks).
aligned() {
  beat_columns "$1" $upper_top >"$home/upper"
  beat_columns "$1" $lower_top >"$home/lower"
  awk 'NR == FNR { lower[NR] = $1; n = NR; next }
       { best = 1e9; for (i = 1; i <= n; i++) { d = $1 - lower[i]; if (d < 0) d = -d; if (d < best) best = d }
         total++; if (best <= 2) good++ }
       END { exit !(total >= 5 && good >= 0.9 * total) }' "$home/lower" "$home/upper"
}
wait_until 30 shows_lines || fail "the halves show no beat marks: above $(beat_columns "$home/matcher.png" $upper_top | paste -sd ' '), below $(beat_columns "$home/matcher.png" $lower_top | paste -sd ' ')"
# Before the sync the 126 BPM marks run apart from the 120 BPM ones.
aligned "$home/matcher.png" && fail "the halves' beat marks line up before any sync"
keep_screenshot "$home/matcher.png" beat_matcher_loaded

# meter_colours file: "green others", the pixels of the meter's in-sync
# picture and those of either deck's own sector (orange or blue), around the
# 16-pixel toggle in the meter's middle (the meter is square, at the left).
meter_colours() {
  convert "$1" -depth 8 txt:- | sed -n 's/^\([0-9]*\),\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4 \5/p' \
    | awk -v h="$sh" '{ x = $1; y = $2; r = $3; g = $4; b = $5
      if (x >= h / 2 - 8 && x < h / 2 + 8 && y >= h / 2 - 8 && y < h / 2 + 8) next
      if (g > r + 40 && g > b + 20) green++; else if (r > g + 40 || b > r + 40) other++ }
      END { print green + 0, other + 0 }'
}
wait_for_id mainSyncMeter 10 || fail "the sync zone shows no main sync meter"
read -r sx sy sw sh _ <<<"$(skin_bounds mainSyncMeter)"
meter_shows() {   # apart | in_sync
  local green other
  screenshot "$home/meter.png" "$sx" "$sy" "$sw" "$sh" || return 1
  read -r green other <<<"$(meter_colours "$home/meter.png")"
  if [ "$1" = apart ]; then [ "$other" -ge 20 ]; else [ "$green" -ge 20 ] && [ "$other" -le 2 ]; fi
}

# Decks A and B play: the meter shows them apart; deck B's "sync" locks it on deck A.
play A
play B
wait_until 10 meter_shows apart || fail "the main sync meter does not show the playing decks apart ($(meter_colours "$home/meter.png"))"
keep_screenshot "$home/meter.png" beat_matcher_meter_apart
click_id syncB
settle
synced() { screenshot "$home/synced.png" "$bx" "$by" "$bw" "$bh" && aligned "$home/synced.png"; }
wait_until 10 synced || fail "after sync the halves' beat marks stand apart: above $(paste -sd ' ' "$home/upper"), below $(paste -sd ' ' "$home/lower")"
keep_screenshot "$home/synced.png" beat_matcher_synced
wait_until 10 meter_shows in_sync || fail "after sync the main sync meter does not show the decks in sync (green, others: $(meter_colours "$home/meter.png"))"
keep_screenshot "$home/meter.png" beat_matcher_meter_synced

# Deck A's beat-grid editor shown ("hideShowGridEditA"): the upper half's
# peaks, grey so far, show the beat around the play head in deck A's colour.
warm_pixels() {   # file: the pixels of the upper half, the zoom left out, in a warm colour
  convert "$1" -crop "$((bw - 40))x$((half - 2))+0+0" +repage -depth 8 txt:- \
    | sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' \
    | awk '$1 > $2 + 30 && $1 > $3 + 60 { n++ } END { print n + 0 }'
}
screenshot "$home/grey.png" "$bx" "$by" "$bw" "$bh"
[ "$(warm_pixels "$home/grey.png")" -le 10 ] || fail "deck A's peaks are coloured before its grid editor shows ($(warm_pixels "$home/grey.png") pixels)"
click_id hideShowGridEditA
segment_coloured() { screenshot "$home/segment.png" "$bx" "$by" "$bw" "$bh" && [ "$(warm_pixels "$home/segment.png")" -ge 100 ]; }
wait_until 10 segment_coloured || fail "with deck A's grid editor shown, the upper half shows no beat in deck A's colour ($(warm_pixels "$home/segment.png") pixels)"
keep_screenshot "$home/segment.png" beat_matcher_grid_segment
click_id hideShowGridEditA

# The zoom (20 by 50 pixels, 8 from the view's right edge, 4 from its top)
# dragged to its top is kept.
zx=$((bx + bw - 28 + 10)) zy=$((by + 4 + 25))
drag "$zx" "$zy" "$zx" $((zy - 60))
nudge
stop_program
[ "$(setting beatMatchZoomSelector)" = 10 ] || fail "the settings file holds beatMatchZoomSelector $(setting beatMatchZoomSelector)"
echo "both halves show their peaks and beats, line up after sync on the view and the sync meter, take a drop, and keep the zoom"
