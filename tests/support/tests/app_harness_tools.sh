#!/usr/bin/env bash
# The app-test harness against the running program: the window at a set
# size, the test probe's bounds, a screenshot that shows something drawn,
# the program's JACK outputs recorded and a known tone measured, a file
# dropped on the collection's track table (XDND) reaching the collection
# file, which the harness reads but cannot write, the quit's exit code, and
# at the next start the track's menu listed by the probe, the probe's
# settle counter answering once the menu's Escape has run, a walk of the
# window tree cut short by an X error walked again, and a JACK server that
# has gone started again between two starts.
source "$(dirname "$0")/../app_harness.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
track="$home/Music/a tone+1.wav"
write_silent_wav "$track" 2

start_program
wait_for_geometry "0 0 1280 720" || fail "set_window_geometry: the window is at $(geometry)"
wait_for_layout || fail "probe: the body is at $(skin_bounds body || echo none)"
wait_for_id collection || fail "probe: no collection panel"
skin_bounds "no such id" && fail "probe: bounds of a missing id"

# The collection panel is drawn (its texts and table); a picture of one
# colour is not.
# A panel laid out is painted a moment later.
read -r cx cy cw ch _ <<<"$(skin_bounds collection)"
collection_painted() {
  screenshot "$home/collection.png" "$cx" "$cy" "$cw" "$ch" && [ "$(colour_count "$home/collection.png")" -ge 8 ]
}
wait_until 30 collection_painted
assert_drawn "$home/collection.png" "the collection panel" 8 0.05
convert -size 8x8 'xc:#102030' "$home/plain.png"
[ "$(colour_count "$home/plain.png")" = 1 ] || fail "colour_count: $(colour_count "$home/plain.png") colours in one colour"
[ "$(mean_colour "$home/plain.png")" = "16 32 48" ] || fail "mean_colour: $(mean_colour "$home/plain.png")"
( assert_drawn "$home/plain.png" ) >/dev/null && fail "assert_drawn passed a picture of one colour"

# The program's two outputs, recorded while it plays nothing: silence.
record_output 0.5 "$home/program.wav"
read -r _ channels _ frames _ rate _ rms _ <<<"$(audio_stats "$home/program.wav")"
[ "$channels" = 2 ] && [ "$frames" -ge 22000 ] && [ "$rate" = 44100 ] || fail "the program's recording: $(audio_stats "$home/program.wav")"
[ "$rms" = 0.0000 ] || fail "the idle program plays: $(audio_stats "$home/program.wav")"
# A known tone: a second of it, measured; then recorded in the background.
need_jack_tool
"$TANDRO_JACK_RECORD" tone --name harness_tone --frequency 441 --amplitude 0.5 --channels 1 >"$home/tone.log" 2>&1 &
tone_pid=$!
wait_until 30 grep -q playing "$home/tone.log" || fail "the tone did not start"
record_output 1 "$home/tone.wav" '^harness_tone:'
read -r _ channels _ frames _ _ _ rms _ peak _ frequency <<<"$(audio_stats "$home/tone.wav")"
awk -v r="$rms" -v p="$peak" -v f="$frequency" -v c="$channels" -v n="$frames" \
  'BEGIN { exit !(c == 1 && n == 44100 && r > 0.34 && r < 0.37 && p > 0.49 && p < 0.51 && f > 430 && f < 452) }' \
  || fail "the tone's recording: $(audio_stats "$home/tone.wav")"
# Its level (peak 0.5: -6.02 dB) at its frequency, nothing at another, and
# all of its power below a frequency above it.
levels=$(tone_levels "$home/tone.wav" 0.1 0.9 441 660 below:600 below:300)
awk '$1 == "tone" && $2 == 441 { t = $3 } $1 == "tone" && $2 == 660 { o = $3 }
     $1 == "below" && $2 == 600 { a = $3 } $1 == "below" && $2 == 300 { b = $3 }
     END { exit !(t > -6.12 && t < -5.92 && o < -80 && a > -6.12 && a < -5.92 && b < -60) }' <<<"$levels" \
  || fail "the tone's levels: $levels"
