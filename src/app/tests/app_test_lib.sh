# Shared by the program's app checks: the app-test harness of tests/support
# (a private home, a display of its own, the program started and quit, a
# sound server, input, screenshots, the skin's bounds; see the file).
source "$(dirname "${BASH_SOURCE[0]}")/../../../tests/support/app_harness.sh"

# The decks

# drop_on_deck letter file: drops the file on deck A's or B's drop zone (the
# waveform zone where the skin places none), as a file manager does; false
# when no window there takes the drop.
drop_on_deck() {
  local id="playerDropZone$1"
  skin_bounds "$id" >/dev/null || id="waveformZone$1"
  wait_for_id "$id" || fail "no visible skin component \"$id\" to drop on"
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "$id")"
  "$TANDRO_XDND_DROP" --timeout 30 $((x + w / 2)) $((y + h / 2)) "$2"
}

# screenshot_id id file: a screenshot of the skin component.
screenshot_id() {
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds "$1")"
  screenshot "$2" "$x" "$y" "$w" "$h"
}

# shows_tempo id: the tempo display draws digits (its grey spreads).
shows_tempo() {
  screenshot_id "$1" "$home/shown.png" && [ "$(convert "$home/shown.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
