# The track table's rows and their menus, for the app checks that pick rows
# and choose from their menus (autoplay.sh, prepare.sh), sourced after
# app_test_lib.sh, hearing.sh (step_failed) and deck_checks.sh (nudge):
#
#   table_rows                 row_x and cy from the collection panel, once
#                              the table shows its rows
#   row_y n                    the y of row n (from 1)
#   select_rows first last     a click on the first, a shift-click on the last
#   open_row_menu n            the menu of row n (three tries)
#   choose entry               the open menu's entry (spaces as "_")
#   menu_open, menu_gone       whether a menu is open
table_rows() {
  wait_for_id collection || fail "no collection panel"
  read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
  row_x=$((cx + 900))
  rows_shown() {
    screenshot "$home/rows.png" $((row_x - 20)) $(($(row_y 1) - 8)) 60 30 \
      && [ "$(convert "$home/rows.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
  }
  wait_until 60 rows_shown || fail "the tracks' rows did not show"
}
# The rows lie 19 px apart, the first a header and a column-title line below
# the panel's top.
row_y() { echo $((cy + 57 + 19 * ($1 - 1))); }
select_rows() {
  click "$row_x" "$(row_y "$1")" 1
  nudge
  xdotool keydown shift
  click "$row_x" "$(row_y "$2")" 1
  xdotool keyup shift
  nudge
}
menu_gone() { [ -z "$(menu_entries)" ]; }
menu_open() { [ -n "$(menu_entries)" ] && has_window_named menu; }
open_row_menu() {
  local try y
  y=$(row_y "$1")
  for try in 1 2 3; do
    menu_open && return 0
    click "$row_x" "$y" 3
    nudge
    wait_until 10 menu_open && return 0
  done
  return 1
}
# The menu takes a click only once the pointer has been over the entry a
# moment: the click is repeated while the menu stays open.
choose() {
  local mx my mw mh try
  entry_shown() { skin_bounds "menu:$1" >/dev/null; }
  wait_until 10 entry_shown "$1" || step_failed menu "the menu has no \"$1\": $(menu_entries | tr '\n' ',')"
  read -r mx my mw mh _ <<<"$(skin_bounds "menu:$1")"
  for try in 1 2 3; do
    xdotool mousemove $((mx + mw / 3)) $((my + mh / 2))
    rest_pointer 0.5
    click $((mx + mw / 3)) $((my + mh / 2)) 1
    nudge
    wait_until 5 menu_gone && return 0
  done
  step_failed menu "the menu stayed open after \"$1\""
}
