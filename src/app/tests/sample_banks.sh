#!/usr/bin/env bash
# A sampler's bank list in the running program: the collection holds a bank
# "Tones" of two 120 BPM samples: a 440 Hz loop on pad 1, synced with the
# sampler clock by speed, and a 660 Hz burst of a quarter second (then
# silence) on pad 2, unsynced, rolling every beat. The bank's "Load to
# Sampler D" in the browser's tree loads sampler D's pads. Sampler C's bank selector
# ("sampleBankSelector1") lists it as "01 - Tones"; choosing it loads the
# pads: "S1P1-Pad" sounds 440 Hz and "S1P2-Pad" 660 Hz in the recorded JACK
# output, pad 2's burst repeating with each beat of the sampler's clock (a
# whole-sample loop would leave the second after the burst silent). A
# changed play mode shows the save button ("saveButton1"); clicking it
# stores the pad's play mode in the bank's row and hides the button again.
# With the clock's tempo typed down to 60 BPM, the synced pad 1 plays at half
# speed: 220 Hz; with its "MT" (master tempo) on it keeps 440 Hz. Pad 2's
# "-Sync" and its loop-size selector ("-RollFqcy": "FULL") are saved into
# the bank with pad 1's master tempo. With the 440 Hz file gone, choosing the bank after a
# restart from a MIDI controller's browse and load controls shows one
# "Loading Error" box; once pad 2's sample is analysed its strip shows its
# peaks.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack_or_skip
set_window_geometry 0 0 1280 1060

start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
write_tone "$home/Music/t440.wav" 440 2
python3 - "$home/Music/t660.wav" <<'PY'
import math, struct, sys, wave
rate = 44100
frames = bytearray()
for i in range(2 * rate):
    s = int(round(0.25 * math.sin(2 * math.pi * 660 * i / rate) * 32767)) if i < rate // 4 else 0
    frames += struct.pack("<hh", s, s)
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(frames))
PY
for f in 440 660; do
  sqlite3 "$collection_file" "INSERT INTO Music (name, artist, bpm, fullpath, fileName)
                              VALUES ('Tone $f', 'Tester', 120, '$home/Music/t$f.wav', 't$f.wav');" || fail "track $f not stored"
done
# Pad 1: warp mode 0 (synced, by speed), the whole sample; pad 2: warp mode
# 2 (unsynced), rolling frequency 5 (one beat).
sqlite3 "$collection_file" "INSERT INTO SampleBanks (name) VALUES ('Tones');
  INSERT INTO SampleTracks (trackID, sampleBankID, padIndex, warpMode, rollingFrequency, playbackMode)
    SELECT m.id, b.id, CASE m.name WHEN 'Tone 440' THEN 1 ELSE 2 END, CASE m.name WHEN 'Tone 440' THEN 0 ELSE 2 END,
           CASE m.name WHEN 'Tone 440' THEN 11 ELSE 5 END, 0
    FROM Music m, SampleBanks b WHERE b.name = 'Tones';" || fail "the bank could not be stored"

open_samplers() {
  is_id_shown S1P1-Pad && return 0
  wait_for_id menuBar || fail "no menu bar shows"
  read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
  open_menu $((mx + 15)) $((my + mh / 2)) || fail "no \"File\" menu"
  press_key Right
  click_menu_entry "Samplers"
  wait_for_id S1P1-Pad 60 || fail "no pad \"S1P1-Pad\" on the screen"
}
pad_point() { local x y w h; read -r x y w h _ <<<"$(skin_bounds "$1")"; echo "$((x + w / 2)) $((y + h / 2))"; }

start_program
wait_for_layout || fail "the skin did not fill the window"
open_samplers
# The bank's own "Load to Sampler D" in the browser's tree: sampler D's bank
# list takes it and its pad 2 shows the bank's second sample.
# The window is tall enough for the tree to show "Sample Banks" under the
# default smart playlists; a closed "Sample Banks" is opened by a double click.
if ! tree_node_point Tones >/dev/null && tree_node_point Sample_Banks >/dev/null; then
  read -r sx sy <<<"$(tree_node_point Sample_Banks)"
  xdotool mousemove "$sx" "$sy"; settle; xdotool click --repeat 2 1
