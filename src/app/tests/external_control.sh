#!/usr/bin/env bash
# Two control decks, swapped from a controller (TANDRO_EXTERNAL_CONTROL=scope,
# so the external-control page and its controls are on). Both control decks
# on, the left one driving A and the right one B: each deck's cover area
# shows its control deck's overlay in the "regular" arrangement. The user's
# document of the stand-in MIDI port maps note 0x40 to
# "fam(AudioController).InvertControlDecks" (the alias registry writes the
# one-instance families without an index) and lights note 0x41 while
# "ControlPlayerA" is on. Note 0x40 swaps the control decks: both switch
# blocks show their "goofy" case (the left control deck's overlay in deck B's
# area, the right one's in deck A's), the port's last message for note 0x41
# is "90 41 7f" (player A is still driven), and the settings file written at
# quit holds "Left Deck controls B" and "Right Deck controls A" on and the
# other two off. In a second run (the layout coming up goofy, as stored) a
# note 0x40 restores the "regular" arrangement and "Left Deck controls A"
# and "Right Deck controls B". Pictures are kept in the build's
# app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip -r 48000 -p 512 -C 4 -P 2
set_window_geometry 0 0 1280 720
export TANDRO_EXTERNAL_CONTROL=scope
on_failure() {
  grep -i "midi\|controller\|script" "$app_log" | tail -20
  grep -E "extControl|extDeck|Deck[12]|quality" "$probe_file" 2>/dev/null | head -30
}

midi_user_document "Timecode Pad" 4661 <<'XML'
      <input-mappings>
        <mapping>
          <events><midi type="Note" parameter="0x40" channel="0x1"/></events>
          <controls><control alias="fam(AudioController).InvertControlDecks"/></controls>
          <preset name="Trigger Button"><parameters/></preset>
        </mapping>
      </input-mappings>
      <output-mappings>
        <mapping>
          <control alias="fam(AudioController).ControlPlayerA" value="true"/>
          <midi type="Note" parameter="0x41" channel="0x1" value="127"/>
        </mapping>
      </output-mappings>
XML

keep() { screenshot_window "$home/$1.png"; keep_screenshot "$home/$1.png" "external_control_$1"; }
shown() { is_id_shown "$1"; }
hex() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
# last_note file note: the last message of the port for that note, as hex.
last_note() { hex "$1" | grep -oE "[89]0 $2 [0-9a-f]{2}" | tail -n 1; }
note() { printf "\\x$2\\x$3\\x$4" >"$1"; }
x_of() { local x; read -r x _ <<<"$(skin_bounds "$1")"; echo "${x:-0}"; }
# arranged case: both switch blocks show that case, and each overlay sits
# in the deck area that case gives it.
arranged() {
  local own other
  if [ "$1" = regular ]; then own=extControlLeft other=extControlRight; else own=extControlRight other=extControlLeft; fi
  shown "extControlA${1^}" && shown "extControlB${1^}" && shown "$own" && shown "$other" \
    && [ "$(x_of "$own")" -lt 640 ] && [ "$(x_of "$other")" -gt 640 ]
}
plug_pad() {
  pad_in="$midi/in/Timecode Pad" pad_out="$midi/out/Timecode Pad"
  touch "$pad_out"
  mkfifo "$pad_in"
  # The pad is found when its lights are first sent.
  wait_until 20 test -s "$pad_out" || fail "the pad's output got nothing: is it found?"
}
press() { note "$pad_in" 90 40 7f; note "$pad_in" 80 40 00; }
# expect_stored when on1 on2 off1 off2: the settings file holds the first two on, the others off.
expect_stored() {
  local key
  for key in "$2" "$3"; do
    [ "$(setting "$key")" = 1 ] || problem "\"$key\" is \"$(setting "$key")\" after $1, not on"
  done
  for key in "$4" "$5"; do
    [ "$(setting "$key")" = 1 ] && problem "\"$key\" stays on after $1"
  done
}

set_setting "Control Deck Left" 1
set_setting "Control Deck Right" 1
set_setting "Left Deck controls A" 1
set_setting "Right Deck controls B" 1
start_program
wait_for_layout || fail "the skin's body does not fill the window"
wait_for_id controlDeckA 30 || fail "deck A shows no cover area (\"controlDeckA\")"
wait_for_id controlDeckB 30 || fail "deck B shows no cover area (\"controlDeckB\")"
wait_until 30 arranged regular || fail "the control decks' overlays are not in their regular places at the start"
shown extDeck1OnA || problem "the left external deck block \"extDeck1OnA\" is not shown"
keep regular
plug_pad

press
wait_until 20 arranged goofy || problem "note 0x40 did not bring the goofy arrangement"
keep goofy
lit_a() { [ "$(last_note "$pad_out" 41)" = "90 41 7f" ]; }
wait_until 10 lit_a || problem "the last message for note 0x41 is \"$(last_note "$pad_out" 41)\", not \"90 41 7f\" (player A is still driven)"
stop_program
rm -f "$pad_in" "$pad_out" # unplugged between the runs
expect_stored "the swap" "Left Deck controls B" "Right Deck controls A" "Left Deck controls A" "Right Deck controls B"

# The second run comes up swapped, as stored; a press swaps back.
start_program
wait_for_layout || fail "the skin's body does not fill the window on the second start"
wait_until 30 arranged goofy || problem "the layout does not come up in the stored goofy arrangement"
plug_pad
press
wait_until 20 arranged regular || problem "note 0x40 did not restore the regular arrangement"
keep regular_again
stop_program
expect_stored "the second swap" "Left Deck controls A" "Right Deck controls B" "Left Deck controls B" "Right Deck controls A"

fail_on_problems
echo "the control decks swap from a controller key, the screen follows and the settings keep it"
