#!/usr/bin/env bash
# A DJ coming from a Mac brings a Traktor collection: File > "Import Third
# Party Database..." with an NML written here as Traktor on a Mac writes it,
# every LOCATION on VOLUME="Macintosh HD" with DIR "/:Users/:dj/:Music/:",
# three tracks each with a tempo, a grid marker, a hot cue and a loop, and
# a fourth entry without a LOCATION. Seen from outside: the collection file
# holds the three as tracks at /Users/dj/Music/... (missing here) with their
# hot cues in slot 9, their loops in slot 10 and their grids in their
# analysis documents, and its playlist with two of them in order; one alert
# says that the fourth entry, and a playlist entry that names no track, were
# not imported and why, and the log says it too, a line for each. File > "Resolve all missing tracks..."
# lists the three; the first is relocated through the chooser into the
# folder that holds the files, "Yes" to the additional relocations finds the
# two others. Each track, loaded on deck A and played, jumps to its first
# hot cue at a click on "locator1-A": the recorded JACK output goes from the
# track's opening tone to the tone the track holds from the hot cue on (a
# tone of its own, four beats long), then to the tone after it.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
kept_prefix=mac_collection
source "$(dirname "$0")/collection_checks.sh"
source "$(dirname "$0")/deck_checks.sh"
set_window_geometry 0 0 1280 720

music="$home/Music From Mac" && mkdir -p "$music"
# The tracks: 20 s of kicks at 125 BPM (the first at 240 ms) over a tone of
# 220 Hz; from the hot cue at 7920 ms (beat 16) for four beats the track's
# own tone, then 330 Hz to the end.
tones=(0 523 659 784)
hot_cue=7920 own_ms=1920
for n in 1 2 3; do
  python3 - "$music/t$n.wav" "${tones[$n]}" "$hot_cue" "$own_ms" <<'PY' || fail "track $n could not be written"
import math, struct, sys, wave
path, own, cue, length, rate = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]) / 1000, float(sys.argv[4]) / 1000, 44100
frames = bytearray()
beat, first = rate * 60.0 / 125.0, 0.240 * rate
for i in range(20 * rate):
    t = i / rate
    f = 220.0 if t < cue else own if t < cue + length else 330.0
    v = 0.25 * math.sin(2 * math.pi * f * t)
    if i >= first:
        phase = math.fmod(i - first, beat)
        if phase < 0.01 * rate:
            v += 0.5 * math.sin(2 * math.pi * 60 * phase / rate) * (1 - phase / (0.01 * rate))
    frames += struct.pack("<hh", int(v * 32000), int(v * 32000))
with wave.open(path, "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(frames))
PY
done

# The collection as Traktor on a Mac writes it: the volume's name, then the
# folders from the root, each after "/:"; a grid marker (TYPE 4), a hot cue
# (TYPE 0) and a loop (TYPE 5) in each entry.
entries=""
for n in 1 2 3; do
  entries+="<ENTRY MODIFIED_DATE=\"2024/3/1\" TITLE=\"Mac Tune $n\" ARTIST=\"Dee\">
<LOCATION DIR=\"/:Users/:dj/:Music/:\" FILE=\"t$n.wav\" VOLUME=\"Macintosh HD\" VOLUMEID=\"Macintosh HD\"></LOCATION>
<INFO BITRATE=\"1411200\" PLAYTIME=\"20\"></INFO><TEMPO BPM=\"125.000000\" BPM_QUALITY=\"100.000000\"></TEMPO>
<CUE_V2 NAME=\"Cue $n\" DISPL_ORDER=\"0\" TYPE=\"0\" START=\"$hot_cue.000000\" LEN=\"0.000000\" REPEATS=\"-1\" HOTCUE=\"0\"></CUE_V2>
<CUE_V2 NAME=\"Loop\" DISPL_ORDER=\"0\" TYPE=\"5\" START=\"12240.000000\" LEN=\"1920.000000\" REPEATS=\"-1\" HOTCUE=\"1\"></CUE_V2>
<CUE_V2 NAME=\"AutoGrid\" DISPL_ORDER=\"0\" TYPE=\"4\" START=\"240.000000\" LEN=\"0.000000\" REPEATS=\"-1\" HOTCUE=\"-1\"></CUE_V2>
</ENTRY>
"
done
cat >"$home/collection.nml" <<EOF
<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<NML VERSION="19"><HEAD COMPANY="www.native-instruments.com" PROGRAM="Traktor"></HEAD>
<MUSICFOLDERS></MUSICFOLDERS>
<COLLECTION ENTRIES="4">
$entries<ENTRY TITLE="Lost Entry" ARTIST="Nobody"><INFO PLAYTIME="60"></INFO></ENTRY>
</COLLECTION>
<PLAYLISTS><NODE TYPE="FOLDER" NAME="\$ROOT"><SUBNODES COUNT="1">
<NODE TYPE="PLAYLIST" NAME="Mac Set"><PLAYLIST ENTRIES="3" TYPE="LIST" UUID="1">
<ENTRY><PRIMARYKEY TYPE="TRACK" KEY="Macintosh HD/:Users/:dj/:Music/:t3.wav"></PRIMARYKEY></ENTRY>
<ENTRY><PRIMARYKEY TYPE="TRACK" KEY="Macintosh HD/:Users/:dj/:Music/:gone.wav"></PRIMARYKEY></ENTRY>
<ENTRY><PRIMARYKEY TYPE="TRACK" KEY="Macintosh HD/:Users/:dj/:Music/:t1.wav"></PRIMARYKEY></ENTRY>
</PLAYLIST></NODE></SUBNODES></NODE></PLAYLISTS></NML>
EOF

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" mac_collection_failure
  keep_file "$app_log" mac_collection_app.log
}
query() { collection_query "$1"; }

