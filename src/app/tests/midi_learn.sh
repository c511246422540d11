#!/usr/bin/env bash
# Learning a MIDI controller on Preferences > MIDI (TANDRO_MIDI_SETTINGS_MODE=0),
# with a track on deck A. The stand-in pair "Test Knob" has a user document
# that maps note 0x10 to deck A's "Play / Pause" and notes 0x20 and CC 0x21
# to its "Combo Jog" (through "Touch"). On its
# tab, "+" on that row opens "MIDI control mapping for ..."; note 0x30 sent
# by the knob shows "MIDI event: " with the note, and only the Note presets
# of a logic control are listed (two painted rows, the first selected).
# "Toggler Button" and "OK" store the mapping: note 0x30 then starts deck A
# (its tone in the JACK output) and a second one stops it. "+" on deck A's
# "Combo Jog" opens "Complex midi control mapping for ..."; note 0x31 (the
# jog's touch) and CC 0x32 (its turn) give two rows; with "Touch" chosen and
# "Touch" and "Move" given to them in the "Control" column, "OK" stores one
# mapping of both events: holding 0x31 stops the playing deck's sound,
# releasing it lets it play on. The knob's document in "Controllers/Midi"
# holds both mappings, and after a restart both still work. The dialogs are
# kept as pictures in the build's app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
export TANDRO_MIDI_SETTINGS_MODE=0
on_failure() {
  screenshot "$home/failure.png" && keep_screenshot "$home/failure.png" midi_learn_failure
  keep_file "$app_log" midi_learn_app.log
  keep_file "$probe_file" midi_learn_probe.txt
  grep -i "midi\|controller\|mapping" "$app_log" | tail -20
  grep "^part:\|^text:" "$probe_file" | cut -d" " -f1 | tr "\n" " " | tail -c 3000
  window_tree | grep -i mapping
}

midi_user_document "Test Knob" 4671 <<'XML'
      <input-mappings>
        <mapping>
          <events><midi type="Note" parameter="0x10" channel="0x1"/></events>
          <controls><control alias="fam(Player)[0x1].PlayPause"/></controls>
          <preset name="Toggler Button"><parameters/></preset>
        </mapping>
        <mapping>
          <events><midi type="Note" parameter="0x20" channel="0x1"/><midi type="CC" parameter="0x21" channel="0x1"/></events>
          <controls><control alias="fam(Player)[0x1].ComboJog"/></controls>
          <preset name="Touch"><parameters/></preset>
        </mapping>
      </input-mappings>
      <output-mappings/>
XML
knob_document="$XDG_CONFIG_HOME/Quorvel/Tandro DJ Kv/Controllers/Midi/Test Knob.mappings"

set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
write_tone "$home/Music/tone.wav" 440 120
title="Tandro DJ Kv Preferences"
probe_id="window:${title// /_}"

# learn_window prefix: the name of the top-level window that starts with it.
learn_window() {
  window_tree | sed -n "s/^ *0x[0-9a-f]* \"\($1.*\)\": (.*/\1/p" | head -n 1
}
has_learn_window() { [ -n "$(learn_window "$1")" ]; }
keep_window() {   # window name, picture name
  local x y w h
  read -r x y <<<"$(window_origin "$1")"
  read -r w h <<<"$(window_size "$1")"
  [ -n "$x" ] || return 1
  screenshot "$home/$2.png" "$x" "$y" "$w" "$h"
  keep_screenshot "$home/$2.png" "midi_learn_$2"
}
# The deck's tone in a second and a half of the output.
loudest() {
  record_output 1.5 "$home/$1.wav"
  tone_levels "$home/$1.wav" 0.2 1.5 440 | awk '$1 == "tone" { print $3 }'
}
plays() { local d; d=$(loudest "$1") && awk -v d="$d" 'BEGIN { exit !(d > -40) }'; }
silent() { local d; d=$(loudest "$1") && awk -v d="$d" 'BEGIN { exit !(d < -60) }'; }
# Bytes of the knob, written with a deadline (the FIFO may have no reader).
knob() { local s="" b; for b in "$@"; do s+="\\x$b"; done; timeout 5 bash -c 'printf "$1" >"$2"' _ "$s" "$knob_in"; }
# The mapping element of the document that holds the text.
mapping_with() { awk -v t="$1" '/<mapping>/ { m = "" } { m = m $0 "\n" } /<\/mapping>/ && index(m, t) { printf "%s", m }' "$knob_document"; }

