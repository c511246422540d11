#!/usr/bin/env bash
# Two decks played through the mixer in the running program, heard in the
# program's JACK output. Deck A plays a 120 BPM kick pattern under a 440 Hz
# tone, deck B a 126 BPM one under a 660 Hz tone. With the crossfader left
# only deck A's tone is heard, at the level that the track's gain, the channel
# gain, the channel fader, the crossfader curve and the master volume give it
# (within 1 dB), deck B's below -60 dB; in the centre both; right only deck
# B's. Channel A's fader down silences its tone; its low kill lowers what lies
# below 150 Hz (the kicks); the master meter lights with the music and goes
# dark when the decks stop.
#
# The tracks are loaded from their rows' menus ("Load in Player A/B"), played
# with the decks' play buttons; the crossfader, fader and kill are clicked and
# dragged where the skin places them. The recording of a failed step and the
# screenshots are kept in the build's app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
kept_prefix=mix
source "$(dirname "$0")/hearing.sh"

collection="$home/Music/Quorvel/collection.tandrodb"

# write_track file bpm tone seconds: a 16-bit stereo 44.1 kHz WAV file of a
# sine tone of peak 0.25 under kicks (a 50 ms decaying 60 Hz burst of peak
# 0.4: the tempo analysis finds no kick much below the tone) on every beat.
# With the master volume at half its peaks stay below full scale with the gain
# that its analysis gives it, so the output limiter leaves the levels alone.
write_track() {
  python3 - "$@" <<'PY'
import math, struct, sys, wave
path, bpm, tone, seconds, rate = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), 44100
beat = round(rate * 60.0 / bpm)   # whole samples at these tempi, and a tone of whole hertz:
period = beat * rate // math.gcd(beat, rate)   # the sound repeats after this many samples
frames = bytearray()
for i in range(period):
    phase = i % beat
    kick = 0.4 * math.sin(2 * math.pi * 60 * phase / rate) * (1 - phase / (0.05 * rate)) if phase < 0.05 * rate else 0.0
    s = int(round((kick + 0.25 * math.sin(2 * math.pi * tone * i / rate)) * 32767))
    frames += struct.pack("<hh", s, s)
total = int(seconds * rate) * 4
with wave.open(path, "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes((bytes(frames) * (total // len(frames) + 1))[:total])
PY
}
tone_db=-12.04   # 20 log10 (0.25)

# The first start makes the collection; the two tracks go into it before the
# second.
set_window_geometry 0 0 1280 720
start_program
stop_program
[ -f "$collection" ] || fail "no collection was made"
mkdir -p "$home/Music"
write_track "$home/Music/a440.wav" 120 440 120
write_track "$home/Music/b660.wav" 126 660 120
sqlite3 "$collection" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES ('Kicks 440', 'Tester', '$home/Music/a440.wav', 'a440.wav');
                       INSERT INTO Music (name, artist, fullpath, fileName) VALUES ('Kicks 660 under a title long enough to tell', 'Tester', '$home/Music/b660.wav', 'b660.wav');" \
  || fail "the tracks could not be put into the collection"