# Started right after another recording (whose log said "recording" too), it
# marks where it has come: the marks grow, reach what was waited for, and
# the file holds at least as much.
start_recording "$home/background.wav" '^harness_tone:'
record_until 0.5
first=$(recording_mark) || fail "recording_mark: no mark"
second=$(recording_mark) || fail "recording_mark: no second mark"
stop_recording
read -r _ channels _ frames _ rate _ <<<"$(audio_stats "$home/background.wav")"
[ "$channels" = 1 ] || fail "the background recording: $(audio_stats "$home/background.wav")"
awk -v a="$first" -v b="$second" -v n="$frames" -v r="$rate" 'BEGIN { exit !(a >= 0.5 && b >= a && n / r >= b) }' \
  || fail "recording_mark: $first s, then $second s, in a recording of $frames frames at $rate"
kill -TERM "$tone_pid"; wait "$tone_pid"
# With --phase the second channel lags the first: a quarter period (25
# frames of 441 Hz at 44.1 kHz) for 90 degrees, so the two are uncorrelated
# as they come and alike once the second is read 25 frames later.
"$TANDRO_JACK_RECORD" tone --name harness_phase --frequency 441 --amplitude 0.5 --channels 2 --phase 90 >"$home/phase.log" 2>&1 &
tone_pid=$!
wait_until 30 grep -q playing "$home/phase.log" || fail "the phased tone did not start"
record_output 0.5 "$home/phase.wav" '^harness_phase:'
kill -TERM "$tone_pid"; wait "$tone_pid"
correlations=$(python3 - "$home/phase.wav" <<'PY'
import array, struct, sys
data = open(sys.argv[1], 'rb').read()
at, frames = 12, None
while at + 8 <= len(data):
    tag, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
    if tag == b'data':
        frames = array.array('f', data[at + 8:at + 8 + size])
        break
    at += 8 + size + (size & 1)
left, right = frames[0::2], frames[1::2]
def corr(shift):
    n = len(left) - 100
    a, b = left[:n], right[shift:shift + n]
    ab = sum(x * y for x, y in zip(a, b)); aa = sum(x * x for x in a); bb = sum(y * y for y in b)
    return ab / (aa * bb) ** 0.5
print('%.3f %.3f' % (corr(0), corr(25)))
PY
)
read -r straight shifted <<<"$correlations"
awk -v s="$straight" -v l="$shifted" 'BEGIN { exit !(s > -0.05 && s < 0.05 && l > 0.99) }' \
  || fail "the phased tone's channels correlate $straight as they come and $shifted read 25 frames apart"

# A track dropped on the track table joins the collection.
wait_until 60 test -f "$collection_file" || fail "no collection file"
[ "$(collection_query "SELECT count(*) FROM Music")" = 0 ] || fail "the new collection has tracks"
drop_files $((cx + cw * 3 / 4)) $((cy + ch * 2 / 3)) "$track"
imported() { [ "$(collection_query "SELECT fullpath FROM Music")" = "$track" ]; }
wait_until 60 imported || fail "the dropped track is not in the collection: $(collection_query "SELECT fullpath FROM Music")"
collection_query "DELETE FROM Music" 2>/dev/null && fail "collection_query wrote to the collection"

[ "$(collection_query "SELECT count(*) FROM Music")" = 1 ] || fail "the collection lost its track"

stop_program
[ -z "$pid" ] || fail "stop_program left the pid"
# Read with its lock gone, and settings written around what the harness set.
[ "$(collection_query "SELECT name FROM Music")" = "a tone+1" ] || fail "after the quit: $(collection_query "SELECT name FROM Music")"
[ "$(setting mainWindowSize)" = "1280 720" ] || fail "the stored size: $(setting mainWindowSize)"


