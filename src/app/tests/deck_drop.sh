#!/usr/bin/env bash
# A file dragged from the desktop onto deck A: it goes into the collection's
# music list and deck A loads it (its information display shows the title).
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
write_beat_wav "$home/Music/kicks.wav" 120 20 440
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id infoSlotA || fail "no information display on deck A"
screenshot_id infoSlotA "$home/info_before.png"
drop_on_deck A "$home/Music/kicks.wav" || fail "deck A took no drop"
in_collection() { [ "$(collection_query "SELECT name FROM Music WHERE fileName = 'kicks.wav';")" = kicks ]; }
wait_until 30 in_collection || fail "the dropped file is not in the collection"
info_changed() {
  screenshot_id infoSlotA "$home/info_after.png" || return 1
  compare -metric AE "$home/info_before.png" "$home/info_after.png" null: 2>/dev/null
  [ $? = 1 ]
}
wait_until 30 info_changed || fail "deck A shows no track after the drop"
keep_screenshot "$home/info_after.png" deck_drop_info
stop_program
echo "a file dropped on deck A is imported and loaded"
