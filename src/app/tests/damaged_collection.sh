#!/usr/bin/env bash
# A collection with a damaged page and another program's database in the
# collection's place, each through a real start of the program: it answers
# SIGTERM, stays small, says what is wrong, offers a repaired copy, and keeps
# the damaged bytes; a new collection offered after a refusal can be
# cancelled, and File > "Create collection..." then makes one.
source "$(dirname "$0")/app_test_lib.sh"
# A failed step keeps the screen and the program's log.
on_failure() {
  screenshot "$home/failure.png" && keep_screenshot "$home/failure.png" damaged_collection_failure
  keep_file "$app_log" damaged_collection_app.log
}
start_dummy_jack_or_skip

folder="$home/Music/Quorvel"
kept="$folder/collection (damaged).tandrodb"

limit=$(memory_allowance_mb 300)

# A first start makes the default collection; 200 tracks go in, then one
# page of their rows is zeroed.
# two_hundred_tracks: the default collection made by a start, with 200 tracks.
two_hundred_tracks() {
  start_program
  stop_program
  python3 - "$collection_file" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for i in range(1, 201):
    db.execute("INSERT INTO Music (name, artist, fullpath, fileName, comments) VALUES (?, 'Artist', ?, ?, ?)",
               ("Title %d" % i, "/music/t%d.mp3" % i, "t%d.mp3" % i, "c" * 600))
db.commit()
PY
}
two_hundred_tracks
python3 - "$collection_file" <<'PY'
import sys
# One page of the Music table's rows (the one holding "Title 100"), wherever
# the collection's tables put it.
with open(sys.argv[1], "r+b") as f:
    data = f.read()
    at = data.find(b"Title 100")
    assert at > 4096, "no page of music rows found"
    f.seek((at // 4096) * 4096); f.write(b"\0" * 4096)
PY
sqlite3 "$collection_file" "PRAGMA quick_check;" 2>&1 | grep -qv '^ok$' || fail "the zeroed page is not seen as damage"
cp "$collection_file" "$home/damaged"

damaged_window() { has_window_named "Damaged Collection"; }
start_until_asked() {   # starts the program (its pid in $pid) and waits for the damaged collection's question
  "$app" >"$app_log" 2>&1 &
  pid=$!
  wait_until 120 damaged_window || { cat "$app_log"; fail "no word about the damaged collection"; }
}

# 1. The damaged collection is said at the start; SIGTERM there quits with 0
#    and the file is as it was.
start_until_asked
[ "$(rss_mb "$pid")" -lt "$limit" ] || fail "$(rss_mb "$pid") MB while asking"
screenshot "$home/asking.png"
quit_program "$pid"
cmp -s "$collection_file" "$home/damaged" || fail "the damaged collection was written"
[ ! -e "$kept" ] || fail "a copy was made without being asked for"

# 2. Return opens the repaired copy: the readable tracks under the
#    collection's name, the damaged bytes kept beside it.
start_until_asked
# A message box takes keys once it has the focus; a key pressed again while
# it closes would reach the next window, so it is answered again only while
# it stays a while. The main window is made (unmapped) before the question:
# wait for the answer's work, then for the window.
answer_until_gone "Damaged Collection" Return 120 || { cat "$app_log"; fail "the question about the damage stayed"; }
repaired() { [ -f "$kept" ] && [ -f "$collection_file" ]; }
wait_until 120 repaired || { cat "$app_log"; fail "no repaired copy"; }
wait_for_window "$pid" || { cat "$app_log"; fail "no main window after the repair"; }
wait_for_id collection || fail "no collection panel after the repair"
cmp -s "$kept" "$home/damaged" || fail "the damaged file was not kept as it was"
holds_tracks() { [ "$(collection_query "SELECT count(*) FROM Music;")" -gt 0 ] 2>/dev/null; }
wait_until 60 holds_tracks || fail "the repaired copy holds no tracks"
tracks=$(collection_query "SELECT count(*) FROM Music;")
[ "$tracks" -gt 0 ] && [ "$tracks" -lt 200 ] || fail "$tracks tracks in the repaired copy"
[ "$(collection_query "PRAGMA quick_check;")" = ok ] || fail "the repaired copy is damaged"
[ "$(rss_mb "$pid")" -lt "$limit" ] || fail "$(rss_mb "$pid") MB with the repaired copy"
screenshot_window "$home/repaired.png"
keep_screenshot "$home/repaired.png" damaged_collection_repaired
quit_program "$pid"

# 3. The next start opens the repaired copy without a question.
start_program
has_window_named "Damaged Collection" && fail "the repaired copy was said to be damaged"
stop_program

# 4. A collection cut in half, as an interrupted copy or a full disk leaves
#    it: the same question, answered once, and the repair keeps what reads.
rm -f "$folder"/*.tandrodb*
two_hundred_tracks
python3 - "$collection_file" <<'PY'
import sys
with open(sys.argv[1], "r+b") as f:
    f.truncate(len(f.read()) // 2)
PY
cp "$collection_file" "$home/cut"
start_until_asked
answer_window "Damaged Collection" Return
wait_until 60 repaired || { cat "$app_log"; fail "no repaired copy of the cut collection: the answer was lost, or no copy was made"; }
wait_for_window "$pid" || { cat "$app_log"; fail "no main window after the cut collection's repair"; }
cmp -s "$kept" "$home/cut" || fail "the cut collection was not kept as it was"
wait_until 60 holds_tracks || fail "the repaired copy of the cut collection holds no tracks"
tracks=$(collection_query "SELECT count(*) FROM Music;")
[ "$tracks" -gt 0 ] && [ "$tracks" -lt 200 ] || fail "$tracks tracks in the cut collection's repaired copy"
[ "$(collection_query "PRAGMA quick_check;")" = ok ] || fail "the cut collection's repaired copy is damaged"
has_window_named "Collection opening failed" && fail "the cut collection was also said not to open"
quit_program "$pid"

# 5. Another program's database in the collection's place is refused with
#    what it is, and never written; the new collection offered then can be
#    cancelled and made later from the File menu.
rm -f "$folder"/*.tandrodb
sqlite3 "$collection_file" "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT);
                            INSERT INTO moz_places (url) VALUES ('https://example.org/');"
cp "$collection_file" "$home/foreign"
foreign_message() { has_window_named "Collection opening failed"; }
"$app" >"$app_log" 2>&1 &
pid=$!
wait_until 120 foreign_message || { cat "$app_log"; fail "no word about the foreign file"; }
[ "$(rss_mb "$pid")" -lt "$limit" ] || fail "$(rss_mb "$pid") MB while telling"
# Then a new collection is offered; Cancel there still leaves File >
# "Create collection..." to make one.
answer_until_gone "Collection opening failed" Return 60 || fail "the word about the foreign file stayed"
naming() { has_window_named "Create New Collection"; }
wait_until 60 naming || { cat "$app_log"; fail "no new collection offered after the foreign file"; }
answer_until_gone "Create New Collection" Escape 60 || fail "Escape did not cancel the new collection"
wait_for_window "$pid" || { cat "$app_log"; fail "no main window after the cancel"; }
wait_for_layout || fail "the skin does not fill the window after the cancel"
wait_for_id menuBar || fail "no menu bar after the cancel"
drawn() { screenshot_window "$home/cancelled.png" && [ "$(colour_count "$home/cancelled.png")" -ge 16 ]; }
wait_until 30 drawn || fail "the window is not drawn after the cancel"
keep_screenshot "$home/cancelled.png" damaged_collection_cancelled
read -r mx my _ mh _ <<<"$(skin_bounds menuBar)" || fail "no menu bar after the cancel"
open_menu $((mx + 15)) $((my + mh / 2)) || fail "\"File\" opened no menu after the cancel"
menu_entries | grep -qx "Create collection..." || fail "no enabled \"Create collection...\" after the cancel: $(menu_entries | paste -sd '|')"
menu_entries | grep -qx "Open collection..." || fail "no enabled \"Open collection...\" after the cancel: $(menu_entries | paste -sd '|')"
click_menu_entry "Create collection..."
wait_until 60 naming || fail "\"Create collection...\" asked for no name"
wait_until 20 is_id_shown "part:NameEditor" || fail "the name window has no \"NameEditor\""
read -r nx ny nw nh _ <<<"$(skin_bounds "part:NameEditor")"
click $((nx + nw / 2)) $((ny + nh / 2)) 1
press_key ctrl+a
type_text "Rescue"
answer_until_gone "Create New Collection" Return 60 || fail "the name was not taken"
wait_until 60 test -f "$folder/Rescue.tandrodb" || fail "no Rescue collection made: $(ls "$folder")"
wait_until 30 is_id_shown collection || fail "no collection panel with the new collection"
screenshot_window "$home/rescue.png"; keep_screenshot "$home/rescue.png" damaged_collection_rescue
quit_program "$pid"
cmp -s "$collection_file" "$home/foreign" || fail "the foreign database was written"
rm -f "$folder/Rescue.tandrodb"

# 6. An import killed in the middle: the next start says how many of the
#    dropped files were not imported and, asked to, imports them.
rm -f "$folder"/*.tandrodb*
crate="$home/Big Crate"
mkdir -p "$crate"
sox -q -n -r 44100 -c 2 -b 16 "$home/short.wav" synth 0.05 sine 220 || fail "sox made no file"
for n in $(seq -w 1 600); do cp "$home/short.wav" "$crate/short $n.wav"; done
set_window_geometry 0 0 1280 720
# A run that ends normally makes the default collection the recent one, as
# the killed run below cannot.
start_program
wait_for_id collection || fail "no collection panel"
stop_program
[ -f "$collection_file" ] || fail "no default collection made: $(ls "$folder")"
start_program
wait_for_id collection || fail "no collection panel"
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
drop_files $((cx + 90)) $((cy + 35)) "$crate" &
dropper=$!
wait_until 60 test -f "$collection_file.importing" || fail "the drop was not taken"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""
wait "$dropper" 2>/dev/null
stopped_message() { has_window_named "Import stopped"; }
"$app" >"$app_log" 2>&1 &
pid=$!
wait_until 120 stopped_message || { cat "$app_log"; fail "no word about the stopped import"; }
# One Return takes the offer; a second one would reach the import's own
# window (and cancel it), so the key is pressed again only when the question
# stays a while.
not_stopped_message() { ! stopped_message; }
for try in 1 2 3; do
  stopped_message || break
  press_key Return
  wait_until 10 not_stopped_message && break
done
stopped_message && fail "the word about the stopped import stayed"
wait_for_window "$pid" || { cat "$app_log"; fail "no main window after the word about the import"; }
wait_for_id collection || fail "no collection panel after the word about the import"
# Return took the offer: the files the stopped import did not reach come in.
all_in() { [ "$(collection_query "SELECT count(*) FROM Music;")" = 600 ] && [ ! -e "$collection_file.importing" ]; }
wait_until 180 all_in || fail "$(collection_query "SELECT count(*) FROM Music;") of 600 tracks after the offer to import the rest"
stop_program
[ ! -e "$collection_file.importing" ] || fail "the stopped import was told again"
echo "a damaged or cut collection is said, repaired on request and kept; a foreign one is left alone; a stopped import is told"