fi
wait_until 20 tree_node_point Tones >/dev/null || fail "the tree shows no bank \"Tones\": $(tree_nodes)"
read -r nx ny <<<"$(tree_node_point Tones)"
open_menu "$nx" "$ny" 3 || fail "the bank's menu did not open"
click_menu_entry "Load to Sampler D"
d_loaded() {
  screenshot_id S2P2-Pad "$home/d2.png" || return 1
  [ "$(convert "$home/d2.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
wait_until 30 d_loaded || fail "sampler D's pad 2 does not show the bank's sample after \"Load to Sampler D\""
screenshot_id sampler2 "$home/sampler_d.png" && keep_screenshot "$home/sampler_d.png" sample_banks_tree_to_d
wait_for_id sampleBankSelector1 || fail "no bank selector \"sampleBankSelector1\""
is_id_shown saveButton1 && fail "the save button shows before any change"
read -r bx by bw bh _ <<<"$(skin_bounds sampleBankSelector1)"
open_menu $((bx + bw / 2)) $((by + bh / 2)) || fail "the bank list did not open"
wait_until 10 is_id_shown "menu:01_-_Tones" || fail "the bank list reads: $(menu_items | paste -sd '|')"
listed=$(menu_items | paste -sd '|')
echo "bank list: $listed"
[[ "$listed" == "New Sample Bank|New Hot Bank >|01 - Tones" ]] || fail "the bank list reads \"$listed\""
screenshot_window "$home/list.png"
keep_screenshot "$home/list.png" sample_banks_list
click_menu_entry "01 - Tones"

screenshot_id sampler1 "$home/empty.png"
bank_loaded() {
  screenshot_id S1P2-Pad "$home/pad2.png" || return 1
  [ "$(convert "$home/pad2.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
wait_until 30 bank_loaded || fail "pad 2 does not show the bank's sample"
has_window_named "Loading Error" && fail "a bank with every file present showed an error"
screenshot_id sampler1 "$home/sampler.png" && keep_screenshot "$home/sampler.png" sample_banks_loaded

# Pad 1 then pad 2, each toggled on and off. Pad 2's start may wait for the
# running clock's next beat (at most half a second); from then on its burst
# comes back every half second, so the stretch from 0.8 s to 1.9 s after the
# click holds bursts, where a whole-sample loop (2 s) would be silent.
read -r p1x p1y <<<"$(pad_point S1P1-Pad)"
read -r p2x p2y <<<"$(pad_point S1P2-Pad)"
start_recording "$home/out.wav"
record_for 1
click "$p1x" "$p1y"; let_run 3; click "$p1x" "$p1y"
record_for 1
click "$p2x" "$p2y"; let_run 3; click "$p2x" "$p2y"
record_for 1
stop_recording
keep_file "$home/out.wav" sample_banks_pads.wav
# level from to hz [file]: the tone's level (dB) in the recording.
level() { tone_levels "${4:-$home/out.wav}" "$1" "$2" "$3" | awk '{ print int($3) }'; }
a440=$(level 2.0 3.5 440); a660_early=$(level 2.0 3.5 660)
b660=$(level 6.4 7.5 660); b440_late=$(level 6.0 7.5 440)
echo "pad 1: 440 Hz $a440 dB, 660 Hz $a660_early dB; pad 2 a second after its start: 660 Hz $b660 dB, 440 Hz $b440_late dB"
[ "$a440" -gt -20 ] || fail "pad 1 did not sound the bank's 440 Hz ($a440 dB)"
[ "$a660_early" -lt -40 ] || fail "660 Hz sounded while only pad 1 played ($a660_early dB)"
[ "$b660" -gt -25 ] || fail "pad 2's burst did not come back with the clock's beat ($b660 dB)"
[ "$b440_late" -lt -40 ] || fail "440 Hz sounded after pad 1 was stopped ($b440_late dB)"

# The clock at 60 BPM: the synced pad 1 plays its 120 BPM sample at half
# speed, an octave down.
click_id bpmEditor1
settle
press_key ctrl+a
type_text 60
press_key Return
settle
# pad_1_sounds name heard-hz silent-hz what: pad 1 clicked on a second into
# a recording (kept as sample_banks_<name>.wav) and off three seconds later;
# in between the first tone sounds and the second does not.
pad_1_sounds() {
  local file="$home/$1.wav" on off
  start_recording "$file"
  record_for 1
  click "$p1x" "$p1y"; let_run 3; click "$p1x" "$p1y"
  record_for 1
  stop_recording
  keep_file "$file" "sample_banks_$1.wav"
  on=$(level 2.0 3.5 "$2" "$file"); off=$(level 2.0 3.5 "$3" "$file")
  echo "pad 1, $4: $2 Hz $on dB, $3 Hz $off dB"
  [ "$on" -gt -25 ] && [ "$off" -lt -40 ] || fail "pad 1, $4, did not sound $2 Hz alone ($2 Hz $on dB, $3 Hz $off dB)"
}
pad_1_sounds slow 220 440 "synced at 60 BPM"

# Pad 1's "MT": at 60 BPM it keeps its key (440 Hz) at half tempo.
click_id S1P1-MT
settle
pad_1_sounds master_tempo 440 220 "synced at 60 BPM with MT"

# Pad 2's sync on and its loop the whole sample (its "-RollFqcy" selector);
# the save keeps pad 1's master tempo (warp mode 1), pad 2's sync (its pitch
# mode, not 2) and its whole-sample loop (rolling frequency 11).
click_id S1P2-Sync
read -r rx ry rw rh _ <<<"$(skin_bounds S1P2-RollFqcy)" || fail "no loop-size selector \"S1P2-RollFqcy\""
open_menu $((rx + rw / 2)) $((ry + rh / 2)) || fail "the loop-size selector did not open"
wait_until 10 is_id_shown "menu:FULL" || fail "the loop sizes read: $(menu_items | paste -sd '|')"
sizes=$(menu_items | paste -sd ' ')
[ "$sizes" = "1/32 1/16 1/8 1/4 1/2 1 2 4 8 16 32 FULL" ] || fail "the loop sizes read \"$sizes\""
click_menu_entry "FULL"
screenshot_id sampler1 "$home/strip.png" && keep_screenshot "$home/strip.png" sample_banks_pad_controls
wait_until 10 is_id_shown saveButton1 || fail "the save button did not show after the pads changed"
click_id saveButton1
settings_of() { collection_query "SELECT group_concat(padIndex || '/' || warpMode || '/' || rollingFrequency, ' ') FROM (SELECT * FROM SampleTracks ORDER BY padIndex)"; }
kept() { [ "$(settings_of)" = "1/1/11 2/1/11" ]; }
wait_until 20 kept || fail "the saved pads are \"$(settings_of)\" (pad/warp mode/rolling frequency)"
stop_program

# The 440 Hz file gone, the bank chosen from a MIDI controller: note 0x20
# moves the bank list's highlight one entry down (opening its menu), note
# 0x21 loads the highlighted bank. One error box, pad 1 empty.
midi_user_document "Test Banks" 4662 <<'XML'
      <input-mappings>
        <mapping>
          <events><midi type="Note" parameter="0x20" channel="0x1"/></events>
          <controls><control alias="fam(Sampler)[0x1].BrowseSampleBankList"/></controls>
          <preset name="Direct Integer Button"><parameters><parameter object="action-0" key="integer" value="1"/></parameters></preset>
        </mapping>
        <mapping>
          <events><midi type="Note" parameter="0x21" channel="0x1"/></events>
          <controls><control alias="fam(Sampler)[0x1].LoadSelectedSampleBank"/></controls>
          <preset name="Trigger Button"><parameters/></preset>
        </mapping>
      </input-mappings>
      <output-mappings/>
XML
# bytes file hex...: writes the bytes to the FIFO in one go.
bytes() { local f=$1; shift; local s=""; for b in "$@"; do s+="\\x$b"; done; printf "$s" >"$f"; }
rm -f "$home/Music/t440.wav"
start_program
wait_for_layout || fail "the skin did not fill the window"
open_samplers
banks_in="$midi/in/Test Banks"
touch "$midi/out/Test Banks"
mkfifo "$banks_in"
# One move opens the list; it closes by itself two seconds after the last move.
bytes "$banks_in" 90 20 7f 80 20 00
wait_until 20 has_window_named menu || fail "the controller's browse did not open the bank list"
no_menu() { ! has_window_named menu; }
stays_for 1 has_window_named menu || fail "the bank list closed within a second of the move"
wait_until 10 no_menu || fail "the bank list stayed open after the browse"
# Three moves (New Sample Bank, New Hot Bank, 01 - Tones), then the load.
bytes "$banks_in" 90 20 7f 80 20 00
wait_until 20 has_window_named menu || fail "the controller's browse did not open the bank list again"
bytes "$banks_in" 90 20 7f 80 20 00 90 20 7f 80 20 00
settle
screenshot_window "$home/browse.png"
keep_screenshot "$home/browse.png" sample_banks_browsed
bytes "$banks_in" 90 21 7f 80 21 00
wait_until 30 has_window_named "Loading Error" || fail "no \"Loading Error\" box for the missing sample"
screenshot_window "$home/error.png"
keep_screenshot "$home/error.png" sample_banks_missing
boxes=$(window_tree | grep -c '"Loading Error"')
[ "$boxes" = 1 ] || fail "$boxes \"Loading Error\" boxes"
press_key Return

# Pad 2's strip stays empty until its sample is analysed ("Analyze" >
# "Analyze All" on its row); then the sample's peaks stretch across it.
wait_until 10 has_no_menu || press_key Escape
screenshot_id S1P2-Pad "$home/unanalysed.png"
keep_screenshot "$home/unanalysed.png" sample_banks_strip_empty
read -r tx ty <<<"$(row_point Tone_660)" || fail "no row \"Tone 660\": $(probe_titles)"
click "$tx" "$ty" 1
open_menu "$tx" "$ty" 3 || fail "the row's menu did not open"
choose_entry Analyze hover
choose_entry Analyze_All
strip_drawn() {
  screenshot_id S1P2-Pad "$home/analysed.png" || return 1
  compare -metric AE "$home/unanalysed.png" "$home/analysed.png" null: 2>/dev/null
  [ $? = 1 ]
}
wait_until 120 strip_drawn || fail "pad 2's strip shows no peaks after the analysis"
settle
screenshot_id S1P2-Pad "$home/analysed.png"
keep_screenshot "$home/analysed.png" sample_banks_strip
stop_program
echo "the bank list loaded the bank's two samples onto their pads, which followed the sampler clock; it saved a changed pad and said once that a sample was missing"