# The preset list: rows start below the "Available Presets" title.
# preset_runs: the runs of equal rows top to bottom, one a line: "O" for the
# orange (selected) row or "W" for white ones, their top's screen y and
# their height, read down a column of pixels below the list's title.
preset_runs() {
  screenshot "$home/pcol.png" $((lx + 4)) "$ly" 1 220
  convert "$home/pcol.png" txt:- | awk -F'[(),: ]+' -v top="$ly" '
      function flush() { if (n >= 12 && last != "-") print last, top + start, n }
      NR > 1 { y = $2; r = $3 + 0; g = $4 + 0; b = $5 + 0
        k = (r > 240 && g > 150 && g < 180 && b < 20) ? "O" : ((r > 240 && g > 240 && b > 240) ? "W" : "-")
        if (k == last) n++; else { flush(); last = k; n = 1; start = y } }
      END { flush() }'
}
# preset_rows: the runs with their number of rows (the selected row's
# height is one row), e.g. "O1W5"; row_y k: the middle of the k-th row.
preset_rows() { preset_runs | awk '{ k[NR] = $1; n[NR] = $3 } $1 == "O" { h = $3 } END { for (i = 1; i <= NR; i++) printf "%s%d", k[i], (h > 0 ? int(n[i] / h + 0.5) : 0) }'; }
row_y() { preset_runs | awk -v k="$1" 'NR == 1 { top = $2 } $1 == "O" { h = $3 } END { print top + int((k - 0.5) * h) }'; }
read_preset_list() { read -r lx ly lw _ <<<"$(skin_bounds text:Available_Presets)"; }

# find_row id words: the search field given the words, the tree's nodes
# opened one by one until the component shows; its row's "x y w h" in row.
# The words go to the window and the component that have the keyboard focus:
# after a learn dialog closed, the preferences window takes it back a moment
# later, and a click or a key that comes first can go astray. The words are
# typed again (over the whole field, so typing twice does no harm) until the
# field shows other text than before: more pixels differ than a caret.
search_shows_other_text() {
  screenshot_id part:EventMappingSearch "$home/search_now.png" || return 1
  [ "$(compare -metric AE -fuzz 10% "$home/search_before.png" "$home/search_now.png" null: 2>&1 | sed 's/ .*//')" -gt 40 ]
}
find_row() {
  local tx ty k y rx ry try typed=""
  screenshot_id part:EventMappingSearch "$home/search_before.png" || fail "no mapping search field"
  for try in 1 2 3; do
    click_id part:EventMappingSearch
    wait_until 10 has_focus_named "$title" || continue
    # A click that brought the window to the front may have left the field
    # without the keyboard, and the words then reach the keyboard's own
    # mapping (its space expands the collection over the decks, which a
    # restart keeps): once the window has the keyboard the field is clicked
    # again.
    settle
    click_id part:EventMappingSearch
    settle
    press_key ctrl+a
    type_text "$2"
    settle
    wait_until 5 search_shows_other_text && { typed=1; break; }
    echo "the search field did not show \"$2\" after try $try: typing it again"
  done
  [ -n "$typed" ] || { keep_window "$title" "not_typed_${2// /_}"; fail "the search field did not take \"$2\""; }
  read -r tx ty _ <<<"$(skin_bounds part:EventMappingTree)" || fail "no mapping tree"
  for k in 0 1 2 3 4 5 6 7 8 9 10 11; do
    y=$((ty + 14 + 28 * k))
    click $((tx + 8)) "$y" 1
    # The node's rows come once the click has been handled: on a busy
    # machine that took longer than a fixed wait.
    settle
    if wait_until 3 is_id_shown "$1"; then
      read -r rx ry _ <<<"$(skin_bounds "$1")"
      row=$(grep "^part:\(Simple\|Complex\)MappingRow " "$probe_file" | awk -v y="$ry" '$3 <= y && $3 + $5 > y { print $2, $3, $4, $5; exit }')
      [ -n "$row" ] && return 0
    fi
    click $((tx + 8)) "$y" 1
  done
  keep_window "$title" "not_found_${2// /_}"
  return 1
}
# open_dialog prefix x y: clicks there until the learn window shows.
open_dialog() {
  local try
  for try in 1 2 3; do
    click "$2" "$3" 1
    wait_until 10 has_learn_window "$1" && return 0
  done
  return 1
}

