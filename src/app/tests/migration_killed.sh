#!/usr/bin/env bash
# A migration cut short: the DJ migrates an earlier library of thousands of
# tracks into "MigN" in a folder of its own, and the program is killed
# (kill -9) at a random moment of the run. Nothing stands under the chosen
# name then; at the next start the previous collection opens and the
# program says "The migration of ... was interrupted." with "Migrate Again"
# and "Later", the half-made working files already gone; "Migrate Again"
# runs it to its end: the collection "MigN" with every track and the list of
# them all, nothing left beside it.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
source "$(dirname "$0")/migration_checks.sh"
fixture=${TANDRO_LEGACY_FIXTURE:-}
[ -x "$fixture" ] || fail "TANDRO_LEGACY_FIXTURE does not name the built legacy_fixture"
command -v sox >/dev/null || fail "sox is missing (scripts/install-deps installs it)"
start_dummy_jack_or_skip
set_window_geometry 0 0 1280 720

# Thousands of tracks: one short tone under as many names (hard links), so
# that the run takes seconds, each a file of its own for the import; a list
# of them all and lists of a hundred.
tracks=6000
music="$home/Old Music" old="$home/Old Library" sets="$home/Sets"
mkdir -p "$music" "$old" "$sets"
sox -q -n -r 44100 -c 2 -b 16 "$music/tone.wav" synth 0.2 sine 440 || fail "the tone could not be written"
for ((i = 1; i <= tracks; i++)); do ln "$music/tone.wav" "$music/Track $i.wav"; done
rm "$music/tone.wav"
library="$old/library.drux"
awk -v n="$tracks" -v music="$music" 'BEGIN {
  for (i = 1; i <= n; i++) printf "track\tTrackID=%d\tLocation=%s/Track %d.wav\tName=Track %d\tBPM=%d\n", i, music, i, i, 100 + i % 40
  printf "playlist\tAll"; for (i = 1; i <= n; i++) printf "\t%d", i; printf "\n"
  for (i = 1; i <= n; i++) { if (i % 100 == 1) printf "playlist\tSet %d", (i + 99) / 100; printf "\t%d", i; if (i % 100 == 0 || i == n) printf "\n" }
}' | "$fixture" library "$library" || fail "the legacy library could not be written"

target="$sets/MigN.tandrodb"
working="$target.migrating"
record=$(migration_record)
count() { collection_query "SELECT count(*) FROM Music" "$target" 2>/dev/null; }
beside() { (cd "$sets" && find . -maxdepth 1 -type f | sort | paste -sd ' '); }

# The DJ's program has run before: its collection is the recent one.
start_program
stop_program
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
start_migration "$library" "$sets" MigN

# The run has begun once its working file is there; the kill comes at a
# random moment after, while the run still goes (its record is there).
running() { [ -f "$working" ]; }
wait_until 60 running || fail "the migration did not start: $(beside)"
started=$SECONDS
sleep "$((RANDOM % 5)).$((RANDOM % 10))"
[ -f "$record" ] || fail "the migration ended $((SECONDS - started)) s after it started, before the kill: the library is too small for this machine"
echo "killed $((SECONDS - started)) s into the run; beside the target: $(beside)"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""
[ ! -e "$target" ] || fail "after the kill a file stands under the chosen name: $(beside)"

# The next start asks before its main window shows (the probe is not yet
# there): the question's window, its line in the log, no leftovers, and the
# previous collection, not a new one.
interrupted="Tandro Collection Migration"
asked() { has_window_named "$interrupted"; }
mv "$app_log" "$app_log.killed"
"$app" >"$app_log" 2>&1 &
pid=$!
wait_until 120 asked || { cat "$app_log"; fail "the next start does not ask about the migration"; }
grep -qF "The migration of $library into $target was interrupted" "$app_log" || problem "the log does not say the migration was interrupted"
read -r wx wy <<<"$(window_origin "$interrupted")"
read -r ww wh <<<"$(window_size "$interrupted")"
wait_for_window_drawn "$interrupted" || problem "the question is not drawn"
screenshot "$home/asked.png" "$wx" "$wy" "$ww" "$wh" && keep_screenshot "$home/asked.png" migration_killed_asked
[ -z "$(beside)" ] || problem "the cut run's files stay beside the target: $(beside)"
defaults() { (cd "$home/Music/Quorvel" && find . -maxdepth 1 -type f -name '*.tandrodb' | sort | paste -sd ' '); }
[ "$(defaults)" = "./collection.tandrodb" ] || problem "the next start made a collection of its own: $(defaults)"

# "Migrate Again" (Return): the whole library under the chosen name, opened.
answer_until_gone "$interrupted" Return 60 || fail "the question stayed after \"Migrate Again\""
whole() { [ -f "$target" ] && [ ! -f "$record" ] && [ "$(count)" = "$tracks" ]; }
wait_until 300 whole || fail "after \"Migrate Again\" the collection holds $(count) of $tracks tracks: $(beside)"
all() {
  collection_query "SELECT count(*) FROM PlaylistsTracks t JOIN Playlists p ON p.id = t.playlistID
                    JOIN Playlists f ON f.id = p.parentID WHERE p.name = 'All' AND f.name = 'Migrated'" "$target"
}
[ "$(all)" = "$tracks" ] || problem "\"Migrated/All\" holds $(all) of $tracks tracks"
wait_for_window "$pid" || fail "no main window after the migration"
wait_for_layout || fail "the skin did not fill the window after the migration"
wait_for_id collection || fail "no collection panel after the migration"
settle
screenshot_window "$home/migrated.png"
keep_screenshot "$home/migrated.png" migration_killed_migrated
stop_program
[ "$(beside)" = "./MigN.tandrodb" ] || problem "beside the migrated collection: $(beside)"
grep -q "MigN.tandrodb" "$settings_file" || problem "the recent list does not hold the migrated collection"
! grep -q "library.drux" "$settings_file" || problem "the recent list still holds the library"
fail_on_problems
echo "killed, asked at the next start, migrated again: $tracks tracks in MigN, nothing left beside it"
