#!/usr/bin/env bash
# A DJ's first import, watched from outside: a folder of eight generated
# files (WAV, MP3, FLAC and Ogg made with sox, lame, flac and oggenc; tagged
# titles and artists, one with non-ASCII tags and file name, one WAV cut
# short, one that is not audio, one link whose file is gone) is dropped on the
# browser's "Music" node, and a second folder comes in through File > Import
# Directory, its path typed into the chooser's path box. The track table
# shows the new rows without the node being chosen again; the progress
# window moves with no input at all; a "Files Not Added" warning names what
# was left out; the collection holds the tags and, for the cut file, the
# length it really holds; a FLAC whose header claims 18 days is of unknown
# length. WAV files carry no tags the program reads: their
# title is the file name.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
for tool in sox lame flac oggenc; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
start_dummy_jack
set_window_geometry 0 0 1280 720

# tone file seconds frequency: a 44.1 kHz 16-bit stereo sine as WAV.
tone() { sox -q -n -r 44100 -c 2 -b 16 "$1" synth "$2" sine "$3"; }
first="$home/Crate" second="$home/Second Crate" work="$home/work"
mkdir -p "$first" "$second" "$work"
tone "$first/Kick Tone.wav" 4 440
tone "$work/a.wav" 4 550 && lame --quiet --tt "Lame Title" --ta "Lame Artist" "$work/a.wav" "$first/m1.mp3"
tone "$work/b.wav" 4 660 && flac --silent -T TITLE="Flac Title" -T ARTIST="Flac Artist" -o "$first/f1.flac" "$work/b.wav"
tone "$work/c.wav" 4 770 && oggenc --quiet -t "Ogg Title" -a "Ogg Artist" -o "$first/o1.ogg" "$work/c.wav"
tone "$work/d.wav" 4 880 && flac --silent -T TITLE="Déjà Vu" -T ARTIST="Zoë Ångström" -o "$first/Café Noël.flac" "$work/d.wav"
# Ten seconds by its header, three in the file.
tone "$work/long.wav" 10 330 && head -c $((44 + 3 * 44100 * 4)) "$work/long.wav" >"$first/Cut Short.wav"
printf 'Liner notes, not sound.\n' >"$first/notes.mp3"
ln -s "$first/moved away.ogg" "$first/gone away.ogg"
# The second folder, 400 WAV files and one Ogg file a folder deeper, takes
# long enough for its progress window to be watched.
tone "$work/short.wav" 1 220
for n in $(seq -w 1 400); do cp "$work/short.wav" "$second/short $n.wav"; done
mkdir -p "$second/deep"
tone "$work/e.wav" 2 990 && oggenc --quiet -t "Second Title" -a "Second Artist" -o "$second/deep/inner.ogg" "$work/e.wav"

