#!/usr/bin/env bash
# The Keyboard page of the preferences as a DJ uses it, with a track on deck
# A. Preferences (ctrl + ,) > Keyboard lists "PC Desktop Keyboard" selected
# and "PC Laptop Keyboard" beside it, both with the built-in mark; "+" is
# enabled, "-" and "i" are greyed. "x2" and OK make "PC Desktop Keyboard (1)",
# selected, whose file in "Controllers/Keyboard" holds the 67 mappings and
# whose id the settings file names. Searching "play pause" shows the current
# deck's "Play / Pause" with its Return mapping; its remove button takes it
# out: the file soon holds 66 mappings and Return no longer starts deck A
# (silence in the JACK output; the keys reach the mapping while the window
# has the focus). Selecting "PC Laptop Keyboard" brings Return
# back: it starts deck A. "[]->" exports the copy to a file that reads back
# with another id, and the copy's own file stays as it was. The page is kept
# as pictures in the build's app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip

set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
write_tone "$home/Music/tone.wav" 440 120

title="Tandro DJ Kv Preferences"
probe_id="window:${title// /_}"
controllers="$XDG_CONFIG_HOME/Quorvel/Tandro DJ Kv/Controllers/Keyboard"
keep_page() {   # name: the preferences window as a picture
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "$probe_id")"
  screenshot "$home/$1.png" "$x" "$y" "$w" "$h"
  keep_screenshot "$home/$1.png" "keyboard_page_$1"
}
enabled() { local e; read -r _ _ _ _ _ e <<<"$(skin_bounds "$1")" && [ "$e" = 1 ]; }
disabled() { is_id_shown "$1" && ! enabled "$1"; }
centre_of() { local x y w h; read -r x y w h _ <<<"$(skin_bounds "$1")" && echo $((x + w / 2)) $((y + h / 2)); }

start_program
wait_for_layout || fail "the skin did not fill the window"
drop_and_see_loaded A "$home/Music/tone.wav"

press_key ctrl+comma
wait_until 30 is_id_shown "$probe_id" || fail "ctrl + , opened no window \"$title\""
wait_for_id part:Keyboard 30 || fail "the preferences show no \"Keyboard\" button"
enabled part:Keyboard || fail "the \"Keyboard\" button is greyed"
click_id part:Keyboard
wait_for_id part:Controllers 30 || fail "the Keyboard page shows no \"Controllers\" list"
keep_page first

# The two built-in layouts, the desktop one in use (its row orange), both
# marked built in (the mark's dark outline at the row's right end).
for model in PC_Desktop_Keyboard PC_Laptop_Keyboard; do
  is_id_shown "text:$model" || fail "the list shows no \"${model//_/ }\""
done
row_colour() {   # text id: the colour of its row, right of its labels
  local x y
  read -r x y _ <<<"$(skin_bounds "$1")"
  screenshot "$home/row.png" $((x + 2)) $((y - 6)) 4 2
  convert "$home/row.png" -resize '1x1!' -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}
near() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, ","); split(b, y, ","); for (i = 1; i <= 3; i++) if (x[i] - y[i] > 12 || y[i] - x[i] > 12) exit 1 }'; }
near "$(row_colour text:PC_Desktop_Keyboard)" 240,135,48 || fail "\"PC Desktop Keyboard\" is not shown selected: $(row_colour text:PC_Desktop_Keyboard)"
near "$(row_colour text:PC_Laptop_Keyboard)" 240,135,48 && fail "\"PC Laptop Keyboard\" is shown selected too"
marked() {   # text id: the built-in mark right of the row's labels
  local x y
  read -r x y _ <<<"$(skin_bounds part:Controllers)"
  local _x ty
  read -r _x ty _ <<<"$(skin_bounds "$1")"
  screenshot "$home/mark.png" $((x + 256 - 40)) $((ty - 8)) 36 60
  [ "$(convert "$home/mark.png" -colorspace gray -format '%[fx:minima.r<0.3]' info:)" = 1 ]
}
marked text:PC_Laptop_Keyboard || fail "\"PC Laptop Keyboard\" shows no built-in mark"
enabled part:+ || fail "\"+\" is greyed"
disabled part:- || fail "\"-\" is not greyed for a built-in layout"
disabled part:i || fail "\"i\" is not greyed for a built-in layout"
echo "the Keyboard page lists both built-in layouts, the desktop one selected; + works, - and i are greyed"

# x2 and OK: a copy of the desktop layout, in use and stored.
click_id part:x2
wait_until 30 has_window_named "Controller Info" || fail "\"x2\" opened no \"Controller Info\" window"
answer_window "Controller Info" Return
wait_for_id text:PC_Desktop_Keyboard_\(1\) 30 || fail "no \"PC Desktop Keyboard (1)\" after \"x2\" and OK"
# The document's own file (saving writes a temporary file beside it first).
copy_file() { find "$controllers" -maxdepth 1 -regextype posix-extended -regex '.*/-?[0-9]+\.mappings' | head -n 1; }
mappings_in() { grep -o '<mapping ' "$1" | wc -l; }
holds() { local f; f=$(copy_file) && [ -n "$f" ] && [ "$(mappings_in "$f")" = "$1" ]; }
wait_until 30 holds 67 || fail "the copy's file does not hold 67 mappings: $(copy_file) $( [ -n "$(copy_file)" ] && mappings_in "$(copy_file)")"
copy=$(copy_file)
copy_id=$(basename "$copy" .mappings)
near "$(row_colour text:PC_Desktop_Keyboard_\(1\))" 240,135,48 || fail "the copy is not selected"
enabled part:- || fail "\"-\" is greyed for the copy"
keep_page copy
echo "x2 made \"PC Desktop Keyboard (1)\" ($copy_id) with 67 mappings"