#------------------------------------------------------------------------------
# 1. The import: three missing tracks with their cues and grids, and one
#    alert for the entry left out.
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 60 test -f "$collection_file" || fail "no collection file"
import_file "$home/collection.nml"
wait_until 60 has_window_named "Import Third Party Database" || fail "no word about the entry that was not imported"
wait_for_window_drawn "Import Third Party Database" || fail "the alert was not drawn"
settle
read -r qx qy <<<"$(window_origin "Import Third Party Database")"; read -r qw qh <<<"$(window_size "Import Third Party Database")"
screenshot "$home/refused.png" "$qx" "$qy" "$qw" "$qh"
keep_screenshot "$home/refused.png" mac_collection_refused
answer_until_gone "Import Third Party Database" Return 30 || fail "the alert did not close"
grep -q 'collection.nml: 1 entry without a location not imported ("Lost Entry")' "$app_log" \
  || fail "the log does not name the entry left out: $(grep -i 'import' "$app_log" | tail -n 5)"
grep -q 'collection.nml: 1 playlist entry names no track of the collection: not imported' "$app_log" \
  || fail "the log does not tell the playlist entry left out: $(grep -i 'import' "$app_log" | tail -n 5)"
[ "$(grep -c 'not imported' "$app_log")" = 2 ] || fail "the log's lines about entries left out: $(grep 'not imported' "$app_log")"

three() { [ "$(query "SELECT count(*) FROM Music")" = 3 ]; }
wait_until 60 three || fail "the collection holds $(query "SELECT count(*) FROM Music") tracks after the import, 3 expected"
paths=$(query "SELECT name || '=' || fullpath FROM Music ORDER BY name" | paste -sd '|')
[ "$paths" = "Mac Tune 1=/Users/dj/Music/t1.wav|Mac Tune 2=/Users/dj/Music/t2.wav|Mac Tune 3=/Users/dj/Music/t3.wav" ] \
  || fail "the imported tracks' paths: $paths"
for n in 1 2 3; do
  cues=$(query "SELECT hex(cueLoops) FROM Music WHERE fileName = 't$n.wav'")
  hot=$(python3 "$here/cue_kicks.py" cue "$cues" 9)
  loop=$(python3 "$here/cue_kicks.py" cue "$cues" 10)
  [ "${hot%.000}" = "$hot_cue" ] || fail "track $n's slot 9 holds $hot, the hot cue at $hot_cue ms expected (cueLoops $cues)"
  [ "${loop%.000}" = 12240 ] || fail "track $n's slot 10 holds $loop, the loop from 12240 ms expected (cueLoops $cues)"
  doc=$(find "$home" -name "t$n.wav.analysis" -print -quit)
  [ -n "$doc" ] || fail "no analysis document of t$n.wav after the import"
  grep -q 'Tempo="125' "$doc" || fail "the analysis document of t$n.wav holds no tempo of 125: $(head -c 400 "$doc")"
