#!/usr/bin/env bash
# A beat grid that comes with another program's library outlives the first
# load of its track. A 40 s kick track at 125 BPM whose first kick lies at
# 240 ms (cue_kicks.py: the kicks on the left, a steady 300 Hz tone on the
# right from the file's start) is imported through File > "Import Third
# Party Database..." from a one-track library giving tempo 125 and the first
# beat at 240 ms: a rekordbox XML (its TEMPO), or with the argument
# "traktor" a Traktor NML (its TEMPO and a grid marker, CUE_V2 of TYPE 4).
# Its analysis document then holds that grid. "Load in Player A" analyses
# what the track lacks (its peaks): afterwards the document holds the peaks
# and still tempo 125 with its first beat at 240 ms, the collection's bpm is
# 125, and deck A's waveform shows the grid's marks.
#
# Played, the deck keeps time with that grid: it waits at the first beat (a
# track without a cue point gets one there), so in the recorded JACK output
# the first kick comes as the tone starts and the next every 480 ms
# (cue_kicks.py onbeat: within a few ms of start + n * 480 ms). Paused
# somewhere after 1.5 s, a click on "Cue" sets the cue point on the grid's
# nearest beat (a whole beat after 240 ms in the collection file), and
# played from there the kicks again come on the stretch's beats.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
command -v sox >/dev/null || fail "sox is missing (scripts/install-deps installs it)"
start_dummy_jack
here="$(cd "$(dirname "$0")" && pwd)"
library=${2:-rekordbox}
kept_prefix=imported_grid_$library
source "$here/hearing.sh"
source "$here/deck_checks.sh"
set_window_geometry 0 0 1280 720

track="$home/Music/kicks125.wav"
mkdir -p "$home/Music"
python3 "$here/cue_kicks.py" write "$track" 125 40 --side L --tone 300 --first-ms 240 || fail "the kick track could not be written"
if [ "$library" = traktor ]; then
  # Traktor's location: the volume, then folders each after "/:".
  library_file="$home/collection.nml"
  cat >"$library_file" <<EOF
<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<NML VERSION="19"><HEAD COMPANY="www.native-instruments.com" PROGRAM="Traktor"></HEAD>
<COLLECTION ENTRIES="1">
<ENTRY TITLE="Kicks 125" ARTIST="Tester"><LOCATION DIR="$(printf '%s/' "$home/Music" | sed 's|/|/:|g')" FILE="kicks125.wav" VOLUME=""></LOCATION>
<INFO PLAYTIME="40" PLAYTIME_FLOAT="40.000000"></INFO>
<TEMPO BPM="125.000000" BPM_QUALITY="100.000000"></TEMPO>
<CUE_V2 NAME="AutoGrid" DISPL_ORDER="0" TYPE="4" START="240.000000" LEN="0.000000" REPEATS="-1" HOTCUE="-1"></CUE_V2></ENTRY>
</COLLECTION>
<PLAYLISTS><NODE TYPE="FOLDER" NAME="\$ROOT"><SUBNODES COUNT="0"></SUBNODES></NODE></PLAYLISTS></NML>
EOF
else
  # The location as rekordbox writes it: file://localhost/ and the path, percent-encoded.
  location=$(python3 -c 'import sys, urllib.parse; print("file://localhost" + urllib.parse.quote(sys.argv[1]))' "$track")
  library_file="$home/rekordbox.xml"
  cat >"$library_file" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<DJ_PLAYLISTS Version="1.0.0">
  <PRODUCT Name="rekordbox" Version="6.6.4" Company="AlphaTheta"/>
  <COLLECTION Entries="1">
    <TRACK TrackID="7" Name="Kicks 125" Artist="Tester" Kind="WAV File" TotalTime="40" AverageBpm="125.00" Location="$location">
      <TEMPO Inizio="0.240" Bpm="125.00" Metro="4/4" Battito="1"/>
    </TRACK>
  </COLLECTION>
  <PLAYLISTS><NODE Type="0" Name="ROOT" Count="0"></NODE></PLAYLISTS>
</DJ_PLAYLISTS>
EOF
fi

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" "${kept_prefix}_failure"
  keep_file "$app_log" "${kept_prefix}_app.log"
  [ -z "${doc:-}" ] || keep_file "$doc" "${kept_prefix}_kicks125.wav.analysis"
}

# grid_of file: "tempo bpm first peaks" of an analysis document: the tempo
# of its "Info", its grid's tempo and first beat (ms), its peak count.
grid_of() {
  python3 - "$1" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
grid = root.find("BeatGrid")
info = grid.find("Info") if grid is not None else None
data = grid.find("Data") if grid is not None else None
first = data.find("FirstBeat") if data is not None else None
if first is None and data is not None:
    first = data.find("Beat")
peaks = root.find("Peak/Info")
print(float(root.find("Info").get("Tempo", "0")), float(info.get("Bpm", "0")) if info is not None else 0.0,
      float(first.get("Position")) if first is not None else -1.0, peaks.get("NumSamples", "0") if peaks is not None else 0)
PY
}
# holds_grid: the document's tempo and grid are 125 BPM from 240 ms.
holds_grid() {
  local tempo bpm first
  read -r tempo bpm first _ <<<"$(grid_of "$doc")"
  awk -v t="$tempo" -v b="$bpm" -v f="$first" 'BEGIN { exit !(t == 125 && b == 125 && f > 239.9 && f < 240.1) }'
}
has_peaks() { local n; read -r _ _ _ n <<<"$(grid_of "$doc")"; [ "$n" -gt 0 ]; }

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 60 test -f "$collection_file" || fail "no collection file"