start_program
wait_for_layout || fail "the skin did not fill the window"
drop_and_see_loaded A "$home/Music/tone.wav"

knob_in="$midi/in/Test Knob"
touch "$midi/out/Test Knob"
mkfifo "$knob_in"
press_key ctrl+comma
wait_until 30 is_id_shown "$probe_id" || fail "ctrl + , opened no window \"$title\""
click_id part:MIDI
wait_until 20 is_id_shown part:Test_Knob || fail "no tab \"Test Knob\""
wait_until 20 is_id_shown text:Online || fail "the knob's tab does not read \"Online\""
click_id part:Test_Knob

# "+" on deck A's "Play / Pause": the row that shows note 0x10.
note_button="part:Channel_1_-_Note_0x10"
find_row "$note_button" "play pause" || fail "no node of the tree shows the knob's note 0x10 on \"Play / Pause\""
read -r row_x row_y row_w row_h <<<"$row"
single="MIDI control mapping for"
open_dialog "$single" $((row_x + row_w - row_h / 2)) $((row_y + row_h / 2)) || fail "\"+\" on \"Play / Pause\" opened no \"$single ...\""
dialog=$(learn_window "$single")
wait_for_window_drawn "$dialog" || fail "the dialog is not drawn"
keep_window "$dialog" waiting
wait_for_id text:Available_Presets 10 || fail "the dialog shows no \"Available Presets\""
read_preset_list
[ -z "$(preset_rows)" ] || fail "the preset list shows rows before the knob moved: $(preset_rows)"
echo "\"+\" opened \"$dialog\", no presets yet"

# Note 0x30: the Note presets of a logic control, the first selected.
knob 90 30 7f 80 30 00
two_presets() { [ "$(preset_rows)" = O1W1 ]; }
wait_until 10 two_presets || { keep_window "$dialog" pressed; fail "after note 0x30 the list does not show two presets, the first selected: \"$(preset_rows)\""; }
keep_window "$dialog" note
echo "note 0x30 offers two presets, the first selected"

# "Toggler Button" (the second row), then OK.
second_y=$(row_y 2)
click $((lx + lw / 2)) "$second_y" 1
second_selected() { [ "$(preset_rows)" = W1O1 ]; }
wait_until 10 second_selected || fail "clicking the second preset did not select it: \"$(preset_rows)\""
keep_window "$dialog" toggler
click_id part:OK
dialog_closed() { ! has_window_named "$dialog"; }
wait_until 10 dialog_closed || fail "OK did not close the dialog"
learnt_note() { grep -A6 'parameter="0x30"' "$knob_document" | grep -q 'preset name="Toggler Button"' && grep -A6 'parameter="0x30"' "$knob_document" | grep -q 'PlayPause'; }
wait_until 30 learnt_note || fail "the knob's document holds no note 0x30 on PlayPause with \"Toggler Button\": $(grep -A6 'parameter="0x30"' "$knob_document")"
echo "the document maps note 0x30 to PlayPause with \"Toggler Button\""

silent before || fail "deck A plays before note 0x30"
knob 90 30 7f 80 30 00
wait_until 20 plays started || fail "note 0x30 did not start deck A"
knob 90 30 7f 80 30 00
wait_until 20 silent stopped || fail "a second note 0x30 did not stop deck A"
echo "note 0x30 starts and stops deck A"

