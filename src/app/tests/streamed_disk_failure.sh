#!/usr/bin/env bash
# Tracks streamed from a disk that fails or stalls while they play ("Audio
# Cache Limit" 0 makes every track stream): deck A plays from a stick that
# fails on demand (a library loaded into the program makes the files under
# $home/Stick fail every open, read and fstat with EIO, ENXIO or ENODEV, or
# take 1 s or 5 s a call), deck B a 660 Hz tone from the local disk. The
# program's output is recorded: deck B's tone is heard in every 10-ms window
# at its level and without a click while deck A's FLAC, WAV, MP3, Ogg and M4A
# fail, while its disk stalls, and while its FLAC, WAV, Ogg, MP3 or M4A file
# is cut short as it plays (another program, a disk giving way). Deck A plays
# what it holds, then stops with its time stopped and says so once ("The disk
# of "Gone FLAC" cannot be read: deck A stopped.", "The file of "Cut WAV"
# ended early: deck A stopped.") in a notice above the window that blocks nothing:
# deck B takes a click while it shows, and a click on the notice takes it
# away. Once the disk is back, the track loads and plays again. A step in
# deck B's tone whose level holds is no click of deck A's doing when the JACK
# server saw the program finish a cycle late meanwhile (a loaded machine
# starves its audio thread); a drop of its level always is.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip
kept_prefix=streamed_disk_failure
source "$(dirname "$0")/hearing.sh"
source "$(dirname "$0")/deck_checks.sh"
[ -f "${TANDRO_FAILING_READS_SHIM:-}" ] || fail "TANDRO_FAILING_READS_SHIM does not name the built tandro_failing_reads"
[ -x "${TANDRO_WRITE_AAC:-}" ] || fail "TANDRO_WRITE_AAC does not name the built tandro_write_aac"
command -v flac >/dev/null && command -v lame >/dev/null && command -v oggenc >/dev/null && command -v sox >/dev/null \
  || { echo "SKIP: no flac, lame, oggenc or sox to write the tracks"; exit 77; }