# Search "play pause", then open the tree's nodes one by one until the
# current deck's "Play / Pause" row shows its Return mapping.
find_play_pause_row || { keep_page search; fail "no node of the tree shows a \"return\" mapping for \"play pause\""; }
keep_page search
read -r rx ry rw rh _ <<<"$(skin_bounds part:return)"
row_line=$(grep "^part:SimpleMappingRow " "$probe_file" | awk -v y="$ry" '$3 <= y && $3 + $5 > y' | head -n 1)
[ -n "$row_line" ] || fail "the \"return\" button is in no row"
read -r _ row_x row_y row_w row_h _ <<<"$row_line"
echo "node $found shows \"return\" on the current deck's Play / Pause row"

# The row's remove button: left of the create button at its right end.
click $((row_x + row_w - 28)) $((row_y + row_h / 2)) 1
wait_until 10 bash -c "! grep -q '^part:return ' '$probe_file'" || fail "the remove button left the \"return\" mapping"
wait_until 30 holds 66 || fail "the copy's file does not hold 66 mappings after the removal: $(mappings_in "$copy")"
grep -q 'keys="return"' "$copy" && fail "the copy's file still maps Return"
keep_page removed
echo "the remove button took Return out of the copy's file (66 mappings)"

# Return while the preferences window has the focus (the keyboard mapping
# keeps acting there), in the list of layouts, where Return means nothing:
# deck A is the current deck.
loudest() {   # name: the tone's level in a second and a half of the output
  record_output 1.5 "$home/$1.wav"
  tone_levels "$home/$1.wav" 0.2 1.5 440 | awk '$1 == "tone" { print $3 }'
}
plays() { local d; d=$(loudest "$1") && awk -v d="$d" 'BEGIN { exit !(d > -40) }'; }
silent() { local d; d=$(loudest "$1") && awk -v d="$d" 'BEGIN { exit !(d < -60) }'; }
click_id "text:PC_Desktop_Keyboard_(1)"
press_key Return
silent without_return || fail "Return still starts deck A after its mapping was removed ($(loudest again) dB)"
echo "Return no longer starts deck A"

# The laptop layout brings Return back.
click_id text:PC_Laptop_Keyboard
wait_until 10 disabled part:- || fail "\"-\" is not greyed for the laptop layout"
press_key Return
wait_until 20 plays laptop || fail "Return did not start deck A with the laptop layout"
press_key Return
wait_until 20 silent stopped || fail "Return did not stop deck A again"
echo "with \"PC Laptop Keyboard\" Return starts and stops deck A"

# Export the copy: a file that reads back with another id; the copy's own
# file stays as it was.
before=$(md5sum <"$copy")
click_id "text:PC_Desktop_Keyboard_(1)"
wait_until 10 enabled part:- || fail "selecting the copy again did not enable \"-\""
click_id "part:[]->"
wait_until 30 has_window_named "Export Mapping" || fail "\"[]->\" opened no \"Export Mapping\" chooser"
wait_until 10 has_focus_named "Export Mapping" || true
read -r fx fy <<<"$(window_origin "Export Mapping")"
read -r fw fh <<<"$(window_size "Export Mapping")"
screenshot "$home/chooser.png" "$fx" "$fy" "$fw" "$fh"
keep_screenshot "$home/chooser.png" keyboard_page_export_chooser
exported="$home/exported.mappings"
chooser_takes_path "Export Mapping" "$exported" || fail "the export chooser did not take the path"
wait_until 20 test -s "$exported" || fail "nothing was exported to $exported"
exported_id=$(sed -n 's/.*<id ID="\([-0-9]*\)".*/\1/p' "$exported" | head -n 1)
[ -n "$exported_id" ] && [ "$exported_id" != "$copy_id" ] || fail "the exported file's id is \"$exported_id\", the copy's $copy_id"
[ "$(mappings_in "$exported")" = 66 ] || fail "the exported file holds $(mappings_in "$exported") mappings"
grep -q 'kind="keyboard"' "$exported" || fail "the exported file is no keyboard document"
[ "$(md5sum <"$copy")" = "$before" ] || fail "exporting changed the copy's own file"
echo "the export reads back with id $exported_id (the copy's is $copy_id) and 66 mappings"

stop_program
stored=$(setting keyboardControllerMapping)
[[ "$stored" == *"controllerId:$copy_id"* ]] || fail "the settings file names another layout: \"$stored\""
echo "the settings file names the copy: $stored"
