#!/usr/bin/env bash
# Loading the decks in the running program, and what a loaded deck shows.
# Three tracks are put into the collection between two starts. The first goes
# onto deck A through its row's menu ("Load in Player A"), the second onto
# deck B by dragging its row onto deck B's waveform; each deck then shows the
# track's title and artist, its tempo, its time (the remaining time, which
# the decks show from the start) and its waveform in the deck's colour. Deck
# B then plays, and with the security setting on (its default) it refuses
# another track from the menu and the track deck A holds (which would make it
# deck A's clone). Stopped, it is given the third track by a drag, whose
# file was deleted after the start: the program says so in its "Track
# Loading Error" window and deck B keeps its track. The displays are kept as pictures in the build's
# app-screenshots folder.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
kept_prefix=deck_load
source "$(dirname "$0")/deck_checks.sh"

collection="$home/Music/Quorvel/collection.tandrodb"

# First run: the default collection is made and remembered for the next.
set_window_geometry 0 0 1280 720
start_program
stop_program
[ -f "$collection" ] || fail "no collection was made"
write_beat_wav "$home/Music/first.wav" 120 20 440
write_beat_wav "$home/Music/second.wav" 126 20 660
write_beat_wav "$home/Music/gone.wav" 98 20 440
for row in "Alpha Tune|Artist One|first.wav" "Beta Tune|Artist Two|second.wav" "Gamma Tune|Artist Three|gone.wav"; do
  IFS='|' read -r name artist file <<<"$row"
  sqlite3 "$collection" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES ('$name', '$artist', '$home/Music/$file', '$file');" \
    || fail "the track $name could not be put into the collection"
done

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
for id in infoSlotA infoSlotB timeA timeB bpmDisplayA bpmDisplayB waveformZoneA waveformZoneB; do
  wait_for_id "$id" || fail "the skin shows no \"$id\""
done

# The music list shows at start, under the decks.
track_rows

