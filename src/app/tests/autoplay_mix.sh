#!/usr/bin/env bash
# Autoplay mixes the Autoplay list in the running program, heard in its JACK
# output. Two 20-second tracks, a 440 Hz and a 660 Hz tone, are selected in
# the track list and put into the Autoplay list from their menu ("Add to
# Autoplay"). A MIDI pad whose user document maps note 0x10 to
# "fam(Tracker).AutoplayStartStop" starts autoplay. The recording then
# holds the first track's tone alone, both tones during the crossfade of the
# fade time (set to 4 s on the list's bar) at the first track's end, from
# 16 s to 20 s into it (each edge within 0.5 s), then the second tone alone. While autoplay runs
# the rows' "Load in Player A" is disabled; after the crossfade deck A, which
# played the first track, shows no track again.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
kept_prefix=autoplay
source "$(dirname "$0")/hearing.sh"
source "$(dirname "$0")/deck_checks.sh"
source "$(dirname "$0")/row_menus.sh"
source "$(dirname "$0")/collection_checks.sh"
on_failure() { grep -i "autoplay\|midi\|controller\|mapping" "$app_log" | tail -20; ls -l "$home/midi/in" "$home/midi/out" 2>/dev/null; }

collection="$home/Music/Quorvel/collection.tandrodb"

midi_user_document "Autoplay Pad" 4661 <<'XML'
      <input-mappings>
        <mapping>
          <events><midi type="Note" parameter="0x10" channel="0x1"/></events>
          <controls><control alias="fam(Tracker).AutoplayStartStop"/></controls>
          <preset name="Toggler Button"><parameters/></preset>
        </mapping>
      </input-mappings>
      <output-mappings>
        <mapping>
          <control alias="fam(Tracker).AutoplayStartStop" value="true"/>
          <midi type="Note" parameter="0x10" channel="0x1" value="127"/>
        </mapping>
      </output-mappings>
XML

set_window_geometry 0 0 1280 720
start_program
stop_program
[ -f "$collection" ] || fail "no collection was made"
mkdir -p "$home/Music"
write_tone "$home/Music/t440.wav" 440 20
write_tone "$home/Music/t660.wav" 660 20
sqlite3 "$collection" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES ('Tone 440', 'Tester', '$home/Music/t440.wav', 't440.wav');
                       INSERT INTO Music (name, artist, fullpath, fileName) VALUES ('Tone 660', 'Tester', '$home/Music/t660.wav', 't660.wav');" \
  || fail "the tracks could not be put into the collection"

start_program
wait_for_layout || fail "the skin did not fill the window"
table_rows
empty_displays A

# Both rows selected and their menu's "Add to Autoplay".
select_rows 1 2
open_row_menu 2 || step_failed menu "the rows' menu did not open"
choose Add_to_Autoplay

# The list's bar: a 4-s fade.
open_autoplay_list
wait_until 20 shows_titles "Tone_440 Tone_660" || fail "the autoplay list shows \"$(probe_titles)\""
set_fade_time 4

# The pad comes: its all-off burst tells that the program found it.
hex() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
has_bytes() { [[ "$(hex "$1")" == *"$2"* ]]; }
pad_in="$midi/in/Autoplay Pad" pad_out="$midi/out/Autoplay Pad"
touch "$pad_out"
mkfifo "$pad_in"
wait_until 10 has_bytes "$pad_out" "90 10 00" || fail "the pad was not found: \"$(hex "$pad_out")\""

start_recording "$home/autoplay.wav"
printf '\x90\x10\x7f' >"$pad_in"
printf '\x80\x10\x00' >"$pad_in"

