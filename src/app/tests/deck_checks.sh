# Deck helpers of the app checks that load tracks into the decks and play
# them (sync.sh, key_lock.sh, deck_load.sh, cue.sh, first_mix.sh,
# deck_transport.sh), sourced after app_test_lib.sh:
#
#   track_rows                 the track table's rows once they show: row_x,
#                              row_y n (the n-th row's height), rows_shown
#   load_row y entry display   a track table row into a deck through its menu
#   choose_row_entry y entry   that row's menu entry clicked, nothing waited for
#   load_on_deck_a             the collection's first row into deck A through its menu
#   row_of title, listed title, load_title title letter
#                              a titled row's height; that row into a deck
#   drag_row_onto_deck y letter  a row dragged onto the deck's waveform
#   show_locators              the decks' locator lines shown from the View menu
#   play letter                the deck's play button until its time runs
#   press id watched, start_playing letter, pause letter
#                              a deck button until the program shows the click
#   capture_deck_a_loop pad hears
#                              a loop of deck A captured by an empty pad
#   empty_displays letter, shows_track letter, keep_deck letter name
#                              the deck's displays before and after a load
#   digits id file, same_picture a b, differing_pixels a b, differs a b
#                              a display's text as a picture, compared
#   stored_cue [slot], segments file, stretches file count, check_segment file line beat
#                              the cue point in the collection, and in a
#                              recording of cue_kicks.py's kicks
#
# (screenshot_id and shows_tempo are app_test_lib.sh's, keep_recording
# hearing.sh's.) load_row and drag_row_onto_deck take the row at $row_x (the
# caller sets it from the collection panel's bounds). Screenshots a failed
# step keeps are named <kept_prefix>_<name> (the check sets kept_prefix).
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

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
# tempo display shows the loaded track's tempo; three tries. choose_row_entry
# y entry: one try, the entry clicked once it is drawn (false when the menu
# or the entry did not show), nothing waited for after.
choose_row_entry() {
  local mx my mw mh
  wait_until 10 no_menu || press_key Escape
  click "$row_x" "$1" 1
  open_menu "$row_x" "$1" 3 || return 1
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
  wait_until 10 entry_drawn "$@" || return 1
  xdotool mousemove $((mx + mw / 2)) $((my + mh / 2))
  rest_pointer 0.5
  click $((mx + mw / 2)) $((my + mh / 2)) 1
}
load_row() {
  local try
  for try in 1 2 3; do
    choose_row_entry "$1" "$2"
    wait_until 10 no_menu || press_key Escape
    wait_until 60 shows_tempo "$3" && return 0
  done
  fail "\"$2\" of the row at $1 showed no tempo on $3"
}