# error_shown: the "Track Loading Error" window is on the screen (the
# program keeps it, hidden, once it has shown).
error_shown() {
  local id
  id=$(window_tree | grep '^ *0x[0-9a-f]* "Track Loading Error":' | head -n 1 | awk '{print $1}')
  [ -n "$id" ] && timeout 10 xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# failed_step message: the window as a picture in the build folder, then the failure.
failed_step() {
  screenshot_window "$home/failed.png" && keep_screenshot "$home/failed.png" deck_load_failed
  fail "$1"
}

for d in A B; do empty_displays $d; done
for d in A B; do
  awk -v s="$(deck_share "$home/empty_waveformZone$d.png" $d)" 'BEGIN { exit !(s < 0.01) }' \
    || fail "deck $d's empty waveform is drawn in the deck's colour already"
done

# menu_choose row entry: the entry of the row's menu (its text, spaces as "_").
menu_choose() {
  local y mx my mw mh
  y=$(row_y "$1")
  click "$row_x" "$y" 1
  nudge
  local try
  for try in 1 2 3; do
    menu_open && break
    click "$row_x" "$y" 3
    nudge
    wait_until 10 menu_open && break
  done
  menu_open || failed_step "the menu of row $1 did not open for \"$2\""
  entry_shown() { skin_bounds "menu:$2" >/dev/null; }
  wait_until 10 entry_shown "$1" "$2" || fail "the menu of row $1 has no \"$2\": $(menu_entries | tr '\n' ',')"
  read -r mx my mw mh _ <<<"$(skin_bounds "menu:$2")"
  # The menu takes a click only once it is drawn and the pointer has been
  # over the entry a moment.
  entry_drawn() {
    screenshot "$home/entry.png" "$mx" "$my" "$mw" "$mh" \
      && [ "$(convert "$home/entry.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
  }
  wait_until 10 entry_drawn || fail "the menu of row $1 is not drawn"
  # A click that reaches the menu before it takes clicks is tried again.
  for try in 1 2 3; do
    xdotool mousemove $((mx + mw / 3)) $((my + mh / 2))
    rest_pointer 0.5
    click $((mx + mw / 3)) $((my + mh / 2)) 1
    nudge
    wait_until 5 menu_gone && return 0
  done
  failed_step "the menu of row $1 stayed open after \"$2\" was clicked"
}
menu_gone() { [ -z "$(menu_entries)" ]; }
menu_open() { [ -n "$(menu_entries)" ] && has_window_named menu; }


# Deck A from the track menu.
menu_choose 1 Load_in_Player_A
wait_until 60 shows_track A || { keep_deck A deck_load; fail "deck A shows no track after \"Load in Player A\""; }
keep_deck A deck_load
error_shown && fail "deck A refused its track"

# Deck B by dragging the second row onto its waveform.
drag_row_onto_deck "$(row_y 2)" B
wait_until 60 shows_track B || { keep_deck B deck_load; fail "deck B shows no track after the second row was dragged onto it"; }
keep_deck B deck_load
# The decks show their own tracks.
differs "$home/loaded_infoSlotA.png" "$home/loaded_infoSlotB.png" || fail "both decks show the same title"
differs "$home/loaded_bpmDisplayA.png" "$home/loaded_bpmDisplayB.png" || fail "both decks show the same tempo"

# Deck B plays: with the security setting on it takes no other track.
click_id playPauseSlotB
nudge
playing_b() {
  screenshot_id timeB "$home/timeB_now.png" && differs "$home/loaded_timeB.png" "$home/timeB_now.png"
}
wait_until 30 playing_b || failed_step "deck B's time does not run after its play button"
# What deck B shows before the refusals: its title drawn (below the drop
# zone's top edge, which a drag's highlight can still mark in the look the
# load was seen in) and two looks in a row the same.
titled_b() {
  [ -f "$home/deckB_track.png" ] && cp "$home/deckB_track.png" "$home/deckB_before.png"
  screenshot_id infoSlotB "$home/deckB_track.png" || return 1
  convert "$home/deckB_track.png" -crop +0+3 +repage "$home/deckB_body.png"
  convert "$home/empty_infoSlotB.png" -crop +0+3 +repage "$home/emptyB_body.png"
  differs "$home/emptyB_body.png" "$home/deckB_body.png" && [ -f "$home/deckB_before.png" ] \
    && ! differs "$home/deckB_before.png" "$home/deckB_track.png"
}
rm -f "$home/deckB_track.png"
settle
wait_until 30 titled_b || { keep_screenshot "$home/deckB_track.png" deck_load_untitled; fail "deck B shows no steady title while it plays"; }
menu_choose 3 Load_in_Player_B
menu_choose 1 Load_in_Player_B
# A deck decides at once whether it takes a load; one it took would show
# the track a moment later, which the display is watched for.
settle
deck_b_keeps_its_track() { screenshot_id infoSlotB "$home/infoB_after_refusals.png" && ! differs "$home/deckB_track.png" "$home/infoB_after_refusals.png"; }
stays_for 3 deck_b_keeps_its_track \
  || { keep_screenshot "$home/infoB_after_refusals.png" deck_load_refused; fail "deck B took a track while playing with the security setting on"; }
error_shown && fail "a refused load showed a loading error"

# Stopped, deck B tries the track whose file is gone: the program says why
# and deck B keeps its track.
click_id playPauseSlotB
nudge
rm -f "$home/Music/gone.wav"
# The row's menu offers no load of a track whose file is missing; the drag
# tries it.
drag_row_onto_deck "$(row_y 3)" B
wait_until 30 error_shown || fail "no \"Track Loading Error\" window for a deleted file"
read -r ex ey <<<"$(window_origin "Track Loading Error")"
read -r ew eh <<<"$(window_size "Track Loading Error")"
screenshot "$home/load_error.png" "$ex" "$ey" "$ew" "$eh"
keep_screenshot "$home/load_error.png" deck_load_error
assert_drawn "$home/load_error.png" "the loading error window" 2 0.05
# Its one button, "OK", sits at the middle of its bottom edge.
click $((ex + ew / 2)) $((ey + eh - 28)) 1
nudge
wait_until 10 eval '! error_shown' || fail "the loading error window did not close on \"OK\""
screenshot_id infoSlotB "$home/infoB_after_error.png"
differs "$home/deckB_track.png" "$home/infoB_after_error.png" && fail "deck B lost its track to a deleted file"

stop_program
echo "decks loaded from the menu and by a drag, showing their tracks; refusals and the loading error as expected"