# File > "Import Third Party Database...", the path typed into the chooser.
read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
open_menu $((mx + 15)) $((my + mh / 2)) || fail "the File menu did not open"
click_menu_entry "Import Third Party Database..."
wait_until 30 has_window_named "Import Third Party Database" || fail "the entry opened no chooser"
wait_until 10 has_focus_named "Import Third Party Database" || true
chooser_takes_path "Import Third Party Database" "$library_file" || fail "the chooser did not take the path"
one_track() { [ "$(collection_query "SELECT count(*) FROM Music WHERE name = 'Kicks 125'")" = 1 ]; }
wait_until 60 one_track || fail "the $library track did not come in: $(collection_query "SELECT name FROM Music" | paste -sd '|')"
wait_until 30 no_progress_window || fail "the import's progress window stayed"
doc=$(find "$home" -name "kicks125.wav.analysis" -print -quit)
[ -n "$doc" ] || fail "no analysis document of the imported track"
holds_grid || fail "after the import the analysis document holds $(grid_of "$doc") (tempo, grid tempo, first beat, peaks), not 125 BPM from 240 ms"
echo "imported: $(grid_of "$doc")"

# "Load in Player A": the load analyses the peaks the track lacks, and keeps the grid.
load_on_deck_a
wait_until 60 has_peaks || fail "the load's analysis stored no peaks: $(grid_of "$doc")"
analysed() { [ "$(collection_query "SELECT analysisStatus FROM Music WHERE name = 'Kicks 125'")" = EX ]; }
wait_until 30 analysed || fail "the loaded track's status is $(collection_query "SELECT analysisStatus FROM Music")"
holds_grid || fail "after the load the analysis document holds $(grid_of "$doc") (tempo, grid tempo, first beat, peaks), not 125 BPM from 240 ms"
bpm=$(collection_query "SELECT printf('%.2f', bpm) FROM Music WHERE name = 'Kicks 125'")
[ "$bpm" = 125.00 ] || fail "the collection's bpm of the loaded track is $bpm"
echo "loaded and analysed: $(grid_of "$doc")"

# The deck's waveform shows the grid's marks: grey ticks on its top edge
# (beats and half beats, apart from the peaks in the middle and the play
# head's white), at least five of them from the first beat at the play head
# on.
read -r wx wy ww wh _ <<<"$(skin_bounds waveformZoneA)"
marks() {
  convert "$1" -crop "${ww}x5+0+0" +repage -depth 8 txt:- \
    | sed -n 's/^\([0-9]*\),[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' \
    | awk '$2 >= 80 && $2 <= 140 && $2 - $4 < 8 && $4 - $2 < 8 && $2 - $3 < 8 && $3 - $2 < 8 { print $1 }' \
    | sort -n -u | awk 'NR == 1 || $1 > last + 2 { n++ } { last = $1 } END { print n + 0 }'
}
shows_marks() { screenshot "$home/waveform.png" "$wx" "$wy" "$ww" "$wh" && [ "$(marks "$home/waveform.png")" -ge 5 ]; }
wait_until 20 shows_marks || fail "deck A's waveform shows $(marks "$home/waveform.png") grid marks on its top edge, not 5 or more"
keep_screenshot "$home/waveform.png" "${kept_prefix}_waveform"
screenshot_window "$home/loaded.png" && keep_screenshot "$home/loaded.png" "${kept_prefix}_loaded"

# Played from where the load left it, paused, "Cue", played from the cue point.
cue_before=$(stored_cue)
start_recording "$home/played.wav"
start_playing A
let_run 1.5
pause A
wait_until 20 stands_still A || fail "deck A's time still runs after the pause"
click_id cuePauseSlotA
cue_moved() { local c; c=$(stored_cue); [ "$c" != none ] && [ "$c" != "$cue_before" ]; }
wait_until 20 cue_moved || fail "the collection file holds the cue point $(stored_cue) after \"Cue\" (before: $cue_before)"
cue=$(stored_cue)
play_last_stretch A
echo "cue points: $cue_before at the load, $cue after \"Cue\""
awk -v c="$cue" 'BEGIN { n = (c - 240) / 480; d = (n - int(n + 0.5)) * 480; exit !(c > 1000 && d > -2 && d < 2) }' \
  || fail "the cue point $cue ms set by \"Cue\" lies on no beat of the grid (240 ms + n * 480 ms)"
beat=$(awk -v c="$cue" 'BEGIN { print int((c - 240) / 480 + 0.5) % 8 }')

# The stretches: a held "Cue" can preview the cue point (one kick, or none);
# those are left out.
mapfile -t found < <(python3 "$here/cue_kicks.py" onbeat "$home/played.wav" 125 --channel 0 | tee "$home/stretches.txt" \
                       | awk '$6 >= 2')
[ "${#found[@]}" = 2 ] || { keep_recording "$home/played.wav"; fail "the recording holds ${#found[@]} stretches, not 2: $(paste -sd '|' "$home/stretches.txt")"; }
expected=(0 "$beat")
for i in 0 1; do
  read -r _ _ _ _ _ kicks _ first_beat _ first_ms _ worst_ms <<<"${found[$i]}"
  awk -v f="$first_ms" -v w="$worst_ms" 'BEGIN { exit !(f > -4 && f < 4 && w < 4) }' \
    && [ "$first_beat" = "${expected[$i]}" ] \
    || { keep_recording "$home/played.wav"; fail "stretch $i is not on the grid's beats (beat ${expected[$i]} first): ${found[$i]}"; }
done
printf '%s\n' "${found[@]}"
stop_program
echo "the imported grid stayed through the load, showed on the deck and kept its beats"
