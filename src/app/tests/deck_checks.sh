# Deck helpers of the app checks that load tracks into the decks and play
# them (sync.sh, key_lock.sh), sourced after app_test_lib.sh:
#
#   load_row y entry display   a track table row into a deck through its menu
#   play letter                the deck's play button until its time runs
#   digits id file, same_picture a b, differing_pixels a b
#                              a display's text as a picture, compared
#
# (screenshot_id and shows_tempo are app_test_lib.sh's.)
#
# load_row clicks at $row_x (the caller sets it from the collection panel's
# bounds).

# digits id file: the display's text, whatever its colour (grey, its
# brightest white), cut to its box, so that two displays showing one text
# give nearly the same picture (their letters' edges may fall on other
# pixels: a few differ; "120.00" and "126.00" differ in a dozen).
digits() {
  screenshot_id "$1" "$home/display.png"
  convert "$home/display.png" -colorspace Gray -normalize -fuzz 10% -trim +repage "$2"
}
# differing_pixels a b: how many pixels differ (the pictures padded to one size).
differing_pixels() {
  local w h
  w=$(convert "$1" "$2" -format '%w\n' info: | sort -n | tail -n 1)
  h=$(convert "$1" "$2" -format '%h\n' info: | sort -n | tail -n 1)
  convert "$1" -background black -extent "${w}x$h" "$home/pa.png"
  convert "$2" -background black -extent "${w}x$h" "$home/pb.png"
  compare -metric AE -fuzz 20% "$home/pa.png" "$home/pb.png" null: 2>&1 | sed 's/ .*//'
}
same_picture() {
  local d
  d=$(differing_pixels "$1" "$2")
  echo "$1 and $2 differ in $d pixels"
  [ "$d" -le 4 ]
}

no_menu() { ! has_window_named menu; }

# load_row y entry display: the row at that height of the track table, its
# menu's entry (as the probe names it, "Load_in_Player_A"), until the deck's
# tempo display shows the loaded track's tempo; three tries.
load_row() {
  local try mx my mw mh
  for try in 1 2 3; do
    wait_until 10 no_menu || press_key Escape
    click "$row_x" "$1" 1
    if open_menu "$row_x" "$1" 3; then
      # The menu opens at the pointer: its first entry's top is the row's
      # height once the probe describes this menu and not the one before.
      entry_drawn() {
        local ay
        read -r _ ay _ _ _ <<<"$(skin_bounds "menu:Load_in_Player_A")" || return 1
        [ "$ay" -ge $(($1 - 3)) ] && [ "$ay" -le $(($1 + 3)) ] || return 1
        read -r mx my mw mh _ <<<"$(skin_bounds "menu:$2")" || return 1
        screenshot "$home/entry.png" "$mx" "$my" "$mw" "$mh" \
          && [ "$(convert "$home/entry.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
      }
      if wait_until 10 entry_drawn "$@"; then
        xdotool mousemove $((mx + mw / 2)) $((my + mh / 2))
        sleep 0.5
        click $((mx + mw / 2)) $((my + mh / 2)) 1
      fi
    fi
    wait_until 10 no_menu || press_key Escape
    wait_until 60 shows_tempo "$3" && return 0
  done
  fail "\"$2\" of the row at $1 showed no tempo on $3"
}

# play letter: a click on the deck's play button until its time display
# runs (two pictures of it 1 s apart differ; a click that comes as the
# track menu closes can go astray, and a busy machine redraws the display
# late); three tries.
play() {
  local try
  playing_deck=$1
  time_runs() {
    screenshot_id "time$playing_deck" "$home/time_then.png"
    sleep 1
    screenshot_id "time$playing_deck" "$home/time_now.png"
    [ "$(compare -metric AE "$home/time_then.png" "$home/time_now.png" null: 2>&1 | sed 's/ .*//')" != 0 ]
  }
  for try in 1 2 3; do
    click_id "playPauseSlot$1"
    wait_until 15 time_runs && return 0
  done
  fail "deck $1 does not play"
}