# track_rows: the music list under the decks, its rows 19 px high, the first
# a header and a column-title line below the panel's top: cx, cy (the
# panel's corner) and row_x set, then waits until the first rows show.
row_y() { echo $((cy + 57 + 19 * ($1 - 1))); }
rows_shown() {
  screenshot "$home/rows.png" $((row_x - 20)) $(($(row_y 1) - 8)) 60 48 \
    && [ "$(convert "$home/rows.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
track_rows() {
  read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
  row_x=$((cx + 900))
  wait_until 60 rows_shown || fail "the tracks' rows did not show"
}

# load_rows_on_decks letter...: once the skin is laid out, the collection's
# first row loaded on the first deck named, its second row on the next, each
# through its row's menu (load_row); cx, cy and row_x stay set for the check.
load_rows_on_decks() {
  wait_for_layout || fail "the skin did not fill the window"
  wait_for_id collection || fail "no collection panel"
  read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
  row_x=$((cx + 900))
  local deck y=$((cy + 57))
  for deck in "$@"; do
    load_row "$y" "Load_in_Player_$deck" "bpmDisplay$deck"
    y=$((y + 16))
  done
}

# play letter: the deck's play button clicked until the program shows the
# click (press: its button lights or its time moves; a click that comes as
# the track menu closes can go astray), then its time display runs (two
# pictures of it 1 s apart differ). A click is given again only when nothing
# showed it: a second click on a deck whose display comes late pauses it.
play() {
  playing_deck=$1
  time_runs() {
    screenshot_id "time$playing_deck" "$home/time_then.png"
    let_run 1
    screenshot_id "time$playing_deck" "$home/time_now.png"
    [ "$(compare -metric AE "$home/time_then.png" "$home/time_now.png" null: 2>&1 | sed 's/ .*//')" != 0 ]
  }
  start_playing "$1"
  # A lit button can show the press before the release is read.
  settle
  wait_until 60 time_runs || fail "deck $1 does not play"
}

# drag_row_onto_deck y letter: the row at that height dragged onto the
# middle of the deck's waveform and let go.
drag_row_onto_deck() {
  local wx wy ww wh
  read -r wx wy ww wh _ <<<"$(skin_bounds "waveformZone$2")"
  drag "$row_x" "$1" $((wx + ww / 2)) $((wy + wh / 2))
  nudge
}

differs() { compare -metric AE "$1" "$2" null: 2>/dev/null; [ $? = 1 ]; }   # two pictures
spread_over() { [ "$(convert "$1" -format "%[fx:standard_deviation>$2]" info:)" = 1 ]; }   # picture threshold
# deck_share file letter: the part of the picture in the deck's colour
# (deck A yellow, deck B red), 0 to 1.
deck_share() {
  local test='r>0.7&&g>0.55&&b<0.4'
  [ "$2" = B ] && test='r>0.7&&g<0.45&&b<0.35'
  convert "$1" -fx "($test)?1:0" -format '%[fx:mean]' info:
}

# The displays a loaded track changes: empty_displays letter takes their
# pictures before the load; shows_track letter: every one differs from its
# empty look, the texts are drawn, and the waveform has a band in the deck's
# colour; keep_deck letter name keeps them in the build's app-screenshots
# folder as <name>_<id>.png. A check whose tracks have no tempo (a steady
# tone) leaves bpmDisplay out of deck_displays: that display then stays as
# on an empty deck.
deck_displays=(infoSlot time bpmDisplay waveformZone)
empty_displays() {
  local id
  for id in "${deck_displays[@]}"; do screenshot_id "$id$1" "$home/empty_$id$1.png"; done
}
shows_track() {
  local id
  for id in "${deck_displays[@]}"; do
    screenshot_id "$id$1" "$home/loaded_$id$1.png" || return 1
    differs "$home/empty_$id$1.png" "$home/loaded_$id$1.png" || return 1
  done
  if [[ " ${deck_displays[*]} " == *" bpmDisplay "* ]]; then
    spread_over "$home/loaded_bpmDisplay$1.png" 0.05 || return 1
  fi
  spread_over "$home/loaded_infoSlot$1.png" 0.05 && spread_over "$home/loaded_time$1.png" 0.05 \
    && awk -v s="$(deck_share "$home/loaded_waveformZone$1.png" "$1")" 'BEGIN { exit !(s > 0.02) }'
}
keep_deck() {
  local id
  for id in "${deck_displays[@]}"; do keep_screenshot "$home/loaded_$id$1.png" "$2_$id$1"; done
}

# load_on_deck_a: the track loaded on deck A from its row's menu ("Load in
# Player A", the menu's first entry) and analysed by the load: it returns
# once the deck's title shows something else than before the click (an empty
# deck's tempo display shows digits too), with the tempo shown. A load on a
# deck that holds the same track already is not seen.
load_on_deck_a() {
  wait_for_layout || fail "the skin did not fill the window"
  wait_for_id collection || fail "no collection panel"
  wait_for_id infoSlotA || fail "deck A shows no title"
  screenshot_id infoSlotA "$home/info_before.png" || fail "deck A's title could not be pictured"
  # The first row lies a header and a column-title line below the panel's top.
  local mx my mw mh
  read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
  # An empty row holds only the column's edge (its grey spreads under 0.05).
  row_shown() {
    screenshot "$home/row.png" $((cx + 880)) $((cy + 49)) 60 16 \
      && [ "$(convert "$home/row.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
  }
  wait_until 60 row_shown || fail "the track's row did not show"
  click $((cx + 900)) $((cy + 57)) 1
  if ! open_menu $((cx + 900)) $((cy + 57)) 3; then
    screenshot_window "$home/window.png" && keep_screenshot "$home/window.png" "${kept_prefix:-check}_no_menu"
    fail "the row's menu did not open"
  fi
  wait_for_id "menu:Load_in_Player_A" 10 || fail "the row's menu has no \"Load in Player A\": $(menu_entries)"
  # The menu takes a click once the pointer has been over the entry a
  # moment; on a loaded machine a click can still go unanswered. A second
  # click only when the menu is still open long after the first: a second
  # load of the loaded track would start it again from its beginning.
  read -r mx my mw mh _ <<<"$(skin_bounds "menu:Load_in_Player_A")"
  local try
  for try in 1 2 3; do
    xdotool mousemove $((mx + mw / 2)) $((my + mh / 2))
    rest_pointer 0.5
    click $((mx + mw / 2)) $((my + mh / 2)) 1
    menu_closed() { ! has_window_named menu; }
    wait_until 20 menu_closed && break
  done
  title_changed() {
    screenshot_id infoSlotA "$home/info_now.png" || return 1
    compare -metric AE "$home/info_before.png" "$home/info_now.png" null: 2>/dev/null
    [ $? = 1 ]
  }
  if ! wait_until 60 title_changed || ! wait_until 60 shows_tempo bpmDisplayA; then
    screenshot_window "$home/window.png" && keep_screenshot "$home/window.png" "${kept_prefix:-check}_not_loaded"
    fail "deck A shows no new title or no tempo: the track was not loaded"
  fi
}

# press id watched: clicks the deck button and waits until the watched
# component shows the change (the deck's time display moves once the deck
# plays; its play button lights while it plays), so that the program has
# taken the click before the check goes on. A click that shows nothing in
# 15 s is given again (the first click after a popup menu can go to the
# menu). The id's last letter names the deck.
press() {
  local x y w h try button="playPauseSlot${1: -1}"
  wait_for_id "$1" || fail "no visible skin component \"$1\" to click"
  read -r x y w h _ <<<"$(skin_bounds "$1")"
  # The pointer first: a button under it looks different.
  xdotool mousemove $((x + w / 2)) $((y + h / 2))
  settle
  screenshot_id "$2" "$home/before_$2.png"
  screenshot_id "$button" "$home/before_$button.png"
  changed() {   # id
    screenshot_id "$1" "$home/now.png"
    compare -metric AE "$home/before_$1.png" "$home/now.png" null: 2>/dev/null
    [ $? = 1 ]
  }
  # A lit or unlit play button also says that the click was taken.
  taken() { changed "$1" || changed "$button"; }
  for try in 1 2 3; do
    click $((x + w / 2)) $((y + h / 2)) 1
    wait_until 15 taken "$2" && return 0
  done
  screenshot_window "$home/window.png" && keep_screenshot "$home/window.png" "${kept_prefix:-check}_click_unanswered"
  tail -n 20 "$app_log"
  fail "three clicks on \"$1\" did not change \"$2\""
}
start_playing() { press "playPauseSlot$1" "time$1"; }   # letter

# capture_deck_a_loop pad hears: deck A plays from 12 s of its track (a click
# on its overview) until "hears deck" holds, a loop is set there (in, then
# out once the deck's clock has moved on), and a click on the empty pad
# captures it; fails unless the pad is named "Hot_<title>" ($capture_name)
# within 30 s.
capture_deck_a_loop() {
  local x y w h
  start_playing A
  read -r x y w h _ <<<"$(skin_bounds peakviewA)"
  click $((x + w * 12 / 40)) $((y + h / 2)) 1
  wait_until 20 "$2" deck || step_failed deck "deck A does not play the second tone after a click at 12 s of its overview"
  click_id loopInA
  screenshot_id timeA "$home/time_in.png"
  moved_on() { screenshot_id timeA "$home/time_now.png" && differs "$home/time_in.png" "$home/time_now.png"; }
  wait_until 10 moved_on || fail "deck A's clock does not move after the loop's in point"
  click_id loopOutA
  click_id "$1"
  named_capture() { [ "$(pad_name "$1")" = "$capture_name" ]; }
  wait_until 30 named_capture "$1" || {
    screenshot_id sampler1 "$home/sampler.png"; keep_screenshot "$home/sampler.png" "${kept_prefix:-check}_not_named"
    fail "the pad is named \"$(pad_name "$1")\", not \"$capture_name\""
  }
}
capture_name=Hot_Steps
pause() { press "playPauseSlot$1" "playPauseSlot$1"; }   # letter
# stands_still letter: the deck's time display shows one picture at two
# looks half a second apart (a paused deck has stopped; its cue button is
# then armed).
stands_still() {
  screenshot_id "time$1" "$home/still_then.png"
  let_run 0.5
  screenshot_id "time$1" "$home/still_now.png"
  ! differs "$home/still_then.png" "$home/still_now.png"
}

# The cue point

# stored_cue [slot]: the cue point (ms; or the cue in that slot, 9 to 16 the
# hot cues) the collection file holds for the track whose file name is
# $cue_track (empty: for the collection's one track).
cue_track=""
stored_cue() {
  local where=""
  [ -z "$cue_track" ] || where=" WHERE fileName = '$cue_track'"
  python3 "$here/cue_kicks.py" cue "$(collection_query "SELECT hex(cueLoops) FROM Music$where")" ${1:+"$1"}
}
has_stored_cue() { [ "$(stored_cue)" != none ]; }

# segments file: the stretches the recording played, one line each
# (cue_kicks.py segments with the options in segment_options).
segment_options=()
segments() { python3 "$here/cue_kicks.py" segments "$1" "${segment_options[@]}" | tee -a "$home/segments.txt"; }

# play_last_stretch letter: the deck plays 2 s and is paused; the recording ends.
play_last_stretch() {
  start_playing "$1"
  let_run 2
  pause "$1"
  record_for 0.5
  stop_recording
}

# stretches file count: the stretches the recording played, in $found;
# fails unless there are that many.
stretches() {
  mapfile -t found < <(segments "$1")
  [ "${#found[@]}" = "$2" ] || { keep_recording "$1"; fail "$(basename "$1") holds ${#found[@]} stretches, not $2: ${found[*]}"; }
}

# check_segment file line beat: the stretch starts on that beat (mod 8) and
# its kicks come every 500 ms.
check_segment() {
  local _s i _st start _b beat _k kicks _p period problem=
  read -r _s i _st start _b beat _k kicks _p period <<<"$2"
  [ "$beat" = "$3" ] || problem="starts on beat $beat, not on beat $3"
  [ "$kicks" -ge 2 ] || problem="played $kicks kicks"
  awk -v p="$period" 'BEGIN { exit !(p > 498 && p < 502) }' || problem="has its kicks $period ms apart"
  [ -z "$problem" ] || { keep_recording "$1"; fail "stretch $i of $(basename "$1") $problem ($2)"; }
}

# show_locators: the decks' locator lines shown (View > Players > Locators,
# from the menu bar) unless they show already.
show_locators() { show_players_view Locators locator1-A; }

# row_of title: the y of the middle of the title's row in the music list
# (the probe's trackRow lines), empty while it is not listed; listed title;
# load_title title letter: the row's "Load in Player <letter>" (load_row),
# once the probe lists it.
row_of() {
  awk -v t="${1// /_}" '$1 ~ /^trackRow:/ { split($1, f, ":"); if (f[3] == t) { print $3 + int($5 / 2); exit } }' "$probe_file" 2>/dev/null
}
listed() { [ -n "$(row_of "$1")" ]; }
load_title() {
  wait_until 60 listed "$1" || fail "the probe lists no row of \"$1\": $(grep '^trackRow:' "$probe_file" | paste -sd ' ')"
  load_row "$(row_of "$1")" "Load_in_Player_$2" "bpmDisplay$2"
}