# At the next start the track's row shows in the table (its title's letters
# spread the grey); its menu opens as a window named "menu" whose entries the
# probe lists.
start_program
wait_for_layout || fail "probe: the body is at $(skin_bounds body || echo none)"
row_x=$((cx + 900)) row_y=$((cy + 57))
row_drawn() {
  screenshot "$home/row.png" $((row_x - 20)) $((row_y - 8)) 60 16 \
    && [ "$(convert "$home/row.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
wait_until 60 row_drawn || fail "the dropped track's row did not show"
click "$row_x" "$row_y" 1
open_menu "$row_x" "$row_y" 3 || fail "the row's menu did not open"
first_entry_is_load() { [ "$(menu_entries | head -n 1)" = "Load in Player A" ]; }
wait_until 10 first_entry_is_load || fail "menu_entries: $(menu_entries | paste -sd '|')"
read -r menu_w menu_h <<<"$(window_size menu)"
[ "$menu_w" -gt 0 ] && [ "$menu_h" -gt 0 ] || fail "window_size: \"$menu_w $menu_h\""
click_id "menu:Load_in_Player_A" 3 >/dev/null   # the pointer over the entry; a right click chooses nothing
# settle: once the probe answers, the Escape and what it queued (the menu's
# dismissal) have run and the probe file shows it; each answer advances the
# counter.
[ "$(settle_count)" = 0 ] || fail "settle_count: $(settle_count) before any question"
press_key Escape
settle
[ -z "$(menu_entries)" ] || fail "settle: the probe still lists the menu after the Escape: $(menu_entries | paste -sd '|')"
[ "$(settle_count)" = 1 ] || fail "settle_count: $(settle_count) after the first question"
settle
[ "$(settle_count)" = 2 ] || fail "settle_count: $(settle_count) after the second question"
no_menu() { ! has_window_named menu; }
wait_until 10 no_menu || fail "the menu stayed open"
stop_program

# window_tree: a walk that an X error cut short (a window went while
# xwininfo walked: exit code 1, the windows after it missing) is made again
# and the window after it found; without a display it gives up at once.
stub="$home/stub" && mkdir -p "$stub"
cat >"$stub/xwininfo" <<EOF
#!/bin/sh
if [ ! -f "$stub/walked" ]; then
  : >"$stub/walked"
  echo '     0x200035 "About": ()  400x400+760+340  +760+340'
  echo 'X Error: 9: Bad Drawable: 0x20000a' >&2
  exit 1
fi
echo '     0x200035 "About": ()  400x400+760+340  +760+340'
echo '     0x200004 "SplashScreen": ()  400x200+760+440  +760+440'
EOF
chmod +x "$stub/xwininfo"
through=$(PATH="$stub:$PATH" window_size SplashScreen)
[ "$through" = "400 200" ] && [ -f "$stub/walked" ] || fail "window_tree answered with a walk cut short: the splash is \"$through\""
started=$SECONDS
DISPLAY=:9999 window_tree >/dev/null && fail "window_tree answered without a display"
[ $((SECONDS - started)) -lt 5 ] || fail "window_tree took $((SECONDS - started)) s to give up without a display"

# keep_dummy_jack: a server that answers is kept as it is, quietly; one that
# has gone is said gone and another started, which answers.
first_server=$jack_pid
[ -z "$(keep_dummy_jack)" ] || fail "keep_dummy_jack spoke with the server answering"
keep_dummy_jack
[ "$jack_pid" = "$first_server" ] || fail "keep_dummy_jack replaced a server that answered"
kill "$jack_pid" && wait "$jack_pid" 2>/dev/null
keep_dummy_jack >"$home/keep.txt" || fail "keep_dummy_jack: $(cat "$home/keep.txt")"
grep -q "^the JACK server no longer answers (it ended)" "$home/keep.txt" || fail "keep_dummy_jack said: $(cat "$home/keep.txt")"
[ "$jack_pid" != "$first_server" ] && jack_answers || fail "no new JACK server answers"
echo "the harness works the program"