stick="$home/Stick"
disk_state="$home/disk_state"
mkdir -p "$stick" "$home/Music"
: >"$disk_state"
# Deck A's tracks: kicks only, on the left channel only, and deck B's tone on
# the right only: what is heard on the right is deck B's (deck A stopping at
# its last good sample may cut one of its kicks short, a step of its own).
write_beat_wav "$home/kicks.wav" 120 90
sox "$home/kicks.wav" "$stick/gone.wav" remix 1 0 || fail "sox could not write the track"
flac --silent --force -o "$stick/gone.flac" "$stick/gone.wav" || fail "flac did not write the track"
lame --quiet -m s -b 192 "$stick/gone.wav" "$stick/gone.mp3" || fail "lame did not write the track"
oggenc --quiet -o "$stick/gone.ogg" "$stick/gone.wav" || fail "oggenc did not write the track"
"$TANDRO_WRITE_AAC" "$stick/gone.m4a" --input "$stick/gone.wav" || fail "the M4A track could not be written"
# The tracks cut short while they play: copies, so that the others stay whole.
for kind in flac wav ogg mp3 m4a; do cp "$stick/gone.$kind" "$stick/cut.$kind"; done
# Deck B's tone outlasts every round (deck B plays from the first on).
write_beat_wav "$home/b660.wav" 126 480 660 0.25
sox "$home/b660.wav" "$home/Music/b660.wav" remix 0 1 || fail "sox could not write the tone"
rm -f "$home/kicks.wav" "$home/b660.wav"
# Tall enough that the menus of the lowest rows open below them, where
# choose_row_entry looks for their entries.
set_window_geometry 0 0 1280 1000
collection_holding "$home/Music/b660.wav" "Tone 660" Tester
for track in Gone_FLAC Gone_WAV Gone_MP3 Gone_OGG Gone_M4A Cut_FLAC Cut_WAV Cut_OGG Cut_MP3 Cut_M4A; do
  kind=${track#*_} file="$(printf '%s' "${track%_*}" | tr 'A-Z' 'a-z').${kind,,}"
  sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES ('${track/_/ }', 'Tester', '$stick/$file', '$file');" \
    || fail "the tracks could not be put into the collection"
done
set_setting "Audio Cache Limit" 0
# The program writes no analysed tempo into the tracks: such a write
# replaces an MP3 or M4A by a whole copy, and the cut would then miss the
# file deck A reads (its own, whole, which plays on rightly)
set_setting "Write in files tags" 0
set_setting masterVolume 0.5

# The program alone sees the failing disk.
LD_PRELOAD="$TANDRO_FAILING_READS_SHIM${LD_PRELOAD:+:$LD_PRELOAD}" TANDRO_FAILING_READS="$stick" TANDRO_FAILING_READS_CONTROL="$disk_state" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
row_x=$((cx + 900))
load_title "Tone 660" B
play B

# says_stopped title [cut]: the deck's word on a refused read (on a file cut
# short with "cut"), in a notice window that blocks nothing; reading_notices:
# how many such notices show.
says_stopped() {
  local what="The disk of \"$1\" cannot be read"
  [ "${2:-}" = cut ] && what="The file of \"$1\" ended early"
  grep -qF -- "$(printf '%s' "text:$what: deck A stopped." | tr ' ' '_') " "$probe_file" 2>/dev/null
}
reading_notices() { grep -c '^window:Track_Reading_Error ' "$probe_file" 2>/dev/null; }
no_notice() { [ "$(reading_notices)" = 0 ]; }

# other_deck_answers: one click on deck B's play button while deck A's notice
# shows pauses deck B (its button changes and its time stands still), and
# deck B plays on again after.
other_deck_answers() {
  local x y w h
  read -r x y w h _ <<<"$(skin_bounds playPauseSlotB)"
  xdotool mousemove $((x + w / 2)) $((y + h / 2))
  settle
  screenshot_id playPauseSlotB "$home/b_button_before.png"
  b_button_changed() {
    screenshot_id playPauseSlotB "$home/b_button_now.png"
    differs "$home/b_button_before.png" "$home/b_button_now.png"
  }
  xdotool click 1
  wait_until 15 b_button_changed || return 1
  wait_until 15 stands_still B || return 1
  play B
}

# close_notice: one click on the notice takes it away.
close_notice() {
  local x y w h
  read -r _ x y w h _ <<<"$(grep '^window:Track_Reading_Error ' "$probe_file" | head -n 1)"
  [ -n "$h" ] || return 1
  click $((x + w / 2)) $((y + h / 2))
  wait_until 20 no_notice
}

# load_other_title title: loads the title on deck A through its row's menu
# and waits until the deck's title slot changed (deck A's tempo shows from
# the track before, which load_title takes for the load); the menu's entry is
# clicked wherever it opens.
shows_other_track() { screenshot_id infoSlotA "$home/info_now.png" && differs "$home/info_before.png" "$home/info_now.png"; }
load_entry_shown() { read -r mx my mw mh _ <<<"$(skin_bounds menu:Load_in_Player_A)" && [ -n "$mh" ]; }
load_other_title() {
  local try y mx my mw mh
  screenshot_id infoSlotA "$home/info_before.png"
  wait_until 60 listed "$1" || return 1
  for try in 1 2 3; do
    wait_until 10 no_menu || press_key Escape
    y=$(row_of "$1")
    click "$row_x" "$y" 1
    open_menu "$row_x" "$y" 3 || { echo "the row menu of $1 did not open (try $try)" >&2; continue; }
    wait_until 10 load_entry_shown || { echo "the row menu of $1 showed no load entry (try $try)" >&2; continue; }
    xdotool mousemove $((mx + mw / 2)) $((my + mh / 2))
    rest_pointer 0.5
    click $((mx + mw / 2)) $((my + mh / 2)) 1
    wait_until 10 no_menu || press_key Escape
    wait_until 30 shows_other_track && return 0
    echo "the load of $1 did not show (try $try, its entry clicked at $((mx + mw / 2)) $((my + mh / 2)))" >&2
  done
  return 1
}

# failing_round title error: deck A plays the track from the stick, the stick
# fails (error "cut": the track's file is cut to its first 15 s instead);
# deck B is heard unbroken, deck A stops and says so once; the stick comes
# back and the track plays again (a cut file is left as it is).
failing_round() {
  local title=$1 error=$2 name="fail_${1// /_}_$2" kind=
  [ "$error" = cut ] && kind=cut
  : >"$disk_state"
  load_other_title "$title" || step_failed "$name" "deck A did not show $title loaded"
  play A
  start_recording "$home/$name.wav"
  record_until 2
  if [ "$error" = cut ]; then
    local path
    path="$stick/$(printf '%s' "${title% *}.${title#* }" | tr 'A-Z' 'a-z')"
    truncate -s $(( $(stat -c %s "$path") / 6 )) "$path" || fail "$title could not be cut short"
  else
    echo "$error" >"$disk_state"
  fi
  wait_until 60 says_stopped "$title" $kind || step_failed "$name" "deck A did not say that its track cannot be read ($error): $(grep -o 'text:[^ ]*' "$probe_file" | paste -sd ' ')"
  [ "$(reading_notices)" = 1 ] || problem "$title: $(reading_notices) notices said the failure"
  record_until "$(awk -v m="$(recording_mark)" 'BEGIN { print m + 2 }')"
  stop_recording
  tone_unbroken "$home/$name.wav" 1 || step_failed "$name" "deck B's tone broke while deck A's track failed ($error)"
  xdotool mousemove 5 700
  settle
  screenshot_window "$home/$name.png" && keep_screenshot "$home/$name.png" "$name"
  wait_until 20 stands_still A || step_failed "$name" "deck A's time runs on after its track failed"
  says_stopped "$title" $kind || problem "$title: the notice went before it was clicked"
  other_deck_answers || step_failed "$name" "deck B took no click while deck A's notice showed"
  says_stopped "$title" $kind || problem "$title: a click on deck B took deck A's notice away"
  close_notice || problem "$title: a click on the notice did not take it away"
  [ "$error" = cut ] && return 0
  # The stick is back: the track loads and plays again.
  : >"$disk_state"
  load_title "$title" A
  play A
  pause A
}

# stalling_round title ms: every call on the stick takes that long while
# deck A plays; deck B is heard unbroken.
stalling_round() {
  local title=$1 name="stall_${1// /_}_$2"
  : >"$disk_state"
  load_title "$title" A
  play A
  start_recording "$home/$name.wav"
  record_until 1
  echo "delay $2" >"$disk_state"
  record_until $((1 + 12))
  : >"$disk_state"
  stop_recording
  tone_unbroken "$home/$name.wav" 1 || step_failed "$name" "deck B's tone broke while deck A's disk took $2 ms a call"
  pause A
}

failing_round "Gone FLAC" EIO
failing_round "Gone WAV" ENXIO
failing_round "Gone MP3" ENODEV
failing_round "Gone OGG" EIO
failing_round "Gone M4A" ENXIO
failing_round "Cut FLAC" cut
failing_round "Cut WAV" cut
failing_round "Cut OGG" cut
failing_round "Cut MP3" cut
failing_round "Cut M4A" cut
stalling_round "Gone FLAC" 1000
stalling_round "Gone FLAC" 5000
fail_on_problems
stop_program
echo "deck B played on through every failure and stall; deck A stopped and said so"
