#!/usr/bin/env bash
# A DJ's first session in one run of the program, watched from outside as
# the step checks watch each step (import.sh, restart.sh, deck_load.sh,
# mix.sh, sync.sh, key_lock.sh, cue.sh hold the details):
#
#  1. a fresh home and a JACK dummy server at 44.1 kHz: the program joins
#     JACK and shows the decks and the mixer;
#  2. a folder of eight files (WAV, MP3, FLAC, Ogg; tagged, one with a
#     non-ASCII name, one cut short, one not audio, and a link to nothing)
#     dropped on "Music", a second folder through File > Import Directory:
#     the rows show as they come, with their tags, the cut file at the
#     length it holds, and a "Files Not Added" warning;
#  3. "Analyze All": the kick tracks' tempi (120, 126, 98, 129.6 BPM) within
#     0.05 BPM, status "EX"; the rows sorted by BPM and by title both ways;
#  4. a quit (SIGTERM, exit code 0) and a new start keep the tracks, tempi,
#     statuses, columns, sort and window size;
#  5. the 120 BPM track onto deck A from its row's menu, the 126 BPM one onto
#     deck B by a drag of its row: both decks show title, artist, tempo,
#     time and waveform;
#  6. both play: the crossfader, channel A's fader and its low kill shape
#     the recorded output as the gains predict; the master meter lights;
#  7. deck B's "SYNC": its kicks come every 500 ms, in phase with deck A's,
#     and its tempo display reads deck A's;
#  8. deck A's pitch at +8 % (the range stored as 8 %, as the skin has no
#     range selector) reads 129.60 BPM; the 440 Hz tone keeps its pitch with
#     key lock and moves to 475.2 Hz without;
#  9. a cue point set while paused: "Cue" takes the deck back there, and
#     after a quit and a new start the track loaded again waits there.
#
# The tracks: deck A's kicks (20 ms, each with a tag tone naming its beat,
# cue_kicks.py) on the left under a 440 Hz tone on the right, deck B's kicks
# on the right under a 660 Hz tone on the left, so that the recording times
# each deck's kicks on its own channel (low-passed below the tones). Every
# wait is bounded by its event; a failed step keeps a screenshot, the
# program's and the server's logs and its recordings in the build's
# app-screenshots folder (first_mix_*). Skipped only where no JACK server
# can start.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
kept_prefix=first_mix
source "$(dirname "$0")/hearing.sh"
source "$(dirname "$0")/deck_checks.sh"
source "$(dirname "$0")/collection_checks.sh"
for tool in sox lame flac oggenc; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
[ -x "${TANDRO_XDND_DROP:-}" ] || fail "TANDRO_XDND_DROP does not name the built tandro_xdnd_drop"