# "+" on deck A's "Combo Jog": the row that shows the document's jog mapping.
find_row part:ComplexMappingChangeButton "combo jog" || fail "no node of the tree shows the knob's jog mapping on \"Combo Jog\""
read -r row_x row_y row_w row_h <<<"$row"
complex="Complex midi control mapping for"
open_dialog "$complex" $((row_x + row_w - row_h * 3 / 4)) $((row_y + row_h / 2)) || fail "\"+\" on \"Combo Jog\" opened no \"$complex ...\""
dialog=$(learn_window "$complex")
wait_for_window_drawn "$dialog" || fail "the jog dialog is not drawn"
wait_for_id part:MidiEventsListBox 10 || fail "the jog dialog shows no event list"
id_disabled part:OK || fail "\"OK\" is enabled before any event was recorded"
wait_for_id text:Available_Presets 10 || fail "the jog dialog shows no \"Available Presets\""
read_preset_list
six_presets() { [ "$(preset_rows)" = O1W5 ]; }
wait_until 10 six_presets || fail "the jog dialog does not offer six jog presets, the first selected: \"$(preset_rows)\""
keep_window "$dialog" jog_waiting

# The jog touched, released and turned (twice): two rows.
knob 90 31 7f 80 31 00 b0 32 41 b0 32 3f
wait_until 10 is_id_shown part:1 || fail "touch and turn gave no second row"
is_id_shown part:2 && fail "touch and turn gave more than two rows"
# "Touch", the fourth preset.
fourth_y=$(row_y 4)
click $((lx + lw / 2)) "$fourth_y" 1
touch_selected() { [ "$(preset_rows)" = W3O1W2 ]; }
wait_until 10 touch_selected || fail "clicking \"Touch\" did not select it: \"$(preset_rows)\""
# The roles in the "Control" column: the touch is "Touch", the turn "Move".
no_menu_window() { ! window_tree | grep -q '"menu"'; }
choose_role() {   # row, role
  read -r bx by bw bh _ <<<"$(skin_bounds "part:$1")"
  open_menu $((bx + bw / 2)) $((by + bh / 2)) || fail "row $1's \"Control\" cell opened no menu"
  click_menu_entry "$2"
  wait_until 10 no_menu_window || fail "the role menu stayed open"
}
choose_role 0 Touch
id_disabled part:OK || fail "\"OK\" is enabled with one role assigned"
choose_role 1 Move
wait_until 10 id_enabled part:OK || { keep_window "$dialog" jog_roles; fail "\"OK\" stays greyed with both roles assigned"; }
keep_window "$dialog" jog
click_id part:OK
wait_until 10 dialog_closed || fail "OK did not close the jog dialog"
learnt_jog() { local m; m=$(mapping_with 'parameter="0x31"'); [[ "$m" == *'parameter="0x32"'* && "$m" == *ComboJog* && "$m" == *'preset name="Touch"'* ]]; }
wait_until 30 learnt_jog || fail "the knob's document holds no mapping of note 0x31 and CC 0x32 on ComboJog with \"Touch\": $(mapping_with 'parameter="0x31"')"
echo "the document maps note 0x31 and CC 0x32 to ComboJog with \"Touch\""

# Holding the touch stops the playing deck's sound; releasing lets it play.
jog_holds() {
  knob 90 30 7f 80 30 00
  wait_until 20 plays "$1_playing" || fail "note 0x30 did not start deck A ($1)"
  knob 90 31 7f
  wait_until 20 silent "$1_touched" || fail "holding note 0x31 did not stop deck A's sound ($1)"
  knob 80 31 00
  wait_until 20 plays "$1_released" || fail "releasing note 0x31 did not let deck A play on ($1)"
  knob 90 30 7f 80 30 00
  wait_until 20 silent "$1_stopped" || fail "note 0x30 did not stop deck A again ($1)"
}
jog_holds learnt
echo "holding 0x31 holds deck A, releasing it lets it play"
stop_program

# After a restart both mappings still work.
start_program
wait_for_layout || fail "the skin did not fill the window after the restart"
drop_and_see_loaded A "$home/Music/tone.wav"
wait_until 20 knob b0 7f 00 || fail "the knob's input was not opened again after the restart"
jog_holds restarted
echo "after a restart note 0x30 plays and stops deck A and 0x31 holds it"
stop_program
