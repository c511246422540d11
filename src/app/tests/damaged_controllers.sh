#!/usr/bin/env bash
# The user's controller documents damaged as a half-synced folder or a full
# disk leaves them (four MIDI documents, two keyboard layouts), through real
# starts of the program: the start says them once, in one box, each kept
# beside where it was as "<name>.bad-<time>" with its bytes; a sound document
# beside them keeps its mapping, and the next start says nothing.
source "$(dirname "$0")/app_test_lib.sh"
on_failure() {
  screenshot "$home/failure.png" && keep_screenshot "$home/failure.png" damaged_controllers_failure
  keep_file "$app_log" damaged_controllers_app.log
}
start_dummy_jack_or_skip

controllers="$XDG_CONFIG_HOME/Quorvel/Tandro DJ Kv/Controllers"
midi_user_document "Test Knob" 4242 <<'XML'
      <input-mappings><mapping><events><midi type="Note" parameter="0x10" channel="0x1"/></events>
        <controls><control alias="fam(Player)[0x1].PlayPause"/></controls><preset name="Toggler Button"/></mapping>
      </input-mappings><output-mappings/>
XML
midi_folder="$controllers/Midi"
keyboard_folder="$controllers/Keyboard"
mkdir -p "$keyboard_folder"
cp "$midi_folder/Test Knob.mappings" "$home/good.mappings"

# A document cut in the middle, noise, an empty file and an XML file that is
# no controller document; two keyboard layouts cut short and zeroed.
head -c 180 "$home/good.mappings" >"$midi_folder/1001.mappings"
head -c 3000 /dev/urandom >"$midi_folder/1002.mappings"
: >"$midi_folder/1003.mappings"
printf '<?xml version="1.0"?>\n<playlist><track/></playlist>\n' >"$midi_folder/1004.mappings.xml"
sed 's/kind="midi"/kind="keyboard"/' "$home/good.mappings" | head -c 250 >"$keyboard_folder/2001.mappings"
head -c 2048 /dev/zero >"$keyboard_folder/2002.mappings"
damaged="1001.mappings 1002.mappings 1003.mappings 1004.mappings.xml"
layouts="2001.mappings 2002.mappings"
for f in $damaged; do cp "$midi_folder/$f" "$home/before-$f"; done
for f in $layouts; do cp "$keyboard_folder/$f" "$home/before-$f"; done

box() { has_window_named "Controller Mappings"; }
"$app" >"$app_log" 2>&1 &
pid=$!
wait_until 120 box || { cat "$app_log"; fail "no word about the damaged controller documents"; }
[ "$(window_count_named "Controller Mappings")" = 1 ] || fail "$(window_count_named "Controller Mappings") boxes, not one"
wait_for_window_drawn "Controller Mappings" || fail "the box about the documents is not drawn"
read -r bx by <<<"$(window_origin "Controller Mappings")"
read -r bw bh <<<"$(window_size "Controller Mappings")"
screenshot "$home/box.png" "$bx" "$by" "$bw" "$bh"
keep_screenshot "$home/box.png" damaged_controllers_box

# Each damaged document is named in the log and kept, bytes and all, under
# a name no import reads; the sound one is left as it was.
kept_as() { ls "$1" | grep -x "$(printf '%s' "$2" | sed 's/\./\\./g')\.bad-[0-9]\{8\}-[0-9]\{6\}\(-[0-9]*\)\?"; }
for f in $damaged; do
  grep -q "Midi/$f cannot be read: it is left out and kept as" "$app_log" || fail "the log does not name $f as set aside"
  k=$(kept_as "$midi_folder" "$f") && [ -n "$k" ] || fail "$f was not kept: $(ls "$midi_folder" | paste -sd '|')"
  cmp -s "$midi_folder/$k" "$home/before-$f" || fail "$f was not kept as it was"
  [ ! -e "$midi_folder/$f" ] || fail "$f is still read from its place"
done
for f in $layouts; do
  grep -q "Keyboard/$f cannot be read: it is left out and kept as" "$app_log" || fail "the log does not name the layout $f as set aside"
  k=$(kept_as "$keyboard_folder" "$f") && [ -n "$k" ] || fail "the layout $f was not kept: $(ls "$keyboard_folder" | paste -sd '|')"
  cmp -s "$keyboard_folder/$k" "$home/before-$f" || fail "the layout $f was not kept as it was"
done
grep -q 'fam(Player)\[0x1\].PlayPause' "$midi_folder/Test Knob.mappings" || fail "the sound document lost its mapping"
grep -q "Test Knob.mappings cannot be read" "$app_log" && fail "the sound document was read as damaged"

# One answer closes the box, and the program goes on to its window.
answer_window "Controller Mappings" Return
gone() { ! box; }
wait_until 10 gone || fail "the box about the documents stayed after its answer"
wait_for_window "$pid" || { cat "$app_log"; fail "no main window after the box"; }
wait_for_layout || fail "the skin did not fill the window"
quit_program "$pid"

# The next start meets none of them again.
start_program
wait_for_layout || fail "the skin did not fill the window at the second start"
stays_for 3 gone || fail "the documents were said again at the second start"
grep -q "cannot be read" "$app_log" && fail "a document was read as damaged again: $(grep "cannot be read" "$app_log")"
stop_program
echo "damaged controller documents are said once, set aside with their bytes, and met no more"