# step n title: the step under way, and how long the one before took.
step_name="" step_began=$SECONDS
step() {
  [ -z "$step_name" ] || echo "== step $step_name took $((SECONDS - step_began)) s"
  step_name=$1 step_began=$SECONDS
  touch "$home/step_began"
  echo "== step $1: $2 (at $SECONDS s)"
}
# on_failure: what the failed step shows is kept: the window, the logs and
# the recordings made in the step.
on_failure() {
  [ -n "$kept" ] || return 0
  mkdir -p "$kept"
  local name="${kept_prefix}_step${step_name}" file
  screenshot_window "$home/failed.png" && keep_screenshot "$home/failed.png" "${name}_failed"
  cp "$app_log" "$kept/$name.log" 2>/dev/null
  cp "$home/jackd.log" "$kept/$name.jackd.log" 2>/dev/null
  for file in "$home"/*.wav; do
    [ "$file" -nt "$home/step_began" ] && cp "$file" "$kept/${name}_$(basename "$file")"
  done
  echo "kept in $kept: $name*"
}

# The files.
crate="$home/Crate" second="$home/Second Crate" work="$home/work"
mkdir -p "$crate" "$second/deep" "$work"
write_track() { python3 "$here/cue_kicks.py" write "$@" --kick-ms 20 || fail "writing $1 failed"; }
write_track "$crate/kicks120.wav" 120 120 --side L --tone 440
write_track "$crate/kicks126.wav" 126 120 --side R --tone 660 --no-tags
write_track "$work/kicks98.wav" 98 30 --no-tags
flac --silent -T TITLE="kicks98" -T ARTIST="Flac Artist" -o "$crate/kicks98.flac" "$work/kicks98.wav"
tone() { sox -q -n -r 44100 -c 2 -b 16 "$1" synth "$2" sine "$3"; }
tone "$work/a.wav" 4 550 && lame --quiet --tt "Lame Title" --ta "Lame Artist" "$work/a.wav" "$crate/m1.mp3"
tone "$work/c.wav" 4 770 && oggenc --quiet -t "Ogg Title" -a "Ogg Artist" -o "$crate/o1.ogg" "$work/c.wav"
tone "$work/d.wav" 4 880 && flac --silent -T TITLE="Déjà Vu" -T ARTIST="Zoë Ångström" -o "$crate/Café Noël.flac" "$work/d.wav"
# Ten seconds by its header, three in the file.
tone "$work/long.wav" 10 330 && head -c $((44 + 3 * 44100 * 4)) "$work/long.wav" >"$crate/Cut Short.wav"
printf 'Liner notes, not sound.\n' >"$crate/notes.mp3"
ln -s "$crate/moved away.ogg" "$crate/gone away.ogg"
write_track "$second/kicks1296.wav" 129.6 30 --no-tags
tone "$work/e.wav" 2 990 && oggenc --quiet -t "Second Title" -a "Second Artist" -o "$second/deep/inner.ogg" "$work/e.wav"
tracks=9
tempi=(kicks120=120 kicks126=126 kicks98=98 kicks1296=129.6)

# The window is tall enough for the table to show every row; the master
# volume at half (-6.02 dB), so that the output limiter has nothing to do
# with both decks in the centre; the decks' pitch range 8 % (range 2 of 4,
# 6, 8, 10, 16, 32 and 100 %).
set_window_geometry 0 0 1280 820
set_setting masterVolume 0.5
master_db=-6.02
set_setting pitchRangePlayerAv2 2

#------------------------------------------------------------------------------
step 1 "the program starts, joins JACK and shows the decks and the mixer"
start_program
wait_for_layout || fail "the skin did not fill the window"
for id in playPauseSlotA playPauseSlotB waveformZoneA waveformZoneB bpmDisplayA bpmDisplayB \
          crossfader faderA faderB masterVuMeter collection; do
  wait_for_id "$id" || fail "the window shows no \"$id\""
done
joined() { JACK_NO_START_SERVER=1 timeout 10 jack_lsp 2>/dev/null | grep -q '^TandroDeck:out_1$'; }
wait_until 60 joined || fail "the program has no output ports on the JACK server"
screenshot_window "$home/started.png" && keep_screenshot "$home/started.png" first_mix_started
wait_until 60 test -f "$collection_file" || fail "no collection file"
count() { collection_query "SELECT count(*) FROM Music"; }
[ "$(count)" = 0 ] || fail "the new collection has tracks"

#------------------------------------------------------------------------------
step 2 "import: a folder dropped on \"Music\", another through File > Import Directory"
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
drop_files $((cx + 90)) $((cy + 35)) "$crate"
close_not_added first_mix_files_not_added
seven() { [ "$(count)" = 7 ]; }
wait_until 30 seven || fail "the collection holds $(count) tracks after the drop, 7 expected"
# The rows show without the node being chosen again.
wait_until 30 shows_rows 7 || fail "the table shows \"$(probe_titles)\" after the drop, 7 rows expected"
check_tags "Café Noël.flac=Déjà Vu/Zoë Ångström
Cut Short.wav=Cut Short/
kicks120.wav=kicks120/
kicks126.wav=kicks126/
kicks98.flac=kicks98/Flac Artist
m1.mp3=Lame Title/Lame Artist
o1.ogg=Ogg Title/Ogg Artist"
check_length "Cut Short.wav" 3
import_directory "$second"
# The import ends: every track is in and its progress window (modal) gone.
all_in() { [ "$(count)" = "$tracks" ] && no_progress_window; }
wait_until 60 all_in || fail "after File > Import Directory the collection holds $(count) tracks, $tracks expected"
wait_until 30 shows_rows "$tracks" || fail "the table shows \"$(probe_titles)\" after the second import"
[ "$(collection_query "SELECT artist FROM Music WHERE fileName = 'inner.ogg'")" = "Second Artist" ] \
  || fail "the second folder's inner Ogg file lost its tags"
screenshot_window "$home/imported.png" && keep_screenshot "$home/imported.png" first_mix_imported

#------------------------------------------------------------------------------
step 3 "analysis, and the rows sorted by BPM and by title"
analyse_all "$tracks"
check_tempi "${tempi[@]}"
hide_column Artwork artwork
hide_column Genre genre
header_cell bpm >/dev/null || fail "the BPM column does not show: $(probe_columns)"
# in_order title...: the table shows these rows in this order (the others
# anywhere between).
in_order() { probe_titles | tr ' ' '\n' | grep -x -F "$(printf '%s\n' "$@")" | paste -sd ' ' | grep -qx "$*"; }
sort_by bpm forwards
wait_until 10 in_order kicks98 kicks120 kicks126 kicks1296 || fail "sorted by BPM ascending: $(probe_titles)"
sort_by bpm backwards
wait_until 10 in_order kicks1296 kicks126 kicks120 kicks98 || fail "sorted by BPM descending: $(probe_titles)"
sort_by name forwards
wait_until 10 in_order kicks120 kicks126 kicks1296 kicks98 || fail "sorted by title ascending: $(probe_titles)"
sort_by name backwards
wait_until 10 in_order kicks98 kicks1296 kicks126 kicks120 || fail "sorted by title descending: $(probe_titles)"
titles_before=$(probe_titles) columns_before=$(probe_columns) geometry_before=$(geometry)

#------------------------------------------------------------------------------
step 4 "quit with SIGTERM and start again"
stop_program
start_program
wait_for_layout || fail "the skin did not fill the window after the restart"
wait_until 60 shows_rows "$tracks" || fail "after the restart the table shows \"$(probe_titles)\""
wait_until 10 shows_sort name:backwards || fail "after the restart the sort is \"$(probe_sort)\", not by title descending"
[ "$(probe_titles)" = "$titles_before" ] || fail "after the restart the rows are \"$(probe_titles)\", not \"$titles_before\""
[ "$(probe_columns)" = "$columns_before" ] || fail "after the restart the columns are \"$(probe_columns)\", not \"$columns_before\""
[ "$(geometry)" = "$geometry_before" ] || fail "after the restart the window is $(geometry), not $geometry_before"
analysed_count "$tracks" || fail "after the restart the statuses are $(collection_query "SELECT name, analysisStatus FROM Music" | paste -sd ' ')"
check_tempi "${tempi[@]}"

#------------------------------------------------------------------------------
step 5 "deck A from the track menu, deck B by a drag of its row"
# row_at title: sets row_x and row_y to a point of that row's title cell.
row_at() { read -r row_x row_y <<<"$(row_point "$1")" && [ -n "$row_y" ] || fail "no row \"$1\" in view: $(probe_titles)"; }
empty_displays A
empty_displays B
wait_for_id masterVuMeter || fail "no master meter"
screenshot_id masterVuMeter "$home/meter_silent.png"
row_at kicks120
load_row "$row_y" Load_in_Player_A bpmDisplayA
wait_until 60 shows_track A || { keep_deck A first_mix_deck; fail "deck A shows no track after \"Load in Player A\""; }
row_at kicks126
drag_row_onto_deck "$row_y" B
wait_until 60 shows_track B || { keep_deck B first_mix_deck; fail "deck B shows no track after its row was dragged onto it"; }
keep_deck A first_mix_deck
keep_deck B first_mix_deck
has_window_named "Track Loading Error" && fail "a deck refused its track"
differs "$home/loaded_infoSlotA.png" "$home/loaded_infoSlotB.png" || fail "both decks show the same title"

#------------------------------------------------------------------------------
step 6 "both decks play through the mixer"
gain_a=$(collection_query "SELECT gainDb FROM Music WHERE fileName = 'kicks120.wav'")
gain_b=$(collection_query "SELECT gainDb FROM Music WHERE fileName = 'kicks126.wav'")
# Each tone sounds on one channel of two at peak 8000/32768 (-12.25 dB), so
# the channels' mean is 3.01 dB lower; the track's gain and the master
# volume's come on top (the channel gain, the fader and the crossfader side
# in front give unity).
expect_a=$(awk -v g="$gain_a" -v m=$master_db 'BEGIN { print -12.25 - 3.01 + g + m }')
expect_b=$(awk -v g="$gain_b" -v m=$master_db 'BEGIN { print -12.25 - 3.01 + g + m }')
echo "expected: 440 Hz $expect_a dB (track gain $gain_a dB), 660 Hz $expect_b dB (track gain $gain_b dB)"
play A
play B
hear centre "t440 > a - 1 && t440 < a + 1 && t660 > b - 1 && t660 < b + 1" \
  "in the centre both tones are heard" -v a="$expect_a" -v b="$expect_b"
screenshot_id masterVuMeter "$home/meter_playing.png"
crossfade left
hear left "t440 > a - 1 && t440 < a + 1 && t660 < -60" \
  "with the crossfader left only deck A's tone is heard, at $expect_a dB" -v a="$expect_a"
low_on=$below150
click_id bassKillA
hear kill "low < before - 20" "channel A's low kill lowers below 150 Hz by more than 20 dB (from $low_on dB)" -v before="$low_on"
click_id bassKillA
hear unkill "low > before - 1" "the low kill switched off gives the lows back" -v before="$low_on"
fader_a down
hear fader_down "t440 < -60" "channel A's fader down silences deck A"
fader_a up
hear fader_up "t440 > a - 1 && t440 < a + 1" "channel A's fader back up (double-click)" -v a="$expect_a"
crossfade right
hear right "t660 > b - 1 && t660 < b + 1 && t440 < -60" \
  "with the crossfader right only deck B's tone is heard, at $expect_b dB" -v b="$expect_b"
crossfade centre
hear centre_again "t440 > a - 1 && t440 < a + 1 && t660 > b - 1 && t660 < b + 1" \
  "the crossfader's double-click brings both tones back" -v a="$expect_a" -v b="$expect_b"
silent_lit=$(lit "$home/meter_silent.png") playing_lit=$(lit "$home/meter_playing.png")
keep_screenshot "$home/meter_playing.png" first_mix_meter_playing
awk -v s="$silent_lit" -v p="$playing_lit" 'BEGIN { exit !(p > s + 0.02) }' \
  || fail "the master meter did not light with the music (brightness $silent_lit silent, $playing_lit playing)"

#------------------------------------------------------------------------------
step 7 "deck B's SYNC"
# kicks mode...: kick_timing.py on the recording low-passed at 150 Hz, below
# the tracks' tones.
kicks() { python3 "$here/kick_timing.py" --lowpass 150 "$@"; }
# steady from to: deck B's kicks (the right channel) timed against deck A's,
# which come at a steady rate (kick_timing.py --steady: the recorder runs
# without real-time priority, and on a loaded machine it can miss a JACK
# period; deck A's gaps show where); sets period and kept.
steady() {
  kicks --steady "$home/sync.wav" "$1" "$2" >"$home/steady"
  read -r _ period _ kept_kicks _ <"$home/steady"
  echo "[$1 s, $2 s] deck B: $(head -n 1 "$home/steady"), gaps $(tail -n +2 "$home/steady" | paste -sd ' ')"
}
digits bpmDisplayA "$home/tempoA.png"
digits bpmDisplayB "$home/tempoB_before.png"
same_picture "$home/tempoA.png" "$home/tempoB_before.png" && fail "decks A and B showed one tempo before the sync"
# One recording from 2 s before the click to 4 s after it.
record_click "$home/sync.wav" syncB
at=$clicked_at
after=$(awk -v t="$at" 'BEGIN { print t + 1 }') until=$(awk -v t="$at" 'BEGIN { print t + 4 }')
echo "SYNC clicked at $at s into the recording"
a_gap=$(kicks --gaps "$home/sync.wav" 0 | sort -n | awk '{ g[NR] = $1 } END { print (NR ? g[int((NR + 1) / 2)] : 0) }')
awk -v g="$a_gap" 'BEGIN { exit !(g > 499.5 && g < 500.5) }' || fail "deck A does not play its 120 BPM kicks (median gap $a_gap ms)"
steady 0 "$(awk -v t="$at" 'BEGIN { print t - 0.3 }')"
awk -v p="$period" 'BEGIN { exit !(p > 475.7 && p < 476.7) }' || fail "before SYNC deck B does not play its 126 BPM kicks ($period ms)"
steady "$after" "$until"
awk -v p="$period" -v n="$kept_kicks" 'BEGIN { exit !(p > 499 && p < 501 && n >= 4) }' \
  || fail "after SYNC deck B's kicks come every $period ms ($kept_kicks kicks), not every 500 ms"
offset=$(kicks --offset "$home/sync.wav" "$after" "$until")
echo "after SYNC: $offset"
read -r _ _ _ worst _ <<<"$offset"
awk -v w="$worst" 'BEGIN { exit !(w >= -10 && w <= 10) }' || fail "after SYNC deck B's kicks are $worst ms from deck A's"
settle
digits bpmDisplayB "$home/tempoB.png"
same_picture "$home/tempoA.png" "$home/tempoB.png" || fail "after SYNC deck B's tempo display differs from deck A's"
screenshot_window "$home/synced.png" && keep_screenshot "$home/synced.png" first_mix_synced

#------------------------------------------------------------------------------
step 8 "deck A's pitch at +8 %, with key lock and without"
pause B
# The slider pulled below its end: +8 % (the deck plays faster downwards).
read -r x y w h _ <<<"$(skin_bounds pitchSliderA)"
drag $((x + w / 2)) $((y + h / 2)) $((x + w / 2)) $((y + h + 60))
faster() { digits bpmDisplayA "$home/tempo_faster.png" && ! same_picture "$home/tempoA.png" "$home/tempo_faster.png" >/dev/null; }
wait_until 10 faster || fail "deck A's tempo display did not change with the pitch"
listen key_lock
near "$tone" 440 0.01 || fail "at +8 % with key lock the tone is at $tone Hz, not 440 Hz"
click_id pitchModeA   # HYBRID
nudge
settle
click_id pitchModeA   # SPEED: key lock off
nudge
listen speed
near "$tone" 475.2 0.005 || fail "at +8 % without key lock the tone is at $tone Hz, not 475.2 Hz"
screenshot_window "$home/faster.png" && keep_screenshot "$home/faster.png" first_mix_faster
# That the display reads 129.60 is seen at the end, against deck B's display
# of a track analysed at 129.6 BPM.

#------------------------------------------------------------------------------
step 9 "a cue point set while paused, and kept across a restart"
click_id pitchResetA
back_at_120() { digits bpmDisplayA "$home/tempo_reset.png" && same_picture "$home/tempoA.png" "$home/tempo_reset.png" >/dev/null; }
wait_until 10 back_at_120 || fail "the pitch reset did not bring deck A back to its track's tempo"
segment_options=(--channel 0 --kick-ms 20) cue_track=kicks120.wav
start_recording "$home/cue.wav"
record_for 1
pause A
wait_until 20 stands_still A || fail "deck A's time still runs after the pause"   # the paused deck arms its cue button
click_id cuePauseSlotA           # sets the cue point here
wait_until 20 has_stored_cue || fail "the collection file holds no cue point after \"Cue\""
cue=$(stored_cue)
start_playing A
let_run 2
press cuePauseSlotA playPauseSlotA   # back to the cue point, paused
record_for 0.5                   # the paused deck's silence between two stretches
play_last_stretch A
stretches "$home/cue.wav" 3
printf '  %s\n' "${found[@]}"
# The cue point lies on a beat (the grid's, every 500 ms from 0).
beat=$(awk -v c="$cue" 'BEGIN { b = c / 500; n = int(b + 0.5); if ((b - n) * 500 > 30 || (n - b) * 500 > 30) exit 1; print n % 8 }') \
  || fail "the cue point $cue ms does not lie on a beat"
check_segment "$home/cue.wav" "${found[1]}" "$beat"
check_segment "$home/cue.wav" "${found[2]}" "$beat"
# Both decks stopped: the master meter goes dark (its level halves every 0.4 s).
meter_dark() {
  screenshot_id masterVuMeter "$home/meter_stopped.png"
  awk -v s="$silent_lit" -v q="$(lit "$home/meter_stopped.png")" 'BEGIN { exit !(q < s + 0.001) }'
}
wait_until 20 meter_dark || fail "the master meter stays lit after the music stopped"
echo "cue point set at $cue ms and returned to (at $SECONDS s)"
stop_program
[ "$(stored_cue)" = "$cue" ] || fail "after the quit the collection file holds the cue point $(stored_cue), not $cue"
start_program
wait_for_layout || fail "the skin did not fill the window after the second restart"
wait_until 60 shows_rows "$tracks" || fail "after the second restart the table shows \"$(probe_titles)\""
row_at kicks120
load_row "$row_y" Load_in_Player_A bpmDisplayA
echo "loaded again after the restart (at $SECONDS s)"
screenshot_id timeA "$home/time.png" && keep_screenshot "$home/time.png" first_mix_cue_point_time
start_recording "$home/cue_after_restart.wav"
play_last_stretch A
stretches "$home/cue_after_restart.wav" 1
printf '  %s\n' "${found[@]}"
check_segment "$home/cue_after_restart.wav" "${found[0]}" "$beat"
echo "the track waited at its cue point (at $SECONDS s)"
# The pitch step's +8 % against a display of 129.6 BPM.
row_at kicks1296
load_row "$row_y" Load_in_Player_B bpmDisplayB
digits bpmDisplayB "$home/tempo_1296.png"
same_picture "$home/tempo_faster.png" "$home/tempo_1296.png" \
  || fail "at +8 % deck A's tempo display did not show what deck B shows for a 129.6 BPM track (129.60)"
stop_program
step end ""
echo "the first session: imported, analysed, kept, loaded, mixed, synced, pitched and cued in $SECONDS s"