done
set_titles=$(query "SELECT group_concat(name, ',') FROM (SELECT m.name FROM PlaylistsTracks t JOIN Music m ON m.id = t.trackID
                    JOIN Playlists p ON p.id = t.playlistID WHERE p.name = 'Mac Set' ORDER BY t.trackNo)")
[ "$set_titles" = "Mac Tune 3,Mac Tune 1" ] || fail "\"Mac Set\" holds $set_titles"
screenshot_window "$home/imported.png"
keep_screenshot "$home/imported.png" mac_collection_imported

#------------------------------------------------------------------------------
# 2. File > "Resolve all missing tracks...": the three listed; the first
#    relocated through the chooser, "Yes" finds the two others.
open_resolver 3 mac_collection_resolver
relocate_first_row "$music"
wait_until 30 resolver_box_open || fail "no question about additional relocations"
press_key Return
all_there() { [ "$(query "SELECT count(*) FROM Music WHERE fullpath LIKE '$music/t_.wav'")" = 3 ]; }
# What follows the "Yes" (the report, then the word that the missing tracks
# are resolved, and the resolver closes) is answered box by box.
resolved() {
  if resolver_box_open; then press_key Return; settle; fi
  all_there && resolver_gone
}
wait_until 90 resolved || fail "after the relocation the paths are $(query "SELECT fullpath FROM Music" | paste -sd '|'); $(resolver_windows) resolver window(s) open"

#------------------------------------------------------------------------------
# 3. Each track on deck A jumps to its first hot cue at "locator1-A".
show_locators
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
row_x=$((cx + 900))
# tone_runs file from to: the loudest of the tones in each 100 ms of the
# stretch, "-" for none above -40 dB; one a line.
tone_runs() {
  local t
  for t in $(awk -v a="$2" -v b="$3" 'BEGIN { for (t = a; t + 0.1 <= b; t += 0.1) printf "%.1f\n", t }'); do
    tone_levels "$1" "$t" "$(awk -v t="$t" 'BEGIN { printf "%.1f", t + 0.1 }')" 220 330 "${tones[@]:1}" \
      | awk '$1 == "tone" && $3 > -40 && (best == "" || $3 > level) { best = $2; level = $3 } END { print (best == "" ? "-" : best) }'
  done
}
for n in 1 2 3; do
  screenshot_id infoSlotA "$home/info_before.png"
  read -r _ y <<<"$(row_point "Mac_Tune_$n")" || fail "no row \"Mac Tune $n\" in view"
  load_row "$y" Load_in_Player_A bpmDisplayA
  info_changed() { screenshot_id infoSlotA "$home/info_now.png" && differs "$home/info_before.png" "$home/info_now.png"; }
  wait_until 60 info_changed || fail "deck A does not show \"Mac Tune $n\""
  start_recording "$home/played$n.wav"
  play A
  let_run 1
  click_id locator1-A
  jumped_at=$(recording_mark) || fail "the recorder did not mark the click"
  record_until "$(awk -v m="$jumped_at" 'BEGIN { print m + 4.5 }')"
  stop_recording
  pause A
  runs=$(tone_runs "$home/played$n.wav" "$(awk -v m="$jumped_at" 'BEGIN { print (m > 1 ? m - 1 : 0) }')" "$(awk -v m="$jumped_at" 'BEGIN { print m + 4.4 }')" | paste -sd ' ')
  echo "track $n, from 1 s before the click: $runs"
  # The opening tone, then the track's own tone for its four beats (1.92 s:
  # 17 to 21 of the 100 ms pieces, those at the edges taken by either), then 330 Hz.
  awk -v own="${tones[$n]}" '{
      state = 0; count = 0
      for (i = 1; i <= NF; i++) {
        if (state == 0 && $i == 220) state = 1
        else if (state == 1 && $i == own) { state = 2; count = 1 }
        else if (state == 2 && $i == own) count++
        else if (state == 2 && $i == 330) { state = 3; break }
      }
      exit !(state == 3 && count >= 17 && count <= 21) }' <<<"$runs" \
    || { keep_file "$home/played$n.wav" "mac_collection_played$n.wav"; fail "deck A did not play \"Mac Tune $n\" from its hot cue at $hot_cue ms: $runs"; }
done
assert_log_lacks "JUCE Assertion" "ThreadSanitizer" "runtime error"
stop_program
echo "a Mac's Traktor collection: three missing tracks with their hot cues, loops and grids, one entry left out and told; relocated, each plays from its hot cue"