start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
# The panel: the node tree on the left ("Music" its first node), the track
# table on the right; the title line above both names the list and its size.
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
music_x=$((cx + 90)) music_y=$((cy + 35))
title_x=$((cx + 885)) row_y0=$((cy + 57))
# row_shown n: the title cell of table row n (from 0) holds letters.
row_shown() {
  screenshot "$home/row.png" "$title_x" $((row_y0 + $1 * 19 - 7)) 120 14 \
    && [ "$(convert "$home/row.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
rows_shown() { local n=0; while row_shown "$n"; do n=$((n + 1)); done; echo "$n"; }
count() { collection_query "SELECT count(*) FROM Music"; }
wait_until 60 test -f "$collection_file" || fail "no collection file"
[ "$(count)" = 0 ] || fail "the new collection has tracks"
[ "$(rows_shown)" = 0 ] || fail "the empty list shows rows"

#------------------------------------------------------------------------------
# 1. The first folder, dropped on "Music".
drop_files "$music_x" "$music_y" "$first"
close_not_added import_files_not_added
six() { [ "$(count)" = 6 ]; }
wait_until 30 six || fail "the collection holds $(count) tracks after the drop, 6 expected"
# The rows are in the table, the node not chosen again (the warning covered
# part of the table).
six_rows() { [ "$(rows_shown)" = 6 ]; }
wait_until 30 six_rows || fail "the table shows $(rows_shown) rows after the drop, 6 expected"
screenshot_window "$home/after_drop.png"
keep_screenshot "$home/after_drop.png" import_after_drop

check_tags "Café Noël.flac=Déjà Vu/Zoë Ångström
Cut Short.wav=Cut Short/
Kick Tone.wav=Kick Tone/
f1.flac=Flac Title/Flac Artist
m1.mp3=Lame Title/Lame Artist
o1.ogg=Ogg Title/Ogg Artist"
check_length "Cut Short.wav" 3

#------------------------------------------------------------------------------
# 2. The second folder through File > Import Directory.
import_directory "$second"
keep_screenshot "$home/chooser.png" import_directory_chooser
# From here on the pointer stays still and no key is pressed: the progress
# window must move by itself. Its bar is watched until the import ends.
bars=0 last="" seen=0
watch_bar() {
  local w x y sum
  w=$(progress_window)
  if [ -n "$w" ]; then
    seen=1
    read -r x y <<<"$(printf '%s' "$w" | sed 's/.*+\([0-9-]*\)+\([0-9-]*\)$/\1 \2/')"
    screenshot "$home/bar.png" $((x + 40)) $((y + 70)) 320 20
    sum=$(md5sum <"$home/bar.png")
    if [ "$sum" != "$last" ]; then bars=$((bars + 1)); last=$sum; cp "$home/bar.png" "$home/bar_$bars.png"; fi
    return 1
  fi
  # No window: done once one was seen and every track is in.
  [ "$seen" = 1 ] && [ "$(count)" = 407 ]
}
wait_until 120 watch_bar || fail "the second folder's import did not end: $(count) tracks"
[ "$bars" -ge 2 ] || fail "the progress window showed $bars different bars while it imported without input"
keep_screenshot "$home/bar_2.png" import_progress_bar
second_in() { [ "$(collection_query "SELECT count(*) FROM Music WHERE fileName LIKE 'short %.wav' OR name = 'Second Title'")" = 401 ]; }
second_in || fail "the second folder's tracks: $(collection_query "SELECT fileName FROM Music" | paste -sd '|')"
has_window_named "Files Not Added" && fail "the second folder, all audio, was reported as not added"
many_rows() { [ "$(rows_shown)" -ge 15 ]; }
wait_until 30 many_rows || fail "the table shows $(rows_shown) rows after the second import"
screenshot_window "$home/after_directory.png"
keep_screenshot "$home/after_directory.png" import_after_directory

#------------------------------------------------------------------------------
# 3. A damaged FLAC whose header claims 2^36 - 1 samples (18 days) for four
#    seconds of sound: its length is the four seconds its frames hold, not
#    18 days, and its analysis stays small.
third="$home/Third Crate"
mkdir -p "$third"
flac --silent -T TITLE="Claims Days" -o "$third/claims.flac" "$work/b.wav"
python3 - "$third/claims.flac" <<'PY'
import sys
with open(sys.argv[1], "r+b") as f:
    data = bytearray(f.read())
    assert data[:4] == b"fLaC"
    data[21] |= 0x0F
    data[22:26] = b"\xff\xff\xff\xff"
    f.seek(0); f.write(data)
PY
drop_files "$music_x" "$music_y" "$third"
third_in() { [ "$(count)" = 408 ]; }
wait_until 60 third_in || fail "the damaged FLAC was not imported: $(count) tracks"
length=$(collection_query "SELECT coalesce(duration, 0) FROM Music WHERE fileName = 'claims.flac'")
awk -v d="$length" 'BEGIN { exit !(d > 3.9 && d < 4.1) }' || fail "the damaged FLAC is listed as $length s long, not the 4 s its frames hold"
stop_program
echo "imported: 6 of the dropped folder's 8 files, 401 through Import Directory, a damaged FLAC of the length its frames hold; the bar moved $bars times"