# The master volume at half: -6.02 dB on everything heard.
set_setting masterVolume 0.5
master_db=-6.02

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
# Each track's row where the program's probe places it ("trackRow:<place>:
# <title>", spaces as "_"), looked up each time before a load: the table may
# order the rows either way, and orders them again when a track's analysis
# changes its row. A look at the screen would tell them apart only once the
# rows are drawn as they now stand.
row_x=$((cx + 900))
row_of() {   # a or b: the y of the middle of that track's row, empty while it is not listed
  local title=Kicks_440
  [ "$1" = b ] && title=Kicks_660_under_a_title_long_enough_to_tell
  awk -v t="$title" '$1 ~ /^trackRow:/ { split($1, f, ":"); if (f[3] == t) { print $3 + int($5 / 2); exit } }' "$probe_file" 2>/dev/null
}
title_shown() {   # y: the title's letters spread the cell's grey
  screenshot "$home/title.png" $((row_x - 20)) $(($1 - 8)) 60 16 \
    && [ "$(convert "$home/title.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
rows_shown() { local a b; a=$(row_of a) b=$(row_of b); [ -n "$a" ] && [ -n "$b" ] && title_shown "$a" && title_shown "$b"; }
wait_until 60 rows_shown || fail "the tracks' rows did not show: $(grep '^trackRow:' "$probe_file" | paste -sd ' ')"

# load_row a|b entry: that track's row's menu entry ("Load_in_Player_A"), once the test
# probe lists it inside the menu that opened (the probe may still hold an
# earlier menu's entries a moment). The menu takes a click only once the
# pointer has been over the entry a moment: the click is repeated (three
# tries) while the menu stays open.
entry_in_menu() {   # entry
  local ox oy ow oh mx my mw mh
  read -r ox oy <<<"$(window_origin menu)"
  read -r ow oh <<<"$(window_size menu)"
  read -r mx my mw mh _ <<<"$(skin_bounds "menu:$1")" || return 1
  [ -n "$ox" ] && [ -n "$ow" ] && [ "$my" -ge "$oy" ] && [ $((my + mh)) -le $((oy + oh)) ] \
    && [ "$mx" -ge "$ox" ] && [ $((mx + mw)) -le $((ox + ow)) ]
}
load_row() {   # a or b, entry
  local y mx my mw mh try
  for try in 1 2 3; do
    y=$(row_of "$1")
    [ -n "$y" ] || step_failed "load_$2" "the probe lists no row of track $1"
    click "$row_x" "$y" 1
    open_menu "$row_x" "$y" 3 || step_failed "load_$2" "the row's menu did not open"
    # The menu is for the row under the pointer: the track's still, once the
    # probe has written the open menu (and the rows as they stand with it).
    [ "$(row_of "$1")" = "$y" ] && break
    [ "$try" = 3 ] && step_failed "load_$2" "track $1's row moved under each click"
    press_key Escape
    wait_until 5 has_no_menu
  done
  wait_until 10 entry_in_menu "$2" || step_failed "load_$2" "the row's menu has no \"$2\": $(menu_entries)"
  read -r mx my mw mh _ <<<"$(skin_bounds "menu:$2")"
  for try in 1 2 3; do
    xdotool mousemove $((mx + mw / 2)) $((my + mh / 2))
    rest_pointer 0.5
    click $((mx + mw / 2)) $((my + mh / 2)) 1
    wait_until 5 has_no_menu && return 0
  done
  step_failed "load_$2" "the row's menu did not close on \"$2\""
}
has_no_menu() { ! has_window_named menu; }
a_analysed() { [ "$(collection_query "SELECT count(*) FROM Music WHERE fileName = 'a440.wav' AND gainDb IS NOT NULL")" = 1 ]; }
load_row a Load_in_Player_A
# Deck A's load analyses its track, which changes its row: deck B's row is
# looked for once that is done.
wait_until 60 a_analysed || step_failed loaded "deck A's track was not analysed: $(collection_query "SELECT name, bpm, gainDb, analysisStatus FROM Music" | paste -sd ' ')"
load_row b Load_in_Player_B
has_window_named "Track Loading Error" && fail "a deck refused its track"

# The master meter is dark before anything plays.
screenshot_meter() { local x y w h; read -r x y w h _ <<<"$(skin_bounds masterVuMeter)"; screenshot "$1" "$x" "$y" "$w" "$h"; }
wait_for_id masterVuMeter || fail "no master meter"
screenshot_meter "$home/meter_silent.png"

# The analysis of a loaded track gives it its gain, which the deck applies.
analysed() { [ "$(collection_query "SELECT count(*) FROM Music WHERE gainDb IS NOT NULL AND bpm > 0")" = 2 ]; }
wait_until 60 analysed || step_failed loaded "the tracks were not analysed: $(collection_query "SELECT name, bpm, gainDb, analysisStatus FROM Music" | paste -sd ' ')"
gain_a=$(collection_query "SELECT gainDb FROM Music WHERE fileName = 'a440.wav'")
gain_b=$(collection_query "SELECT gainDb FROM Music WHERE fileName = 'b660.wav'")

click_id playPauseSlotA
click_id playPauseSlotB
# Both play at once: the crossfader starts in the centre.
both_play() { measure centre && awk -v a="$tone440" -v b="$tone660" 'BEGIN { exit !(a > -40 && b > -40) }'; }
wait_until 30 both_play || step_failed centre "the decks do not both play in the centre"
screenshot_meter "$home/meter_playing.png"

# The channel gain (0.5: unity), the channel fader (1.0) and the mix curve's
# gain of the side in front (1) leave a tone alone: what is heard of it is its
# level in the file, plus the gain that the deck gives the track, plus the
# master volume's.
expect_a=$(awk -v t=$tone_db -v g="$gain_a" -v m=$master_db 'BEGIN { print t + g + m }')
expect_b=$(awk -v t=$tone_db -v g="$gain_b" -v m=$master_db 'BEGIN { print t + g + m }')
echo "expected: 440 Hz $expect_a dB (track gain $gain_a dB), 660 Hz $expect_b dB (track gain $gain_b dB)"
# In the centre the mix curve gives both sides unity, so each tone is heard at
# its level. (At full master volume the two tracks, each brought to the same
# loudness by its gain, add up past full scale where their kicks meet, and
# the output limiter takes a little off both; at half it has nothing to do.)
centre_check() {
  hear "$1" "t440 > e1 - 1 && t440 < e1 + 1 && t660 > e2 - 1 && t660 < e2 + 1" "$2" -v e1="$expect_a" -v e2="$expect_b"
}
centre_check centre "in the centre both tones are heard"

# The crossfader: pressed where it can be taken and dragged past an end;
# a double-click brings it back to the centre.
crossfade left
hear left "t440 > e - 1 && t440 < e + 1 && t660 < -60" \
  "with the crossfader left only deck A's tone is heard, at $expect_a dB" -v e="$expect_a"
xdotool mousemove 5 700
settle
screenshot_window "$home/left.png" && keep_screenshot "$home/left.png" mix_crossfader_left
crossfade right
hear right "t660 > e - 1 && t660 < e + 1 && t440 < -60" \
  "with the crossfader right only deck B's tone is heard, at $expect_b dB" -v e="$expect_b"
crossfade centre
centre_check centre_again "the crossfader's double-click brings both tones back"

# Deck A alone: the crossfader left again.
crossfade left
hear alone "t440 > e - 1 && t660 < -60" "deck A alone again" -v e="$expect_a"
low_on=$below150

# Channel A's low kill: what lies below 150 Hz falls by far more than 20 dB.
# The kill sets the low shelf (200 Hz) to a gain of 0.1, which the shelf's
# cookbook response gives at 200 Hz itself, and squared (-40 dB) well below
# it; at 440 Hz the shelf takes 5.1 dB off.
click_id bassKillA
hear kill "low < before - 20 && t440 > e - 5.1 - 1 && t440 < e - 5.1 + 1" \
  "the low kill lowers below 150 Hz by more than 20 dB (from $low_on dB) and 440 Hz by 5.1 dB" -v before="$low_on" -v e="$expect_a"
click_id bassKillA
hear unkill "low > before - 1" "the low kill switched off gives the lows back" -v before="$low_on"

# Channel A's fader down: deck A is gone.
fader_a down
hear fader_down "t440 < -60" "channel A's fader down silences deck A"
fader_a up
hear fader_up "t440 > e - 1 && t440 < e + 1" "channel A's fader back up (double-click)" -v e="$expect_a"

# The master meter lit while the music played and goes dark when it stops
# (its level falls by half every 0.4 s).
click_id playPauseSlotA
click_id playPauseSlotB
hear stopped "t440 < -60 && t660 < -60" "the stopped decks are silent"
silent_lit=$(lit "$home/meter_silent.png") playing_lit=$(lit "$home/meter_playing.png")
keep_screenshot "$home/meter_playing.png" mix_meter_playing
awk -v s="$silent_lit" -v p="$playing_lit" 'BEGIN { exit !(p > s + 0.02) }' \
  || fail "the master meter did not light with the music (brightness $silent_lit silent, $playing_lit playing)"
meter_dark() {
  screenshot_meter "$home/meter_stopped.png"
  awk -v s="$silent_lit" -v q="$(lit "$home/meter_stopped.png")" 'BEGIN { exit !(q < s + 0.001) }'
}
wait_until 20 meter_dark || { keep_screenshot "$home/meter_stopped.png" mix_meter_stopped
  fail "the master meter stays lit after the music stopped (brightness $(lit "$home/meter_stopped.png"), $silent_lit silent)"; }
stop_program
echo "the mixer shapes what is heard"