# While autoplay runs a deck is not loaded by hand.
autoplay_loaded_a() { screenshot_id infoSlotA "$home/infoSlotA_now.png" && ! same_picture "$home/empty_infoSlotA.png" "$home/infoSlotA_now.png" >/dev/null; }
wait_until 30 autoplay_loaded_a || step_failed autoplay "autoplay put no track on deck A"
read -r x y <<<"$(row_point Tone_660)" || fail "no row \"Tone 660\": $(probe_titles)"
open_menu "$x" "$y" 3 || step_failed menu "the row's menu did not open while autoplay runs"
load_a_listed() { menu_entries | grep -q "^Load in Player A"; }
wait_until 10 load_a_listed || true
entries=$(menu_entries)
press_key Escape
wait_until 5 menu_gone || press_key Escape
grep -qx "Load in Player A (disabled)" <<<"$entries" \
  || step_failed busy "\"Load in Player A\" is not disabled while autoplay runs: $(tr '\n' ',' <<<"$entries")"

record_for 29
stop_recording

# The levels of both tones in each quarter second of the recording; where
# the first tone starts, where the other comes in and where the first is gone
# (heard: above -50 dB).
levels="$home/autoplay.levels"
level_table "$home/autoplay.wav" 33 440 660 >"$levels"
keep_recording "$home/autoplay.wav"
keep_recording "$levels"
first=440 fc=2 sc=3
awk '$2 > -50 || $3 > -50 { exit !($3 > $2) }' "$levels" && first=660 fc=3 sc=2
read -r start mix_in first_out <<<"$(heard_edges "$levels" "$fc" "$sc")"
echo "first $first Hz from $start s; the other comes in at $mix_in s; $first Hz last heard until $first_out s"
[ -n "$start" ] || step_failed autoplay "autoplay played nothing"
[ -n "$mix_in" ] || step_failed autoplay "the second track never came in"
within() { awk -v v="$1" -v e="$2" -v tol="$3" 'BEGIN { exit !(v >= e - tol && v <= e + tol) }'; }
mix_at=$(awk -v s="$start" -v m="$mix_in" 'BEGIN { print m - s }')
out_at=$(awk -v s="$start" -v o="$first_out" 'BEGIN { print o - s }')
within "$mix_at" 16 0.5 || step_failed autoplay "the crossfade began ${mix_at} s into the first track, not at 16 s"
within "$out_at" 20 0.5 || step_failed autoplay "the first track was heard until ${out_at} s, not 20 s"
# Alone before, both in the middle of the fade, then alone after (the other
# tone below -40 dB: a dropout of the dummy sound server on a loaded machine
# may leave a trace of it in one stretch).
alone_before=$(awk -v s="$start" -v c="$sc" '$1 >= s + 1 && $1 < s + 15 { if ($c > -40) bad++ } END { print bad + 0 }' "$levels")
both=$(awk -v s="$start" '$1 >= s + 17 && $1 < s + 19 { if ($2 < -40 || $3 < -40) bad++ } END { print bad + 0 }' "$levels")
alone_after=$(awk -v s="$start" -v f="$fc" -v c="$sc" '$1 >= s + 21 && $1 < s + 28 { if ($f > -40 || $c < -30) bad++ } END { print bad + 0 }' "$levels")
[ "$alone_before" = 0 ] || step_failed autoplay "the first track was not heard alone before the crossfade"
[ "$both" = 0 ] || step_failed autoplay "both tracks were not heard during the crossfade"
[ "$alone_after" = 0 ] || step_failed autoplay "the second track was not heard alone after the crossfade"

# Deck A played the first track (both decks were empty: autoplay starts on
# deck A) and is empty again after the crossfade.
screenshot_id infoSlotA "$home/after_infoSlotA.png"
same_picture "$home/empty_infoSlotA.png" "$home/after_infoSlotA.png" \
  || { keep_screenshot "$home/after_infoSlotA.png" autoplay_infoSlotA; fail "deck A still shows a track after the crossfade"; }
screenshot_window "$home/autoplay.png" && keep_screenshot "$home/autoplay.png" autoplay_window
stop_program
echo "autoplay mixed the list track after track"
